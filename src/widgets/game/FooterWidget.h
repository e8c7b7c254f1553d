#pragma once
// The panel at the foot of the game screen: the game log in lines of 44 characters, the newest 3
// while closed and the newest 14 once a press has slid it up, and in online play a chat field under
// the log that sends public messages to the room. Every game starts with a fresh log whose first
// line is the app's version.
//
// Text from another device is shown without its control characters and cut to kMaxLineChars
// before it is wrapped; the log keeps only the lines it can show. The chat sends on Enter, and
// never an empty or blank line.
#include <deque>
#include <string>
#include <vector>

#include "zelvane/zvElement.h"

class tnNativeTextNode;
class tnSceneNode;

class FooterWidget : public zvElement {
    ZV_CLASS(FooterWidget, zvElement)
public:
    /// Lines for the open view and for the closed view, oldest first.
    std::deque<std::string> playHistory;
    std::deque<std::string> shortPlayHistory;
    /// Lines shown while open.
    uint32_t textHistoryMaxSize = 14;

    /// Lines shown while closed; how far the panel slides; the slides' lengths in seconds.
    static constexpr size_t kClosedLines = 3;
    static constexpr double kSlide = 210;
    static constexpr double kOpenSeconds = 0.5;
    static constexpr double kCloseSeconds = 0.25;
    /// Width of a log line, the longest text taken before wrapping, the longest chat message.
    static constexpr int32_t kLineWidth = 44;
    static constexpr size_t kMaxLineChars = 500;
    static constexpr int32_t kMaxChatChars = 90;
    /// Where the chat field waits while it is not in use: below the design height.
    static constexpr double kFieldAway = 770;

    void onCreate();
    void onEnable() {}
    void onDisable() {}

    // The line is read where the message holds it (a text that is not one is written out first).
    void onLogAction(const zv::Value& text) { addLog(text); }
    void onLocalLogAction(const zv::Value& text) { addLog(text); }
    void onLogNetworkAction(const zv::Value& text) { addLog(text); }

    void onClick(zvObject* target, const zv::Value& event);
    void onTouchBegin(zvObject* target, const zv::Value& event);
    /// Called when the opening slide has ended.
    void onOpenEnd();

    bool isOpen() const { return _chatOpen; }
    /// What the log shows now, one entry a line.
    std::vector<std::string> shownLines() const;
    tnNativeTextNode* chatField() const;
    /// Whether the chat field is offered: open, placed on the screen and not hidden.
    bool chatOffered() const;

    /// The text as the log takes it: control characters gone (line breaks and tabs become blanks),
    /// at most kMaxLineChars characters, broken UTF-8 dropped.
    static std::string cleanLine(const std::string& text);

private:
    void addLog(const zv::Value& text);
    void addLog(const std::string& text);
    void updateLog();
    void toggle();
    void slide(const char* handle, double y, double seconds, bool notifyEnd);
    void chatKeyDown(uint32_t charCode);
    void chatFocusIn();
    tnSceneNode* node(const std::string& id) const;
    double templateY(const std::string& id) const;

    bool _chatOpen = false;
    double _line_open = 0;
    // Kept between lines so that a line costs no new buffers: the log's text, the shown text,
    // and the history node (a checked handle: a node made again is found again).
    std::string logLine_;
    std::string shown_;
    zv::Value historyNode_;
};

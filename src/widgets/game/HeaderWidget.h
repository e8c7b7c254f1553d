#pragma once
// The top of the game screen: a badge per player, the menu and sound buttons, and a tab that
// slides down from the top edge in one of two forms: the exit tab (leave the game?) and, in online
// play, the turn-timer tab that counts down from 15 and then skips the local player's turn.
//
// The tab rests at one of two fixed spots, up or down; every slide goes to its spot, so presses
// that come quickly never push it off. Its buttons take presses only while it is fully down, and a
// timer tab asked for during a slide comes once the slide ends.
#include <string>

#include "zelvane/zvElement.h"

#include <vector>

class tnSceneNode;
class HeaderElement;

class HeaderWidget : public zvElement {
    ZV_CLASS(HeaderWidget, zvElement)
public:
    /// How far the tab slides, and how long a slide takes.
    static constexpr double kSlide = 102;
    static constexpr double kSlideSeconds = 0.5;
    /// The timer tab counts down from this, one a second.
    static constexpr int32_t kCountFrom = 15;

    /// The timer tab has been asked for and comes as soon as the tab area is free.
    bool showTimer = false;
    /// The timer tab goes as soon as it has fully arrived.
    bool hideTimer = false;

    void onSetupHeader(zv::List players);
    void onShowSkipCard();
    void onHideSkipCard();
    void onClick(zvObject* target, const zv::Value& event);
    void onTouchBegin(zvObject* target, const zv::Value& event);

    /// The tab state now ("offscreen", "showExitTab", "onscreen", ...); "" before set-up.
    std::string tabState() const;
    /// The players' badges, in the players' order.
    std::vector<HeaderElement*> badges() const;

    // The tab states, by their hooks.
    void offscreenEnter();
    void showExitTabEnter();
    void onscreenEnter();
    void hideExitTabEnter();
    void offscreenToTimerEnter();
    void showTimerTabEnter();
    void timerOnscreenEnter();
    void timerOnscreenExit();
    void hideTimerTabEnter();
    void hideTimerSkipEnter();
    /// Called by name: a slide has ended; one second of the countdown has passed.
    void slideEnded();
    void countDown();

private:
    void tapped(const std::string& name);
    void slide(bool down);
    /// The tab has arrived (down) or left (up): its button hit boxes follow, by the slide's distance.
    void moveTabButtons(bool down);
    void showTab(bool timer);
    void detachTab();
    void setInput(const std::string& id, bool on);
    void go(const std::string& state);
    void toggleMute();
    void nextCount();
    tnSceneNode* node(const std::string& id) const;
    /// What the slide under way does when it ends.
    enum class Slide { None, ExitDown, TimerDown, ExitUp, TimerUp, SkipUp };
    Slide afterSlide_ = Slide::None;
    std::vector<zv::Value> badges_;
    bool tabDown_ = false;
    double countStartMs_ = 0;
    int32_t counted_ = 0;
};

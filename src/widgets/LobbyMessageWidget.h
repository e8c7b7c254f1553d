#pragma once
// The sliding notification banner of the lobby and the party set-up: a picture with one line of
// text that slides down into view for a kind of notice and stays until it is hidden or another
// kind replaces it. A replacement first slides the shown banner away and brings the new kind
// 500 ms later. At most one hide is under way at a time: kinds that arrive during it only change
// what follows it, so the banner never slides twice for one change.
#include <string>

#include "zelvane/zvElement.h"

class LobbyMessageWidget : public zvElement {
    ZV_CLASS(LobbyMessageWidget, zvElement)
public:
    /// How far the banner slides, in design units.
    static constexpr double kSlide = 51;
    static constexpr double kSlideSeconds = 0.5;
    static constexpr double kHideMs = 500;

    void onCreate();
    void onShowNotification(const std::string& kind);
    void onHideNotification();
    /// The end of a hide (a delayed call).
    void hidden();

    /// The kind shown or being hidden ("" for none), and the kind waiting for the hide to end.
    const std::string& notification() const { return _notification; }
    const std::string& pending() const { return pending_; }
    bool shown() const { return _shown; }
    bool hiding() const { return hiding_; }

    double titleStart = 0, backgroundStart = 0;

private:
    void present(const std::string& kind);
    void beginHide();
    void slideTo(double offset);

    std::string _notification;
    std::string pending_;
    bool _shown = false;
    bool hiding_ = false;
};

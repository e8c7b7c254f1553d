#pragma once
// The splash's face: the picture across the stage and the loading text sliding up into place;
// once everything is loaded (NextScreenReady) the load bar and the tap prompt slide in, a sound
// plays and the picture takes a tap, which sends the flow word "continue".
#include <string>

#include "widgets/InputWidget.h"

class SplashWidget : public InputWidget {
    ZV_CLASS(SplashWidget, InputWidget)
public:
    void onCreate();
    void onNextScreenReady();
    /// Whether the picture takes a tap now.
    bool tappable() const { return ready_; }

protected:
    void pressed(const std::string& name) override;

private:
    /// Moves the node from `dy` below where it stands up to there in one second, after `delay`.
    void slideUp(zvObject* node, double dy, double delay);
    bool ready_ = false;
};

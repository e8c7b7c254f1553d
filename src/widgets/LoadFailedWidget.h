#pragma once
// What the player sees when a start-up load fails: what could not be loaded, one line each, and a
// quit button. Drawn from rectangles and text only, since the pictures may be what failed; its
// texts are built in, since the vocabulary may be too.
#include <string>
#include <vector>

#include "widgets/InputWidget.h"

class LoadFailedWidget : public InputWidget {
    ZV_CLASS(LoadFailedWidget, InputWidget)
public:
    static constexpr const char* kCannotQuit = "unable to quit on this platform.";

    void onCreate();
    /// The lines shown under the intro, and the hint under the button.
    std::string failuresText() const { return textOf("failuresText"); }
    std::string hintText() const { return textOf("hintText"); }

protected:
    void pressed(const std::string& name) override;

private:
    std::string textOf(const std::string& id) const;
};

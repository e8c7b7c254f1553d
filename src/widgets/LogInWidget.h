#pragma once
// The login card: register, account login (the native credentials dialog where the device has
// one) and social login, in a column under the title. None of them leads to another screen, and
// what a dialog takes in is neither read, kept nor sent.
#include <string>

#include "widgets/MenuCardWidget.h"

class LogInWidget : public MenuCardWidget {
    ZV_CLASS(LogInWidget, MenuCardWidget)
public:
    void onCreate();
    /// The credentials dialog was dismissed with that button.
    void credentialsDismissed(const std::string& label);

protected:
    void pressed(const std::string& name) override;

private:
    void addButton(const std::string& id, const std::string& captionId, const std::string& captionKey, double y);
};

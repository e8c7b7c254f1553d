#pragma once
// The mode-selection card: a pass-and-play button and an online button, each with its icon and
// caption. An offline banner, made ready but not shown, can be laid over the online button; the
// online button then takes no input.
#include <string>

#include "widgets/MenuCardWidget.h"

class ModeSelectionWidget : public MenuCardWidget {
    ZV_CLASS(ModeSelectionWidget, MenuCardWidget)
public:
    void onCreate();
    void onOfflineForUpdates() { showBanner("copy"); }
    void onCommingSoon() { showBanner("commingsoon"); }
    bool bannerShown() const;

protected:
    void pressed(const std::string& name) override;

private:
    void addButton(const std::string& id, const std::string& icon, const std::string& captionKey);
    void showBanner(const std::string& key);
};

#pragma once
// The document class the runtime starts: it keeps the device awake, lets the GPU 2D scene restore
// a lost context, tags the usage reports with the build and puts the loading picture up while the
// app root boots; once the GPU 2D scene is ready it creates the Launcher.
#include "zelvane/zvApp.h"

class qz_android : public zvApp {
public:
    using zvApp::zvApp;
    /// The report build tag the usage reports carry.
    static constexpr const char* BUILD_TAG = "android02";
    void onSetup() override;
    void onCreate() override;
};

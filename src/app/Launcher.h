#pragma once
// Creates every long-lived service of the game in one fixed order, and shows the loading picture
// (above everything the GPU draws) from the app root's set-up until the start-up loads are in.
// Services that a build does not hold are skipped with one log line each, so the order is written
// once here and each service takes its slot as soon as it exists.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zelvane/zvElement.h"

namespace zvp {
struct Image;
class DisplayObject;
}  // namespace zvp

class Launcher : public zvElement {
    ZV_CLASS(Launcher, zvElement)
public:
    /// The app version; also in room names, the lobby filter, reports and the footer's log line.
    static const std::string version;
    /// The report service's application identifier (20 printable characters); empty, the report
    /// client reads it from the settings.
    static std::string applicationId;

    /// The services in creation order, by class name; an empty name marks the dice render layer,
    /// which is put into the GPU layer "3d" there.
    static const std::vector<std::string_view>& creationOrder();

    /// Puts the loading picture on top of the app root's classic display: the high-resolution one
    /// when the stage is exactly 2048 pixels wide, else the standard one, as wide as the stage.
    static void tempScreen();
    /// Takes the loading picture away and frees its pixels.
    static void done();
    /// Whether the loading picture is up.
    static bool loading();
    /// The loading picture's display object, or null.
    static zvp::DisplayObject* load();
    /// Whether the picture up is the high-resolution one.
    static bool highResolution();

    /// The embedded pictures, decoded.
    static zvp::Image standardPicture();
    static zvp::Image highResolutionPicture();

    /// A framework class by its registered name, its qualified name or its bare class name; null
    /// when the build holds none.
    static const zv::ClassInfo* classNamed(std::string_view name);

    void onCreate();
    /// Keeps the picture as wide as the stage while it is up.
    void onSceneResize();
    static void resetStatics();
};

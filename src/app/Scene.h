#pragma once
// The game's layers and their fit to the device: six GPU layers and three classic ones, the
// interface fitted so that 768 design units fill the stage height, the background so that 1024
// fill its width, and the resulting stage sizes in design units. A stage narrower than 4:3 would
// cut the interface at the right: there the interface is fitted by the width as the background is,
// and both are centred in the height. Whatever no picture covers shows the backdrop colour.
#include "zelvane/zvElement.h"

class tnSceneNode;

class Scene : public zvElement {
    ZV_CLASS(Scene, zvElement)
public:
    static constexpr int32_t SCENE_WIDTH = 1024;
    static constexpr int32_t SCENE_HEIGHT = 768;
    /// The colour the stage is cleared to before the first backdrop is set (the dark of the art).
    static constexpr uint32_t BACKDROP_COLOR = 0x2F2437;
    /// What shows where no picture covers the stage: the colour of the backdrop on show, so that a
    /// window of any shape shows no seam around it (0xRRGGBB).
    static void setBackdropColor(uint32_t rgb);
    static uint32_t backdropColor();
    /// The stage width in design units of the interface layers (1 until the first fit).
    static double SCALED_WIDTH;
    /// The stage height in design units of the background layer (1 until the first fit).
    static double SCALED_HEIGHT;

    void onCreate();
    void onSceneResize() { fit(); }
    void onDisableInput();
    void onEnableInput();
    void adjustLayer(tnSceneNode* layer, double s, double x, double y);

private:
    void fit();
};

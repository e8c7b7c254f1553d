#pragma once
// The table picture in the layer "background", made once by the splash screen and kept for the
// whole run; blurred while the statement sheet is open (Blur(true)), sharp again on Blur(false).
#include "zelvane/zvElement.h"

class tnGpuSpriteNode;

class GameBackground : public zvElement {
    ZV_CLASS(GameBackground, zvElement)
public:
    /// The blur: 1 across and 1 down at half resolution, which our blur draws as this radius.
    static constexpr float kBlurRadius = 4;

    void onCreate();
    void onBlur(bool on);
    bool blurred() const;
    tnGpuSpriteNode* picture() const;
};

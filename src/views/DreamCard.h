#pragma once
// One flying dream card of the menu screens: the card back with a random dream's icon in a seat
// colour, starting just outside an edge of the design area, turned by up to 45 degrees; once it
// joins a container it flies in to a random spot within 1.5 to 2 seconds, turning back as far and
// shrinking to 0.7, and stays there.
#include <cstdint>

#include "zelvane/zvElement.h"

class tnSceneNode;

class DreamCard : public zvElement {
    ZV_CLASS(DreamCard, zvElement)
public:
    static constexpr int32_t kCount = 50;
    static constexpr double kLandedScale = 0.7;

    void onCreate();
    /// Joins the container and starts the flight.
    void flyInto(tnSceneNode* container);

    /// Where it starts, its turn in degrees, the flight's duration and where it lands.
    double startX() const { return startX_; }
    double startY() const { return startY_; }
    double startDegrees() const { return degrees_; }
    double duration() const { return duration_; }
    double landX() const { return landX_; }
    double landY() const { return landY_; }
    /// The seat colour of its icon, and the dream list entry it shows.
    uint32_t tint() const { return tint_; }
    int32_t dream() const { return dream_; }
    tnSceneNode* transform() const;

private:
    double startX_ = 0, startY_ = 0, degrees_ = 0, duration_ = 0, landX_ = 0, landY_ = 0;
    uint32_t tint_ = 0;
    int32_t dream_ = -1;
};

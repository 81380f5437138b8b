// CarWheel: a scene subject that spins about the X axis of its parent's frame, 3 degrees a frame,
// whatever turn it was given. Created by TheProject::newSceneSubj for the class name "CarWheel".
#pragma once

#include "app/SceneSubj.h"

class CarWheel : public SceneSubj {
public:
    CarWheel() = default;
    // Nothing of its own to free; the subject's lists go with the base.
    ~CarWheel() override;
    // Returns a new CarWheel with every field copied (see SceneSubj::clone).
    SceneSubj* clone() override;
    // Sets the turn to 3 degrees a frame about X, then turns as any subject does. Returns 1.
    int moveSubj() override;
};

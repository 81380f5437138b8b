// CarWheel: the spinning wheel subject; everything but its turn is the plain subject's.
#include "app/CarWheel.h"

CarWheel::~CarWheel() = default;

SceneSubj* CarWheel::clone() {
    return new CarWheel(*this);
}

int CarWheel::moveSubj() {
    ownSpeed.setDegrees(3, 0, 0);
    return SceneSubj::moveSubj();
}

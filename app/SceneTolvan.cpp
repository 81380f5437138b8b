// kestrova_tolvan's scene: one car turning on the spot.
#include "app/TheProject.h"

int TheProject::initScene(ProgressBar* /*pProgressBar*/) {
    return 1;
}

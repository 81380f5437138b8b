// kestrova_brennick's scene: a pack turning with four cars standing on it.
#include "app/TheProject.h"

int TheProject::initScene(ProgressBar* /*pProgressBar*/) {
    return 1;
}

// The scene set-up tests link in place of a program's own: tests build their scenes themselves.
#include "app/TheProject.h"

int TheProject::initScene(ProgressBar* /*pProgressBar*/) {
    return 1;
}

// kestrova_tolvan's scene: one car turning on the spot, one degree a frame.
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "model/ModelLoader.h"

// Loads the car and sets its start pose and spin; the frame loop's subject updates then do the
// turning.
int TheProject::initScene(ProgressBar* pProgressBar) {
    int carN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr,
                                      "/dt/models/cars/998_1929_deusenberg_j/root01_tolvan.txt", "", pProgressBar,
                                      nullptr);
    if (carN >= 0) {
        SceneSubj* pCar = sceneSubjects[carN];
        // With at least 33 ms between swaps, 360 one-degree steps take about 12 seconds.
        pCar->ownSpeed.setDegrees(0, 1, 0);
        pCar->ownCoords.setDegrees(0, -90, 0);
        SceneSubj::assignRoot(pCar);
        pCar->onDeploy();
    }
    // Runs even after a failed load, so the camera is still set up.
    return aimMainCamera(0, 4, 0);
}

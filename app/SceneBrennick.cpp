// kestrova_brennick's scene: the red pack turning, with four cars standing on it in a row, each one
// of two models picked at random. A model loaded before is copied, so cars of one kind share draw jobs.
#include "app/Random.h"
#include "app/SceneSubj.h"
#include "app/TheProject.h"
#include "model/ModelLoader.h"

// Loads one of the two cars at random, sized for the pack, and stands it at its place in the row.
static void addCar(int placeN, SceneSubj* pPack, ProgressBar* pProgressBar) {
    bool tourer = getRandom() % 2 != 0;
    const char* carFile = tourer ? "/dt/models/cars/998_1929_deusenberg_j/root01.txt"
                                 : "/dt/models/cars/999_1935_deusenberg_ssj/root01.txt";
    float scale = tourer ? 0.448f : 0.42666667f;
    int carN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, carFile, "", pProgressBar, nullptr);
    if (carN < 0)
        return;
    SceneSubj* pCar = sceneSubjects[carN];
    pCar->scaleMe(scale);
    pCar->ownCoords.pos[1] = 0;
    pCar->ownCoords.pos[2] = (placeN - 1.5f) * 18.222221f;
    pCar->ownCoords.setDegrees(0, 60, 0);
    pCar->pSubjAttachedTo = pPack;
    SceneSubj::assignRoot(pCar);
    pCar->onDeploy();
}

int TheProject::initScene(ProgressBar* pProgressBar) {
    int packN = ModelLoader::loadModel(&sceneSubjects, nullptr, nullptr, "/dt/models/misc/999_brennick01red/root01.txt",
                                       "", pProgressBar, nullptr);
    SceneSubj* pPack = nullptr;
    if (packN >= 0) {
        pPack = sceneSubjects[packN];
        pPack->ownSpeed.setDegrees(0, 1, 0);
        pPack->ownCoords.setDegrees(0, -90, 0);
        SceneSubj::assignRoot(pPack);
    }
    for (int placeN = 0; placeN < 4; placeN++)
        addCar(placeN, pPack, pProgressBar);
    return aimMainCamera(0, 0, 0);
}

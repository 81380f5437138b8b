// HeadlessProgram: a program's run on the null GL driver, without a window: what the entry does before
// the project runs and the check that the clean-up released everything. The leak-cycle tests and the
// fuzz targets run the project's set-up, a frame's scene (TheProject::drawScene) and clean-up between them.
#pragma once

#include <string>

// Points GL at a fresh null driver, then loads the "flat" shaders and the UI as the program entry does.
// 1 done, -1 when glad did not take the driver.
int startHeadlessProgram();

// What the clean-up left behind: the names of the program-wide lists that are not empty and the GL
// objects still alive, with their counts; "" when everything was released.
std::string leftAfterCleanUp();

// FramePicture: a picture of the frame drawn, read back from the window's back buffer into a PNG file; the
// viewer's snapshots and the programs' picture of a chosen frame (KESTROVA_PICTURE_FRAME) are made so.
#pragma once

#include <string>

// Reads the window's back buffer and writes it to the PNG file. 1 done, -1 not written (logged).
int writeSnapshot(const std::string& pngPath, int width, int height);

// FrameLoop: how frames follow one another and reach the screen, the one place where the desktop and the
// browser differ. On the desktop a loop calls the frame function and each frame swaps the buffers itself;
// in a page the browser calls the frame function from its own frame callback (which paces the frames)
// and shows the canvas when the function returns.
#pragma once

// Calls pFrame(pData) until it returns 0. On the desktop this returns when the frames stop, with 1; in a
// page it does not return: the browser goes on calling pFrame from its frame callback.
int runFrameLoop(int (*pFrame)(void* pData), void* pData);
// Shows what the back buffer holds now, in the middle of a long piece of work (the loading bar): the swap
// on the desktop; in a page the work pauses for a moment so that the browser shows the canvas. Returns 1.
int showBackBufferNow();
// 1 when the browser paces the frames (no waiting, no swapping of our own), 0 on the desktop.
int browserPacesFrames();

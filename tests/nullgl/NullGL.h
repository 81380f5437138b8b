// NullGL: a GL ES 3.2 driver that draws nothing, for tests and fuzz targets that load shaders and
// models without a display. It is handed to glad like a real driver's procedure lookup, so the engine's
// calls go through the same function pointers as always. It answers with plausible results: fresh
// object names, successful compiles and links, locations for the names a shader variant declares
// (its #if defined(..) switches are worked out), complete framebuffers; it keeps the data uploaded
// to buffers and textures, and it rejects, as GL errors, draws that would read past their buffers.
#pragma once

#include <string>

// Objects of each kind that were made and not deleted yet.
struct NullGLobjects {
    int buffers = 0;
    int textures = 0;
    int vertexArrays = 0;
    int framebuffers = 0;
    int renderbuffers = 0;
    int shaders = 0;
    int programs = 0;

    int total() const { return buffers + textures + vertexArrays + framebuffers + renderbuffers + shaders + programs; }
};

// Forgets every object and binding and points glad's entry points at the null driver.
// 1 done, -1 when glad did not accept it.
int loadNullGL();

// The objects alive now.
NullGLobjects nullGLliveObjects();

// GL errors the driver has raised since loadNullGL (each one is also reported once by glGetError).
int nullGLerrorsN();
// What the last raised error was about ("" when none was raised).
std::string nullGLlastError();

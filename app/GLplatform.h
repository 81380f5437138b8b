// The GL entry points and GLFW, in the order they need: on the desktop GL ES 3.2 (the loader glad
// generates at build time), in a page WebGL 2 through Emscripten's own ES 3.0 header and GLFW.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <glad/gles2.h>
#endif
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

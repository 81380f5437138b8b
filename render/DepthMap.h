// DepthMap: the shadow depth map of the one directional light, the camera that renders it and the
// depth bias table the shaders read. Made once at set-up; the light and the shadow volume never move.
#pragma once

#include <vector>

class SceneSubj;

// Texture number of the depth map; -1 until it is set up.
extern int depthMapTexN;

// Line-width scale of the shadow pass: depth-map pixels per scene unit.
extern float depthMapPixelsPerUnit;

// Sixteen shadow biases, sent as one 4 x 4 matrix: element k serves surfaces whose cosine to the
// light is about (k + 1) / 17.
extern float depthBiasTable[16];

// The direction towards the main light, unit length.
extern float dirToMainLight[3];

// The subjects drawn into the depth map this frame; gathered by the frame, emptied by the pass.
extern std::vector<SceneSubj*> shadowCasters;

// 1 makes the depth map pack its depth into RGBA8 even where float colour targets render (tests try the
// packed map on the desktop with it). Set before the programs are built.
extern int forcePackedDepthMap;

// 1 when the depth map is an RGBA8 target holding the depth 0..1 in red, green and blue (24 bits, red
// highest), 0 when it is GL_R16F. Packed where the context cannot render into GL_R16F (WebGL 2 without
// EXT_color_buffer_float or _half_float), or when forced; the programs are then built with
// PACKED_DEPTH_MAP defined.
// NOTE: the first call tries a GL_R16F target on the current context and keeps the answer.
int depthMapPacksDepth();

// Makes the 1024 x 1024 depth-map target, places the shadow camera 45 units towards the light looking
// at the origin with a 90-unit parallel projection, and fills the bias table.
// 1 done, -1 when the light direction is all zero (nothing is made).
int setUpDepthMap();

// Draws every shadow caster into the depth map, empties shadowCasters and returns to the window's
// framebuffer. Without a depth map the casters are only forgotten. Returns 1.
int renderShadowPass();

// Detaches the render target's colour, binds the window's framebuffer with a viewport of the window.
int returnToWindowFramebuffer();

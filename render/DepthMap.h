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

// Makes the 1024 x 1024 depth-map target, places the shadow camera 45 units towards the light looking
// at the origin with a 90-unit parallel projection, and fills the bias table.
// 1 done, -1 when the light direction is all zero (nothing is made).
int setUpDepthMap();

// Draws every shadow caster into the depth map, empties shadowCasters and returns to the window's
// framebuffer. Without a depth map the casters are only forgotten. Returns 1.
int renderShadowPass();

// Detaches the render target's colour, binds the window's framebuffer with a viewport of the window.
int returnToWindowFramebuffer();

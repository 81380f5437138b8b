// ModelBuilder: the builder every tag works on. Adds to ModelBuilder1base the operations that place
// and make geometry; moving the current group is the one they all lean on.
#pragma once

#include "builder/ModelBuilder1base.h"

class ModelBuilder : public ModelBuilder1base {
public:
    // Frees nothing of its own: everything belongs to the base.
    ~ModelBuilder() override = default;

    // Moves every vertex of the current group, whatever its flag, by M = translation (dx, dy, dz) x
    // rotation about Y by ay x about X by ax x about Z by az (degrees; a zero angle adds no factor):
    // positions as (x, y, z, 1), normals as (nx, ny, nz, 0), not renormalised. 1 done, 0 no group open.
    int moveGroup(float ax, float ay, float az, float dx, float dy, float dz);
};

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

    // Turns the marked corners of the line that starts at firstN and runs to the last vertex into rounded
    // corners ("r"), smooth pass-throughs and curves, inserting and removing points. 1 done, -1 when firstN
    // names no vertex (logged, nothing changed).
    int processCurves(int firstN);
    // Inserts one point per unit of length between the points at s - 1 and s of the line that starts at
    // firstN, along a curve that leaves and reaches them along their directions (aNormal). Returns the
    // number of points inserted (0 when s - 1 is before firstN, s is past the list, or they are at most 1 apart;
    // 0 and logged when they are more than 10000 apart or the model has no room for the points).
    int fillCurve(int s, std::vector<Vertex*>* pVertices, int firstN);
    // Writes the unit direction from the point at j to the point at k (j < k) into pDirection, or zero when
    // k is the line's first point (k <= firstN), j is the list's last point, or the two coincide.
    // 1 a direction written, 0 zero written.
    int setSegmentDirection(float* pDirection, std::vector<Vertex*>* pVertices, int j, int k, int firstN);
};

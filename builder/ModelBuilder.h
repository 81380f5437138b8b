// ModelBuilder: the builder every tag works on. Adds to ModelBuilder1base the operations that place
// and make geometry: moving the current group, the shape faces (boxes and flat faces in BoxFaces.cpp,
// cylinders, domes and cones in CylinderFaces.cpp, rounded tank faces in TankFaces.cpp), line curves
// (LineCurves.cpp), lines used as paths (LineSweep.cpp) and normals (Normals.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "builder/ModelBuilder1base.h"
#include "builder/TexCoordsRect.h"

class ModelBuilder : public ModelBuilder1base {
public:
    // Frees nothing of its own: everything belongs to the base.
    ~ModelBuilder() override = default;

    // Moves every vertex of the current group, whatever its flag, by M = translation (dx, dy, dz) x
    // rotation about Y by ay x about X by ax x about Z by az (degrees; a zero angle adds no factor):
    // positions as (x, y, z, 1), normals as (nx, ny, nz, 0), not renormalised. 1 done, 0 no group open.
    int moveGroup(float ax, float ay, float az, float dx, float dy, float dz);

    // ---- shape faces: each is built in its own group, in the local frame of a front face, then placed ----

    // Builds the named face of the shape with the generator its type begins with ("box", "cylinder", "cap",
    // "cone"). Either rectangle may be null (that layer's texture coordinates are not written).
    // 1 done, 0 nothing built (no size, no sections, an unknown box face, or no room for the face: logged),
    // -1 when the type names no generator (nothing built).
    int buildShapeFace(const std::string& faceName, const VirtualShape* pVS, const TexCoordsRect* pTC,
                       const TexCoordsRect* pTC2nm);
    // One face of a box ("front", "back", "left", "right", "top", "bottom", by the text's beginning), flat
    // or, for a type containing "tank", rounded; textured in its local frame, then turned into place.
    int buildBoxFace(const std::string& faceName, const VirtualShape* pVS, const TexCoordsRect* pTC,
                     const TexCoordsRect* pTC2nm);
    // A flat face of width x height in sectX x sectY sections at z = extF, normals (0, 0, 1), the diagonals
    // alternating like a chessboard. 1 done, 0 nothing built (no size or no sections), -1 no room (logged).
    int buildFlatFace(const VirtualShape* pVS);
    // Lays planar texture coordinates over the current group as over the named face of a box. 1 done, 0 none.
    int setGroupTexCoords(const std::string& faceName, const TexCoordsRect* pTC, const TexCoordsRect* pTC2nm);
    // A face of a cylinder, dome or cone: "wrap" (the curved surface), "front" or any other text (the back disc).
    int buildCylinderFace(const std::string& faceName, const VirtualShape* pVS, const TexCoordsRect* pTC,
                          const TexCoordsRect* pTC2nm);
    // The wall of a cylinder around Z from angle a0 to a1 (degrees), length along Z centred on 0.
    int buildCylinderWall(const VirtualShape* pVS, float a0, float a1, const TexCoordsRect* pTC,
                          const TexCoordsRect* pTC2nm);
    // A dome from its pole at z = length down to its rim at z = 0, from angle a0 to a1.
    int buildCap(const VirtualShape* pVS, float a0, float a1, const TexCoordsRect* pTC, const TexCoordsRect* pTC2nm);
    // A cone from its apex at z = length to its base ring at z = 0, from angle a0 to a1.
    int buildCone(const VirtualShape* pVS, float a0, float a1, const TexCoordsRect* pTC, const TexCoordsRect* pTC2nm);
    // The nine parts of a rounded box face (middle panel, edges, corners), less those the options remove.
    int buildTankFace(const std::string& faceName, const VirtualShape* pFace);
    // true when n more vertices (counted in 64 bits) keep the model within maxVerticesN; otherwise logs
    // "ERROR in ModelBuilder::<operation>: no room for n more vertices ..." and returns false.
    bool checkRoomFor(const char* operationName, int64_t n);

    // ---- normals: over the records with flag >= 0 from the first indices on; flags before them are stale ----

    // Computes the normal and area of every selected triangle, removing those of zero area (the groups that
    // start after a removed triangle start one earlier); then each selected vertex's normal: the unweighted
    // sum of the normals of the selected triangles naming it, made unit length and rounded to two decimals
    // (a vertex none names, or whose sum is zero, keeps its normal); then equalNormalsN of triangles and
    // vertices and maxTriangleArea of vertices. Returns 1.
    // NOTE: deletes the removed triangles; triangle indices past the first removed one change.
    int calcNormals(int firstVertexN = 0, int firstTriangleN = 0);
    // Rounds the selected positions to the 0.02 grid (they stay rounded) and welds the normals of selected
    // vertices at exactly equal positions less than about 84 degrees apart (cosine 0.1) into one, the flatter
    // or much larger side's normal winning; selected flags end as 0 (kept its own), 2 (took another's). Returns 1.
    int mergeNormals(int firstVertexN = 0);

    // Turns the marked corners of the line that starts at firstN and runs to the last vertex into rounded
    // corners ("r"), smooth pass-throughs and curves, inserting and removing points; a corner the model has no
    // room to cut stays a plain corner (logged). 1 done, -1 when firstN names no vertex (logged, nothing changed).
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

    // ---- lines as paths: the profile and points are work lists of the caller, not the model's ----

    // Appends one copy of the profile per segment of the line: the profile's back end (its lowest z, moved to
    // z = 0) at the segment's start, everything else at its end, turned by the segment's pitch and yaw; at a
    // bend both segments end in the plane halfway between them, widened by 1/cos of the half turn (a bend
    // that would widen more than 4 times is left unmitred, logged). The copies join the current group and take
    // their v texture coordinates from the points. 1 done, 0 empty profile, -1 fewer than 2 points or no room
    // (logged, nothing added).
    // NOTE: changes the profile (moved, rounded, marked "<front>"/"<back>") and the points' directions.
    int sweepAlongLine(std::vector<Vertex*>* pProfile, std::vector<Triangle*>* pProfileTriangles,
                       std::vector<Vertex*>* pLinePoints);
    // Appends one copy of the vertices and triangles turned so that +Z runs along the line at one end and moved
    // there: the first point when applyTo is "front", the last otherwise. Returns appendCopies' result, or -1
    // for fewer than 2 points (logged, nothing added).
    // NOTE: the given records are moved in place before they are copied.
    int placeAtLineEnd(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles,
                       std::vector<Vertex*>* pLinePoints, const std::string& applyTo);
};

// Lays planar texture coordinates over the vertices with flag >= 0 from firstN on, as over the named face
// of a box: u and v run over the selection's bounding box along the face's axes, mapped through each
// rectangle (either may be null). 1 done, 0 when both rectangles are null.
int setPlanarTexCoords(std::vector<Vertex*>* pVertices, const std::string& faceName, const TexCoordsRect* pTC,
                       const TexCoordsRect* pTC2nm, int firstN = 0);

// The faces a shape of the type builds, as buildShapeFace tells them apart: a face text is that face when it
// begins with its name. A cylinder, cap or cone builds any other text as its back; no names for a type
// that builds no faces.
std::vector<std::string> shapeFaceNames(const VirtualShape* pVS);

// Writes the unit vector of v (its length taken in double precision) into target, which may be v.
// 1 done, 0 when v has no direction (zero, or not finite): target is left as it was.
int normalizeInto(float* target, const float* v);

// How many vertices buildFlatFace, buildCylinderWall and buildCap add for the record, counted in 64 bits
// so that no section count can overflow them; 0 when they build nothing (no size, or a section count
// below 1). A tank face adds up its parts with these before it builds the first one.
int64_t flatFaceVerticesN(const VirtualShape* pVS);
int64_t cylinderWallVerticesN(const VirtualShape* pVS);
int64_t capVerticesN(const VirtualShape* pVS);

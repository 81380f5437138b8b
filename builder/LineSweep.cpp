// LineSweep: a line used as a path. sweepAlongLine stretches one copy of a profile over every segment of the
// line, turned by the segment's pitch and yaw and mitred at the bends; placeAtLineEnd sets one copy at an end.
// Placement goes through GroupTransform (model/GroupTransform.h) on work lists, copying through appendCopies.
#include "builder/ModelBuilder.h"

#include <cmath>
#include <cstring>

#include "app/Diagnostics.h"
#include "app/Math3D.h"
#include "data/TextUtils.h"
#include "model/GroupTransform.h"

// The widest a mitred joint may make the profile. 1/cos of the half turn passes it at turns above about 151
// degrees and grows without bound as the line doubles back (near 180 degrees the joint plane holds the line
// itself): such a joint is built unmitred instead.
static const float widestMitre = 4;

// Where one end of a segment's profile copy goes: the joint's position, turn (degrees) and widening.
struct JointPlacement {
    float pos[3] = {0, 0, 0};
    float pitch = 0;
    float yaw = 0;
    float scaleX = 1;
    float scaleY = 1;
};

// The direction of the segment that leaves a line point, as pitch and yaw (degrees), and the half turns
// between the segment that reaches it and the one that leaves it (0 at the line's ends).
struct PointTurn {
    float pitch = 0;
    float yaw = 0;
    float halfPitch = 0;
    float halfYaw = 0;
};

// ---- helpers ----

// Rounds to two decimals, halves away from zero.
static float roundToHundredths(float value) {
    return std::round(value * 100.0f) / 100.0f;
}

// Brings an angle in degrees into (-180, 180].
static float wrapDegrees(float angle) {
    float wrapped = std::fmod(angle, 360.0f);  // exact, and bounded in time whatever the angle
    if (wrapped > 180)
        wrapped -= 360;
    else if (wrapped <= -180)
        wrapped += 360;
    return wrapped;
}

// The widening of a mitred joint for a half turn (degrees): 1/cos of it, 1 for no turn.
static float mitreFactor(float halfTurn) {
    if (halfTurn == 0)
        return 1;
    return 1 / std::cos(std::fabs(halfTurn) * degreesToRadians);
}

// Sets the flag of every record of the list.
template <typename Record>
static void setFlags(std::vector<Record*>* pList, int flag) {
    for (Record* pRecord : *pList)
        pRecord->flag = flag;
}

// ---- the profile ----

// Moves the profile so that its back end lies at z = 0, rounds it to two decimals and splits it into ends:
// "<back>" where z is 0, "<front>" elsewhere, with every z then 0 (the segment's length comes from placement).
static void splitProfileIntoEnds(std::vector<Vertex*>* pProfile) {
    setFlags(pProfile, 0);
    GroupTransform gt;
    gt.buildBoundingBox(pProfile);
    if (gt.bbMin[2] != 0) {
        gt.pxyz[2] = -gt.bbMin[2];
        gt.transformVertices(pProfile);
    }
    for (Vertex* pVertex : *pProfile) {
        for (int axisN = 0; axisN < 3; axisN++)
            pVertex->aPos[axisN] = roundToHundredths(pVertex->aPos[axisN]);
        copyText(pVertex->marks, sizeof(pVertex->marks), pVertex->aPos[2] != 0 ? "<front>" : "<back>");
        pVertex->aPos[2] = 0;
    }
}

// ---- the line's turns ----

// Each point's leaving direction (also written into its aNormal) as pitch and yaw; the last point keeps the
// turn of the one before it.
static std::vector<PointTurn> measureSegments(std::vector<Vertex*>* pPoints) {
    int pointsN = static_cast<int>(pPoints->size());
    std::vector<PointTurn> turns(pointsN);
    for (int pointN = 0; pointN + 1 < pointsN; pointN++) {
        Vertex* pStart = (*pPoints)[pointN];
        const float* end = (*pPoints)[pointN + 1]->aPos;
        float d[3] = {end[0] - pStart->aPos[0], end[1] - pStart->aPos[1], end[2] - pStart->aPos[2]};
        float unit[3] = {0, 0, 0};
        normalizeInto(unit, d);
        std::memcpy(pStart->aNormal, unit, sizeof(unit));
        turns[pointN].pitch = -std::atan2(unit[1], std::sqrt(unit[0] * unit[0] + unit[2] * unit[2])) * radiansToDegrees;
        turns[pointN].yaw = std::atan2(unit[0], unit[2]) * radiansToDegrees;
    }
    turns[pointsN - 1] = turns[pointsN - 2];
    for (PointTurn& turn : turns) {
        turn.pitch = roundToHundredths(turn.pitch);
        turn.yaw = roundToHundredths(turn.yaw);
    }
    return turns;
}

// Makes the turns continuous from point to point. A yaw that would swing by more than a right angle is the
// same direction written the other way (yaw + 180, pitch 180 - pitch), so that a line doubling back turns
// the profile over rather than round; straight up or down the yaw says nothing and the previous one is kept.
static void makeTurnsContinuous(std::vector<PointTurn>* pTurns) {
    for (size_t pointN = 1; pointN < pTurns->size(); pointN++) {
        const PointTurn& before = (*pTurns)[pointN - 1];
        PointTurn& turn = (*pTurns)[pointN];
        if (std::fabs(turn.pitch) == 90) {
            turn.yaw = before.yaw;
        } else if (std::fabs(wrapDegrees(turn.yaw - before.yaw)) > 90) {
            turn.yaw = wrapDegrees(turn.yaw + 180);
            turn.pitch = wrapDegrees(180 - turn.pitch);
        }
        turn.pitch = before.pitch + wrapDegrees(turn.pitch - before.pitch);
        turn.yaw = before.yaw + wrapDegrees(turn.yaw - before.yaw);
    }
    for (size_t pointN = 1; pointN + 1 < pTurns->size(); pointN++) {
        PointTurn& turn = (*pTurns)[pointN];
        turn.halfPitch = wrapDegrees(turn.pitch - (*pTurns)[pointN - 1].pitch) * 0.5f;
        turn.halfYaw = wrapDegrees(turn.yaw - (*pTurns)[pointN - 1].yaw) * 0.5f;
    }
}

// The placement square to the direction of a turn at the point, unwidened.
static JointPlacement squareJoint(const Vertex* pPoint, float pitch, float yaw) {
    JointPlacement joint;
    std::memcpy(joint.pos, pPoint->aPos, sizeof(joint.pos));
    joint.pitch = pitch;
    joint.yaw = yaw;
    return joint;
}

// The mitred joint at an inner point E reached by a segment turned as S: halfway between the segments, widened
// by 1/cos of the half turns. false (nothing written) when it would be widened more than widestMitre.
static bool mitredJoint(JointPlacement* pJoint, const Vertex* pE, const PointTurn& sTurn, const PointTurn& eTurn) {
    float scaleX = mitreFactor(eTurn.halfYaw);
    float scaleY = mitreFactor(eTurn.halfPitch);
    // at a half turn of 90 degrees the cosine may come out a hair below 0: no factor below 1 is a mitre
    if (!(scaleX >= 1 && scaleX <= widestMitre && scaleY >= 1 && scaleY <= widestMitre))
        return false;
    *pJoint = squareJoint(pE, wrapDegrees(eTurn.halfPitch + sTurn.pitch), wrapDegrees(eTurn.halfYaw + sTurn.yaw));
    pJoint->scaleX = scaleX;
    pJoint->scaleY = scaleY;
    return true;
}

// ---- one segment ----

// Moves the work copy's vertices of one end ("back" or "front") to the joint.
static void placeProfileEnd(std::vector<Vertex*>* pWork, const char* endName, const JointPlacement& joint) {
    GroupTransform gt;
    gt.setMarkedAs(endName);
    std::memcpy(gt.pxyz, joint.pos, sizeof(gt.pxyz));
    gt.axyz[0] = joint.pitch;
    gt.axyz[1] = joint.yaw;
    gt.scale[0] = joint.scaleX;
    gt.scale[1] = joint.scaleY;
    gt.flagSelection(pWork, nullptr);
    gt.transformVertices(pWork);
}

// A copy of the profile made once (appendCopies leaves out the triangles that name no profile vertex), which
// every segment overwrites from the profile, so that a segment allocates only the records it adds.
struct SegmentWork {
    std::vector<Vertex*> vertices;
    std::vector<Triangle*> triangles;
};

// Appends to the model a copy of the profile stretched from the back joint at S to the front joint at E,
// its v texture coordinates taken from the point each end lies at.
static void buildSegment(ModelBuilder* pMB, const std::vector<Vertex*>& profile, SegmentWork* pWork, const Vertex* pS,
                         const Vertex* pE, const JointPlacement& back, const JointPlacement& front) {
    for (size_t vertexN = 0; vertexN < profile.size(); vertexN++) {
        Vertex* pVertex = pWork->vertices[vertexN];
        *pVertex = *profile[vertexN];
        const Vertex* pAt = std::strstr(pVertex->marks, "front") != nullptr ? pE : pS;
        pVertex->aTuv[1] = pAt->aTuv[1];
        pVertex->aTuv2[1] = pAt->aTuv2[1];
    }
    placeProfileEnd(&pWork->vertices, "back", back);
    placeProfileEnd(&pWork->vertices, "front", front);
    setFlags(&pWork->vertices, 0);
    setFlags(&pWork->triangles, 0);
    appendCopies(pMB, &pMB->vertices, &pMB->triangles, &pWork->vertices, &pWork->triangles);
}

// ---- the operations ----

int ModelBuilder::sweepAlongLine(std::vector<Vertex*>* pProfile, std::vector<Triangle*>* pProfileTriangles,
                                 std::vector<Vertex*>* pLinePoints) {
    int pointsN = pLinePoints != nullptr ? static_cast<int>(pLinePoints->size()) : 0;
    if (pointsN < 2) {
        logMessage("ERROR in ModelBuilder::sweepAlongLine: %d line points, at least 2 needed, nothing swept\n", pointsN);
        return -1;
    }
    if (pProfile == nullptr || pProfile->empty())
        return 0;
    if (!checkRoomFor("sweepAlongLine", static_cast<int64_t>(pointsN - 1) * static_cast<int64_t>(pProfile->size())))
        return -1;
    std::vector<Triangle*> noTriangles;
    std::vector<Triangle*>* pTriangles = pProfileTriangles != nullptr ? pProfileTriangles : &noTriangles;
    splitProfileIntoEnds(pProfile);
    std::vector<PointTurn> turns = measureSegments(pLinePoints);
    makeTurnsContinuous(&turns);
    setFlags(pProfile, 0);
    setFlags(pTriangles, 0);
    SegmentWork work;
    appendCopies(nullptr, &work.vertices, &work.triangles, pProfile, pTriangles);
    const std::vector<Vertex*>& points = *pLinePoints;
    JointPlacement back = squareJoint(points[0], turns[0].pitch, turns[0].yaw);
    for (int segmentN = 0; segmentN + 1 < pointsN; segmentN++) {
        const Vertex* pS = points[segmentN];
        const Vertex* pE = points[segmentN + 1];
        const PointTurn& sTurn = turns[segmentN];
        const PointTurn& eTurn = turns[segmentN + 1];
        JointPlacement front;
        JointPlacement nextBack;
        if (segmentN + 2 == pointsN) {
            front = squareJoint(pE, eTurn.pitch, eTurn.yaw);
        } else if (mitredJoint(&front, pE, sTurn, eTurn)) {
            nextBack = front;
        } else {
            logMessage("ERROR in ModelBuilder::sweepAlongLine: the line turns by %.2f, %.2f degrees (pitch, yaw) at "
                       "point %d, joint left unmitred\n",
                       eTurn.halfPitch * 2, eTurn.halfYaw * 2, segmentN + 1);
            front = squareJoint(pE, wrapDegrees(sTurn.pitch), wrapDegrees(sTurn.yaw));
            nextBack = squareJoint(pE, wrapDegrees(eTurn.pitch), wrapDegrees(eTurn.yaw));
        }
        buildSegment(this, *pProfile, &work, pS, pE, back, front);
        back = nextBack;
    }
    deleteRecords(&work.vertices);
    deleteRecords(&work.triangles);
    return 1;
}

int ModelBuilder::placeAtLineEnd(std::vector<Vertex*>* pVertices, std::vector<Triangle*>* pTriangles,
                                 std::vector<Vertex*>* pLinePoints, const std::string& applyTo) {
    int pointsN = pLinePoints != nullptr ? static_cast<int>(pLinePoints->size()) : 0;
    if (pointsN < 2) {
        logMessage("ERROR in ModelBuilder::placeAtLineEnd: %d line points, at least 2 needed, nothing placed\n",
                   pointsN);
        return -1;
    }
    if (pVertices == nullptr)
        return 0;
    const std::vector<Vertex*>& points = *pLinePoints;
    bool atFront = applyTo == "front";
    const Vertex* pFrom = atFront ? points[0] : points[pointsN - 2];
    const Vertex* pTo = atFront ? points[1] : points[pointsN - 1];
    const float* anchor = atFront ? pFrom->aPos : pTo->aPos;
    float d[3] = {pTo->aPos[0] - pFrom->aPos[0], pTo->aPos[1] - pFrom->aPos[1], pTo->aPos[2] - pFrom->aPos[2]};
    float unit[3] = {0, 0, 0};
    normalizeInto(unit, d);
    float yaw = std::atan2(unit[0], unit[2]);
    float pitch = std::atan2(unit[1], std::sqrt(unit[0] * unit[0] + unit[2] * unit[2]));
    float m[16];
    setIdentityMatrix(m);
    std::memcpy(&m[12], anchor, 3 * sizeof(float));
    if (yaw != 0)
        multiplyByRotation(m, 1, yaw);
    if (-pitch != 0)
        multiplyByRotation(m, 0, -pitch);
    for (Vertex* pVertex : *pVertices) {
        multiplyMatrixByVector(pVertex->aPos, m, pVertex->aPos, 1);
        multiplyMatrixByVector(pVertex->aNormal, m, pVertex->aNormal, 0);
    }
    setFlags(pVertices, 0);
    if (pTriangles != nullptr)
        setFlags(pTriangles, 0);
    return appendCopies(this, &vertices, &triangles, pVertices, pTriangles);
}

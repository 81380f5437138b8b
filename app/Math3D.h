// Math3D: the 4x4 matrices, vectors, quaternions and Euler angles the whole engine shares,
// and Coords, which keeps an orientation and a position together. All single-precision floats.
// Matrices are column-major (row r, column c at c * 4 + r); products are written outer x inner.
#pragma once

// Degrees to radians and back: single-precision figures, not the exact pi/180 and 180/pi.
constexpr float degreesToRadians = 0.017453289f;
constexpr float radiansToDegrees = 57.29579f;
constexpr float halfPi = 1.570796f;

// Orientation and position of the camera or a scene subject.
// NOTE: eulerDg, quaternion and rotationMatrix describe one rotation; whoever writes one updates all three.
struct Coords {
    float eulerDg[3] = {0, 0, 0};     // (about X, about Y, about Z) in degrees: pitch, yaw, roll
    float quaternion[4] = {0, 0, 0, 1};  // x, y, z, w
    float pos[4] = {0, 0, 0, 0};      // w is 1 after a matrix product writes the position
    float rotationMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Turns a vector about Z, then X, then Y by the angles (degrees). 1 changed, 0 same angles as stored.
    int setDegrees(float ax, float ay, float az);
};

// Sets the 16 floats of out to the identity matrix. Returns 1.
int setIdentityMatrix(float* out);

// out = a x b; out may be the same storage as a or b. Returns 1.
int multiplyMatrices(float* out, const float* a, const float* b);

// out (4 floats) = m x (v.x, v.y, v.z, w); out may be the same storage as v. Returns 1.
int multiplyMatrixByVector(float* out, const float* m, const float* v, float w);

// out = the inverse of m, by cofactors over the determinant; out may be the same storage as m.
// 1 done, -1 when m has no inverse (its determinant is 0 or not finite, or an entry of the inverse would
// not be finite): out is then left as it was.
int invertMatrix(float* out, const float* m);

// out = right-handed view matrix of an eye at point eye looking at point target. Returns 1.
int lookAt(float* out, const float* eye, const float* target, const float* up);

// out = rotation matrix of the quaternion q (x, y, z, w), not assumed to be unit. Returns 1.
int quaternionToMatrix(float* out, const float* q);

// out = Euler angles in degrees of q, each in (-180, 180]; at pitch +-90 the roll is 0. Returns 1.
int quaternionToDegrees(float* out, const float* q);

// out = a (x) b, the Hamilton product: turning by b, then by a. out may alias a or b. Returns 1.
int multiplyQuaternions(float* out, const float* a, const float* b);

// Returns the dot product of two 3-vectors.
float dotProduct3(const float* a, const float* b);

// out = a x b (3-vectors); out may be the same storage as a or b. Returns 1.
int crossProduct3(float* out, const float* a, const float* b);

// m = m x the rotation about axis axisN (0 X, 1 Y, 2 Z) by the angle in radians, right-handed: about X,
// y' = y cos a - z sin a and z' = y sin a + z cos a; about Y and Z likewise with the axes taken in turn.
// Returns 1.
int multiplyByRotation(float* m, int axisN, float angle);

// Makes the 3-vector v unit length in place. 1 done, 0 when v is (0, 0, 0), which stays as it is.
int normalizeVector3(float* v);

// Returns the cosine of the angle between two 3-vectors, whatever their lengths; 0 when either has none.
float cosAngleBetween(const float* a, const float* b);

// Logs "<prefix>x:y:z" with two decimals, no line end (a debugging aid). Returns 1.
int logVector3(const char* prefix, const float* v);

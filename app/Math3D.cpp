// Math3D: the shared matrix, vector and quaternion operations, and Coords::setDegrees.
// Everything is float; only the trigonometry of the Euler-angle conversions runs in double.
#include "app/Math3D.h"

#include <cmath>
#include <cstring>

#include "app/Diagnostics.h"

float dotProduct3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

int crossProduct3(float* out, const float* a, const float* b) {
    // All three components are worked out before the first write, so out can share storage with a
    // or b.
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return 1;
}

// Brings an angle in degrees into (-180, 180].
static float wrapDegrees(float angle) {
    // The loops bring the angle into 0..360 and the last step folds the upper half down: -190
    // becomes 170, 270 becomes -90, and -180 becomes 180, not -180.
    while (angle < 0)
        angle += 360;
    while (angle > 360)
        angle -= 360;
    if (angle > 180)
        angle -= 360;
    return angle;
}

int Coords::setDegrees(float ax, float ay, float az) {
    // An exact match skips the trigonometry, which is right only while the quaternion and the
    // matrix still belong to the stored angles. Code that writes those two directly must update
    // eulerDg too, or a later call with the old angles changes nothing.
    if (ax == eulerDg[0] && ay == eulerDg[1] && az == eulerDg[2])
        return 0;
    eulerDg[0] = ax;
    eulerDg[1] = ay;
    eulerDg[2] = az;
    double halfX = ax * degreesToRadians * 0.5f;
    double halfY = ay * degreesToRadians * 0.5f;
    double halfZ = az * degreesToRadians * 0.5f;
    float cx = static_cast<float>(std::cos(halfX));
    float sx = static_cast<float>(std::sin(halfX));
    float cy = static_cast<float>(std::cos(halfY));
    float sy = static_cast<float>(std::sin(halfY));
    float cz = static_cast<float>(std::cos(halfZ));
    float sz = static_cast<float>(std::sin(halfZ));
    // This is the product qY x qX x qZ of three single-axis quaternions written out, so roll acts
    // first and yaw last. With 90 degrees about X alone, sx and cx are 0.7071 and the result is
    // (0.7071, 0, 0, 0.7071).
    quaternion[0] = sx * cz * cy + cx * sz * sy;
    quaternion[1] = cx * cz * sy - sx * sz * cy;
    quaternion[2] = cx * sz * cy - sx * cz * sy;
    quaternion[3] = cx * cz * cy + sx * sz * sy;
    quaternionToMatrix(rotationMatrix, quaternion);
    return 1;
}

int setIdentityMatrix(float* out) {
    for (int i = 0; i < 16; i++)
        out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return 1;
}

int multiplyMatrices(float* out, const float* a, const float* b) {
    // The product is built aside because out may be a or b; multiplyByRotation relies on this by
    // passing m as both.
    float product[16];
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) {
            float sum = 0;
            for (int k = 0; k < 4; k++)
                sum += a[k * 4 + r] * b[c * 4 + k];
            product[c * 4 + r] = sum;
        }
    std::memcpy(out, product, sizeof(product));
    return 1;
}

int multiplyMatrixByVector(float* out, const float* m, const float* v, float w) {
    // v is copied first because out may overwrite it. m is still being read while out is written,
    // so those two must not overlap.
    float x = v[0];
    float y = v[1];
    float z = v[2];
    for (int i = 0; i < 4; i++)
        out[i] = m[i] * x + m[4 + i] * y + m[8 + i] * z + m[12 + i] * w;
    return 1;
}

// The 3x3 minor of m without row r and column c (column-major indices, each in 0..3).
static float minor3(const float* m, int r, int c) {
    float e[9];
    int n = 0;
    for (int column = 0; column < 4; column++)
        for (int row = 0; row < 4; row++)
            if (column != c && row != r)
                e[n++] = m[column * 4 + row];
    // e is column-major too: e[column * 3 + row]
    return e[0] * (e[4] * e[8] - e[7] * e[5]) - e[3] * (e[1] * e[8] - e[7] * e[2]) +
           e[6] * (e[1] * e[5] - e[4] * e[2]);
}

int invertMatrix(float* out, const float* m) {
    // cofactor[c * 4 + r] is the cofactor of row r, column c
    float cofactor[16];
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            cofactor[c * 4 + r] = ((r + c) % 2 == 0 ? 1 : -1) * minor3(m, r, c);
    // expanded along the first column
    float determinant = m[0] * cofactor[0] + m[1] * cofactor[1] + m[2] * cofactor[2] + m[3] * cofactor[3];
    // Only an exact 0 or a non-finite determinant is refused here; one so small that the division
    // overflows is caught entry by entry below.
    if (determinant == 0 || !std::isfinite(determinant))
        return -1;
    // the inverse is the transposed cofactor matrix over the determinant
    float inverse[16];
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++) {
            // The swapped indices do the transposing.
            inverse[c * 4 + r] = cofactor[r * 4 + c] / determinant;
            if (!std::isfinite(inverse[c * 4 + r]))
                return -1;
        }
    std::memcpy(out, inverse, sizeof(inverse));
    return 1;
}

int lookAt(float* out, const float* eye, const float* target, const float* up) {
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    normalizeVector3(f);
    float s[3];
    // up need not be unit length or square to the view direction, since u is rebuilt from s and f.
    // It must not be parallel to that direction, and eye must differ from target: otherwise s
    // stays zero and the matrix loses its rotation.
    crossProduct3(s, f, up);
    normalizeVector3(s);
    float u[3];
    crossProduct3(u, s, f);
    // The third term is positive because the third row holds -f. With the eye at (0, 0, 5) looking
    // at the origin, f is (0, 0, -1) and the term is -5, so the origin lands 5 units down the
    // view's negative z.
    float translation[3] = {-dotProduct3(s, eye), -dotProduct3(u, eye), dotProduct3(f, eye)};
    for (int c = 0; c < 3; c++) {
        out[c * 4 + 0] = s[c];
        out[c * 4 + 1] = u[c];
        out[c * 4 + 2] = -f[c];
        out[c * 4 + 3] = 0;
    }
    out[12] = translation[0];
    out[13] = translation[1];
    out[14] = translation[2];
    out[15] = 1;
    return 1;
}

int quaternionToMatrix(float* out, const float* q) {
    float x = q[0];
    float y = q[1];
    float z = q[2];
    float w = q[3];
    // The diagonal uses all four squares instead of assuming they sum to 1. A q of another length
    // therefore gives the rotation scaled by its squared length: (0, 0, 0, 2) puts 4 on the first
    // three diagonal entries.
    out[0] = w * w + x * x - y * y - z * z;
    out[1] = 2 * (x * y + w * z);
    out[2] = 2 * (x * z - w * y);
    out[3] = 0;
    out[4] = 2 * (x * y - w * z);
    out[5] = w * w - x * x + y * y - z * z;
    out[6] = 2 * (y * z + w * x);
    out[7] = 0;
    out[8] = 2 * (x * z + w * y);
    out[9] = 2 * (y * z - w * x);
    out[10] = w * w - x * x - y * y + z * z;
    out[11] = 0;
    out[12] = 0;
    out[13] = 0;
    out[14] = 0;
    out[15] = 1;
    return 1;
}

int quaternionToDegrees(float* out, const float* q) {
    float x = q[0];
    float y = q[1];
    float z = q[2];
    float w = q[3];
    float unit = x * x + y * y + z * z + w * w;
    // For a unit q this is half the sine of the pitch.
    float test = w * x - z * y;
    float pitch;
    float yaw;
    float roll;
    // Near straight up or down, yaw and roll turn about the same axis and only their combination
    // can be recovered, so it all goes into yaw. The limit is a sine of 0.999, so pitches beyond
    // about 87.4 degrees are reported as 90.
    if (test > 0.4995f * unit) {
        pitch = halfPi;
        yaw = static_cast<float>(2 * std::atan2(double(y), double(x)));
        roll = 0;
    } else if (test < -0.4995f * unit) {
        pitch = -halfPi;
        // At pitch -90 with yaw 40 and roll 10 this gives -310 degrees, which wrapDegrees turns
        // into 50, the sum of the two; at +90 the difference, 30, comes out.
        yaw = static_cast<float>(-2 * std::atan2(double(y), double(x)));
        roll = 0;
    } else {
        // Unlike the limits above, these formulas are not scaled by unit, so q must be of unit
        // length here.
        pitch = static_cast<float>(std::asin(2 * double(test)));
        yaw = static_cast<float>(std::atan2(double(2 * x * z + 2 * w * y), double(1 - 2 * (x * x + y * y))));
        roll = static_cast<float>(std::atan2(double(2 * x * y + 2 * w * z), double(1 - 2 * (x * x + z * z))));
    }
    out[0] = wrapDegrees(pitch * radiansToDegrees);
    out[1] = wrapDegrees(yaw * radiansToDegrees);
    out[2] = wrapDegrees(roll * radiansToDegrees);
    return 1;
}

int multiplyQuaternions(float* out, const float* a, const float* b) {
    // The bracket is the cross product of the vector parts, which changes sign when a and b are
    // swapped, so the order of the factors matters. Nothing is renormalized: the lengths of a and
    // b multiply.
    float x = a[3] * b[0] + b[3] * a[0] + (a[1] * b[2] - a[2] * b[1]);
    float y = a[3] * b[1] + b[3] * a[1] + (a[2] * b[0] - a[0] * b[2]);
    float z = a[3] * b[2] + b[3] * a[2] + (a[0] * b[1] - a[1] * b[0]);
    float w = a[3] * b[3] - (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    out[0] = x;
    out[1] = y;
    out[2] = z;
    out[3] = w;
    return 1;
}

int normalizeVector3(float* v) {
    if (v[0] == 0 && v[1] == 0 && v[2] == 0)
        return 0;
    // In double, where the square of any float neither underflows to 0 nor overflows, so that the
    // tiniest and the largest vectors come out unit length too.
    double x = v[0], y = v[1], z = v[2];
    double length = std::sqrt(x * x + y * y + z * z);
    v[0] = static_cast<float>(x / length);
    v[1] = static_cast<float>(y / length);
    v[2] = static_cast<float>(z / length);
    return 1;
}

float cosAngleBetween(const float* a, const float* b) {
    // In double, as normalizeVector3: the squared length of a tiny float vector underflows to 0 in float.
    double dot = 0;
    double squaredA = 0;
    double squaredB = 0;
    for (int i = 0; i < 3; i++) {
        // Casting one factor makes the whole product double before it is added.
        dot += static_cast<double>(a[i]) * b[i];
        squaredA += static_cast<double>(a[i]) * a[i];
        squaredB += static_cast<double>(b[i]) * b[i];
    }
    if (squaredA == 0 || squaredB == 0)
        return 0;
    return static_cast<float>(dot / (std::sqrt(squaredA) * std::sqrt(squaredB)));
}

int logVector3(const char* prefix, const float* v) {
    logMessage("%s%.2f:%.2f:%.2f", prefix, v[0], v[1], v[2]);
    return 1;
}

int multiplyByRotation(float* m, int axisN, float angle) {
    float cosA = std::cos(angle);
    float sinA = std::sin(angle);
    // Taking the axes in turn keeps the rotation right-handed: for axisN 1, u is Z and v is X, so
    // Z turns towards X.
    int uN = (axisN + 1) % 3;  // the two axes the rotation turns into each other, u towards v
    int vN = (axisN + 2) % 3;
    float rotation[16];
    setIdentityMatrix(rotation);
    rotation[uN * 4 + uN] = cosA;
    rotation[vN * 4 + vN] = cosA;
    rotation[uN * 4 + vN] = sinA;   // column u, row v
    rotation[vN * 4 + uN] = -sinA;  // column v, row u
    // The rotation stands on the right, so a vector is turned by it first and by the old m
    // afterwards.
    return multiplyMatrices(m, m, rotation);
}

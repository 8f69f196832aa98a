// The camera's rotation matrix and its angles.
#include "Mirren/GUI/OpenGL/CameraRotation.h"

#include <algorithm>
#include <cmath>

namespace Mirren::GUI::OpenGL
{
namespace
{

// Converts three camera angles to a rotation matrix and back, with row r of column c at index c *
// 4 + r. BuildCameraRotation multiplies three single-axis matrices, and DecomposeCameraRotation
// reads the angles from elements of that product, so a change of order or sign in one must be
// matched in the other.
void MultiplyColumnMajor(const float left[16], const float right[16], float result[16])
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += left[k * 4 + row] * right[column * 4 + k];
            result[column * 4 + row] = sum;
        }
}

void SetIdentity(float matrix[16])
{
    std::fill(matrix, matrix + 16, 0.0f);
    matrix[0] = matrix[5] = matrix[10] = matrix[15] = 1.0f;
}

} // namespace

void BuildCameraRotation(float ax, float ay, float az, float matrix[16])
{
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    float rx[16], ry[16], rz[16], rxy[16];
    SetIdentity(rx);
    rx[5] = cx;
    rx[6] = -sx;
    rx[9] = sx;
    rx[10] = cx;
    SetIdentity(ry);
    ry[0] = cy;
    ry[2] = sy;
    ry[8] = -sy;
    ry[10] = cy;
    SetIdentity(rz);
    rz[0] = cz;
    rz[1] = -sz;
    rz[4] = sz;
    rz[5] = cz;
    MultiplyColumnMajor(rx, ry, rxy);
    MultiplyColumnMajor(rxy, rz, matrix);
}

void DecomposeCameraRotation(const float matrix[16], float& ax, float& ay, float& az)
{
    // Rounding can push the element slightly past 1, where asin would give NaN.
    const float m8 = std::clamp(matrix[8], -1.0f, 1.0f);
    if (m8 > -1.0f && m8 < 1.0f)
    {
        // In the product m[8] = -sin ay, so -0.5 gives 30 degrees. The other two pairs share the
        // factor cos ay, which is positive here and cancels in atan2.
        ay = -std::asin(m8);
        ax = std::atan2(matrix[9], matrix[10]);
        az = std::atan2(matrix[4], matrix[0]);
        return;
    }
    // cos ay = 0: with az = 0, m[1] = sin ax · sin ay and m[2] = cos ax · sin ay.
    ay = -m8 * static_cast<float>(90 * kDegreesToRadians);
    // This is sin ay, here 1 or -1; multiplying both elements by it removes the sign and leaves
    // sin ax and cos ax.
    const float sinY = -m8;
    az = 0;
    ax = std::atan2(matrix[1] * sinY, matrix[2] * sinY);
}

} // namespace Mirren::GUI::OpenGL

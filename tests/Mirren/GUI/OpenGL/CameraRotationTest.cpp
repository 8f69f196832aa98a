// The camera's angles: degree conversions, the rotation matrix and its decomposition.
#include "Mirren/GUI/OpenGL/CameraRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace Mirren::GUI::OpenGL
{
namespace
{

// Checks the camera's angle functions against results worked out separately. One test multiplies
// three axis matrices in double precision with CameraMultiply and compares the product with
// BuildCameraRotation. The later tests pass a built matrix through DecomposeCameraRotation and
// compare either the angles or, at the pole, a matrix rebuilt from them. Element c * 4 + r of a
// matrix is column c, row r.
void ExpectMatricesNear(const float expected[16], const float actual[16], float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

// Column-major product, written out independently of the code under test.
void CameraMultiply(const double a[16], const double b[16], double out[16])
{
    // out is written while a and b are still being read, so it must be neither of them.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c * 4 + r] = a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1] + a[8 + r] * b[c * 4 + 2] +
                             a[12 + r] * b[c * 4 + 3];
}

TEST(CameraRotation, DegreesRoundTripWithinFloatRounding)
{
    // The tolerance grows with the angle: about 3.7e-5 at 180 degrees, but 1e-6 at 0, where a
    // purely relative one would be zero.
    for (const float degrees : {-180.0f, -90.0f, -33.3f, 0.0f, 0.5f, 45.0f, 123.456f, 180.0f})
        EXPECT_NEAR(RadiansToDegrees(DegreesToRadians(degrees)), degrees,
            std::abs(degrees) * 2e-7f + 1e-6f);
    EXPECT_FLOAT_EQ(DegreesToRadians(180.0f), static_cast<float>(3.141592653589793));
}

TEST(CameraRotation, MatrixIsTheProductOfTheThreeAxisRotations)
{
    const double ax = 0.3, ay = -1.1, az = 2.0;
    double rx[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double ry[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double rz[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The negative sine stands in column 1, row 2, so each axis matrix is the transpose of the
    // usual counter-clockwise one for column vectors.
    rx[5] = std::cos(ax), rx[6] = -std::sin(ax), rx[9] = std::sin(ax), rx[10] = std::cos(ax);
    ry[0] = std::cos(ay), ry[2] = std::sin(ay), ry[8] = -std::sin(ay), ry[10] = std::cos(ay);
    rz[0] = std::cos(az), rz[1] = -std::sin(az), rz[4] = std::sin(az), rz[5] = std::cos(az);
    double rxy[16], r[16];
    // The order matters: x times y, then times z. It makes element 8 of the product minus the sine
    // of ay.
    CameraMultiply(rx, ry, rxy);
    CameraMultiply(rxy, rz, r);
    float expected[16];
    for (int i = 0; i < 16; ++i)
        expected[i] = static_cast<float>(r[i]);
    float actual[16];
    BuildCameraRotation(static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az),
        actual);
    ExpectMatricesNear(expected, actual, 1e-6f);
}

TEST(CameraRotation, DecomposingGivesRandomAnglesBack)
{
    std::mt19937 random(93);
    // The ranges stay inside half a turn for ax and az and a quarter turn for ay. Beyond them
    // another set of angles gives the same matrix, and comparing angles would fail.
    std::uniform_real_distribution<float> roll(-3.1f, 3.1f);
    std::uniform_real_distribution<float> pitch(-1.5f, 1.5f);
    for (int round = 0; round < 200; ++round)
    {
        const float ax = roll(random), ay = pitch(random), az = roll(random);
        float matrix[16];
        BuildCameraRotation(ax, ay, az, matrix);
        float bx = 0, by = 0, bz = 0;
        DecomposeCameraRotation(matrix, bx, by, bz);
        EXPECT_NEAR(bx, ax, 2e-4f);
        EXPECT_NEAR(by, ay, 2e-4f);
        EXPECT_NEAR(bz, az, 2e-4f);
    }
}

TEST(CameraRotation, AtAPitchOfNinetyDegreesTheAnglesGiveTheMatrixBack)
{
    // Here the cosine of ay is almost zero and the x and z turns act about one axis, so the angles
    // are not unique and the matrices are compared instead.
    const float halfTurn = static_cast<float>(90 * kDegreesToRadians);
    for (const float ay : {halfTurn, -halfTurn})
        for (const float ax : {0.0f, 0.7f, -2.5f})
            for (const float az : {0.0f, 1.2f})
            {
                float matrix[16];
                BuildCameraRotation(ax, ay, az, matrix);
                // Exactly at, and rounded past, the pole.
                for (const float pushed : {0.0f, 1e-6f})
                {
                    // Element 8 is a sine. Pushed to about 1.000001 it lies outside the domain of
                    // an arcsine, which would give NaN if it were not limited first.
                    matrix[8] = matrix[8] > 0 ? 1.0f + pushed : -1.0f - pushed;
                    float bx = 0, by = 0, bz = 0;
                    DecomposeCameraRotation(matrix, bx, by, bz);
                    ASSERT_TRUE(std::isfinite(bx) && std::isfinite(by) && std::isfinite(bz));
                    float rebuilt[16];
                    BuildCameraRotation(bx, by, bz, rebuilt);
                    // The push is taken back before the comparison, since a rebuilt sine cannot
                    // exceed 1.
                    matrix[8] = matrix[8] > 0 ? 1.0f : -1.0f;
                    ExpectMatricesNear(matrix, rebuilt, 2e-6f);
                }
            }
}

} // namespace
} // namespace Mirren::GUI::OpenGL

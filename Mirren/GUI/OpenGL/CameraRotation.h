// The camera's rotation: the matrix of three angles and its decomposition back into angles,
// in column-major order as OpenGL stores matrices.
#pragma once

namespace Mirren::GUI::OpenGL
{

inline constexpr double kDegreesToRadians = 0.017453292519943295;
inline constexpr double kInverseOfPi = 0.3183098861837907;

[[nodiscard]] inline float DegreesToRadians(float degrees)
{
    return static_cast<float>(degrees * kDegreesToRadians);
}
[[nodiscard]] inline float RadiansToDegrees(float radians)
{
    return static_cast<float>(radians * 180 * kInverseOfPi);
}

// R = Rx · Ry · Rz of the angles (radians), each rotation the transpose of the standard one.
void BuildCameraRotation(float ax, float ay, float az, float matrix[16]);
// The angles whose BuildCameraRotation gives the rotation matrix back. At a pitch of ±90 degrees
// (m[8] at or rounded past ±1) az is 0 and ax comes from m[1] and m[2].
void DecomposeCameraRotation(const float matrix[16], float& ax, float& ay, float& az);

} // namespace Mirren::GUI::OpenGL

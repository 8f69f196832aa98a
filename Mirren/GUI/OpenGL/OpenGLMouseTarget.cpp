// The camera's mouse control: the virtual trackball, panning on the plane of the scene's origin,
// the wheel zoom and the reset to the default view. Positions are physical pixels throughout.
#include "Mirren/GUI/OpenGL/OpenGLWidget.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/OpenGL/CameraRotation.h"
#include "Platform/WindowTree.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace Mirren::GUI::OpenGL
{
namespace
{

// Below this a vector counts as zero.
constexpr double kTrackballEpsilon = 4.37114e-05;

// Holds both points on the trackball's unit sphere and the rotation axis made from two of them; y
// points up and z towards the viewer.
struct CTrackballVector
{
    double x = 0;
    double y = 0;
    double z = 0;
};

double LengthOf(const CTrackballVector& vector)
{
    return std::sqrt(vector.x * vector.x + vector.y * vector.y + vector.z * vector.z);
}

// The point of the unit sphere under a window position; the zero vector when it has none.
CTrackballVector MapToSphere(double px, double py, double cx, double cy, int width, int height)
{
    CTrackballVector point;
    // Half the client width becomes 1: with a width of 201, 100 pixels right of the centre give
    // 100 * 2 / 200 = 1. The caller must rule out a width or height of 1, which would divide by
    // zero.
    point.x = (px - cx) * 2 / (width - 1);
    point.y = (py - cy) * -2 / (height - 1);
    const double zSquared = 1 - point.x * point.x - point.y * point.y;
    // Positions outside the sphere's disc get z = 0 and are then pulled onto its rim: (1.2, 1.6)
    // has length 2 and becomes (0.6, 0.8, 0).
    point.z = zSquared > 0 ? std::sqrt(zSquared) : 0;
    const double length = LengthOf(point);
    if (length <= kTrackballEpsilon)
        return {};
    return {point.x / length, point.y / length, point.z / length};
}

// Passed to the GLU calls as the model-view matrix, so that they work in eye space, where the
// camera's translation is applied.
const double kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

COpenGLWidget::CMouseTarget::CMouseTarget(COpenGLWidget& owner, IMouseTarget& next)
    : GUI::CMouseTarget(&next), owner(owner)
{
}

void COpenGLWidget::CMouseTarget::OnLeftButtonDown(const IMouseEvent& event)
{
    owner.capture.BeginCapture();
    // Event positions are logical, while the GL viewport is in pixels: 100 at a scale of 1.5 is
    // stored as 150.
    const double scale = GetWindowScaleFactor(owner.window);
    lastX = RoundHalfAway(event.GetPosition().x * scale);
    lastY = RoundHalfAway(event.GetPosition().y * scale);
    isDragging = true;
}

void COpenGLWidget::CMouseTarget::OnLeftButtonUp(const IMouseEvent& /*event*/)
{
    isDragging = false;
    owner.capture.EndCapture();
}

void COpenGLWidget::CMouseTarget::OnRightButtonDown(const IMouseEvent& /*event*/)
{
    owner.capture.BeginCapture();
    // The reset happens on the press, even when the left button is already held to pan with both.
    owner.ResetView();
    owner.capture.EndCapture();
}

bool COpenGLWidget::CMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    // The last position is set by a left press, so without one there is nothing to measure from.
    if (!isDragging)
        return true;
    const double scale = GetWindowScaleFactor(owner.window);
    const int newX = RoundHalfAway(event.GetPosition().x * scale);
    const int newY = RoundHalfAway(event.GetPosition().y * scale);
    Platform::CRect client;
    Platform::GetClientRect(owner.window, client);
    // MapToSphere divides by width - 1 and height - 1.
    if (client.GetWidth() > 1 && client.GetHeight() > 1)
    {
        int viewport[4] = {};
        double projection[16] = {};
        // The GL queries need the current context. Pan and Rotate get copies, so their GLU
        // calculations do not.
        owner.MakeCurrent();
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        owner.DoneCurrent();
        const bool pans = event.IsModifierDown(ModifierKey::kCtrl) ||
                          (event.IsButtonDown(MouseButton::kLeftButton) &&
                              event.IsButtonDown(MouseButton::kRightButton));
        if (pans)
            Pan(lastX, lastY, newX, newY, projection, viewport);
        else
            Rotate(lastX, lastY, newX, newY, projection, viewport);
    }
    // Stored even when the client area was too small to act, so that the next step starts here and
    // does not jump.
    lastX = newX;
    lastY = newY;
    return true;
}

// Finds where the old and new pointer positions meet the plane at the scene's depth and shifts the
// scene by the difference, so that the grabbed point follows the pointer.
void COpenGLWidget::CMouseTarget::Pan(double oldX, double oldY, double newX, double newY,
    const double projection[16], const int viewport[4])
{
    const double planeZ = owner.translation[2];
    // The point of the plane z = tz under a window position (y top-down, as events give it).
    const auto onPlane = [&](double x, double y, double& planeX, double& planeY)
    {
        double nearX = 0, nearY = 0, nearZ = 0, farX = 0, farY = 0, farZ = 0;
        // Window depths 0 and 1 give the points on the near and far planes, the two ends of the
        // line of sight.
        gluUnProject(x, y, 0, kIdentityMatrix, projection, viewport, &nearX, &nearY, &nearZ);
        gluUnProject(x, y, 1, kIdentityMatrix, projection, viewport, &farX, &farY, &farZ);
        if (nearZ == farZ)
        {
            planeX = planeY = 0;
            return;
        }
        // The fraction of the way from near to far: with near -1, far -101 and the plane at -11 it
        // is 10 / 100 = 0.1.
        const double along = (nearZ - planeZ) / (nearZ - farZ);
        planeX = nearX + (farX - nearX) * along;
        planeY = nearY + (farY - nearY) * along;
    };
    double fromX = 0, fromY = 0, toX = 0, toY = 0;
    onPlane(oldX, oldY, fromX, fromY);
    onPlane(newX, newY, toX, toY);
    owner.SetTranslationX(static_cast<float>(owner.translation[0] + (toX - fromX)));
    // Subtracted because onPlane was given y counted downwards: a pointer moving down raises toY
    // but must lower the scene.
    owner.SetTranslationY(static_cast<float>(owner.translation[1] - (toY - fromY)));
}

void COpenGLWidget::CMouseTarget::Rotate(double oldX, double oldY, double newX, double newY,
    const double projection[16], const int viewport[4])
{
    Platform::CRect client;
    Platform::GetClientRect(owner.window, client);
    const int width = client.GetWidth();
    const int height = client.GetHeight();
    double centreX = 0, centreY = 0, centreZ = 0;
    gluProject(owner.translation[0], owner.translation[1], owner.translation[2], kIdentityMatrix,
        projection, viewport, &centreX, &centreY, &centreZ);
    // gluProject counts y from the bottom and the pointer from the top: with a height of 600, 150
    // becomes 450.
    centreY = height - centreY;
    const CTrackballVector from = MapToSphere(oldX, oldY, centreX, centreY, width, height);
    const CTrackballVector to = MapToSphere(newX, newY, centreX, centreY, width, height);
    // Rounding can carry the dot product of two unit vectors just past 1, where acos gives NaN.
    const double dot = std::clamp(from.x * to.x + from.y * to.y + from.z * to.z, -1.0, 1.0);
    const double angle = std::acos(dot);
    // The cross product is perpendicular to both points: from (0, 0, 1) to (1, 0, 0) it is (0, 1,
    // 0), a turn about the vertical axis.
    const CTrackballVector axis = {from.y * to.z - from.z * to.y, from.z * to.x - from.x * to.z,
        from.x * to.y - from.y * to.x};
    const double axisLength = LengthOf(axis);
    // Equal or opposite points define no axis, and the division below needs a length above zero.
    if (axisLength <= kTrackballEpsilon)
        return;
    float current[16];
    BuildCameraRotation(owner.rotation[0], owner.rotation[1], owner.rotation[2], current);
    float combined[16];
    owner.MakeCurrent();
    // The GL matrix stack serves as a calculator here, and push and pop keep its former content.
    // The new turn stands before the current rotation, so it acts about the screen's axes and not
    // the turned scene's.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRotatef(static_cast<float>(angle * 180 * kInverseOfPi),
        static_cast<float>(axis.x / axisLength), static_cast<float>(axis.y / axisLength),
        static_cast<float>(axis.z / axisLength));
    glMultMatrixf(current);
    glGetFloatv(GL_MODELVIEW_MATRIX, combined);
    glPopMatrix();
    owner.DoneCurrent();
    DecomposeCameraRotation(combined, owner.rotation[0], owner.rotation[1], owner.rotation[2]);
    owner.InvalidateAll();
    // Notified after all three angles are stored, so a listener never reads a mix of old and new
    // ones.
    for (int axisIndex = 3; axisIndex < 6; ++axisIndex)
        owner.events[axisIndex].Notify();
}

void COpenGLWidget::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    owner.capture.BeginCapture();
    const float step = event.IsModifierDown(ModifierKey::kShift) ? 0.03f : 0.3f;
    // One positive step takes -0.2 to -0.5; one negative step would give 0.1 and is held at 0.
    const float zoomed = std::clamp(
        owner.translation[2] - static_cast<float>(event.GetWheelSteps()) * step, -10.0f, 0.0f);
    owner.SetTranslation(2, zoomed);
    owner.capture.EndCapture();
}

} // namespace Mirren::GUI::OpenGL

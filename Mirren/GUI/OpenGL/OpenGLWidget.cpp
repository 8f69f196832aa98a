// The camera of the OpenGL widget: its values and events, the fixed GL state and the painting of
// the scene inside the camera transform.
#include "Mirren/GUI/OpenGL/OpenGLWidget.h"

#include "Mirren/GUI/OpenGL/CameraRotation.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace Mirren::GUI::OpenGL
{

// Passing true makes the base try a multisampled pixel format at creation. The next target is
// fetched with a qualified call because the override in this class returns mouseTarget, which is
// still being built here.
COpenGLWidget::COpenGLWidget()
    : COpenGLWidgetBase(true), mouseTarget(*this, CWidget::GetMouseTarget())
{
}

COpenGLWidget::~COpenGLWidget()
{
    // The window goes while the camera's operations are still this class's.
    if (window != Platform::kNoWindow)
        Platform::DestroyWindow(window);
}

// The axis indexes both the value and its event. The value is stored before the listeners run, so
// a listener that writes the same value back stops at the comparison and two bound values cannot
// notify each other endlessly.
void COpenGLWidget::SetTranslation(int axis, float value)
{
    if (translation[axis] == value)
        return;
    translation[axis] = value;
    InvalidateAll();
    events[axis].Notify();
}

void COpenGLWidget::SetRotation(int axis, float radians)
{
    if (rotation[axis] == radians)
        return;
    rotation[axis] = radians;
    InvalidateAll();
    // The rotation events follow the three translation events in the array: axis 1 notifies
    // events[4], the one GetRotationYEvent returns.
    events[3 + axis].Notify();
}

void COpenGLWidget::SetRatio(int axis, float value)
{
    if (ratio[axis] == value)
        return;
    ratio[axis] = value;
    InvalidateAll();
}

void COpenGLWidget::SetTranslationX(float value) { SetTranslation(0, value); }
void COpenGLWidget::SetTranslationY(float value) { SetTranslation(1, value); }
void COpenGLWidget::SetTranslationZ(float value) { SetTranslation(2, value); }
// Degrees become radians before the comparison in SetRotation, so equality is tested on the stored
// unit; 90 degrees is kept as about 1.5708.
void COpenGLWidget::SetRotationX(float degrees) { SetRotation(0, DegreesToRadians(degrees)); }
void COpenGLWidget::SetRotationY(float degrees) { SetRotation(1, DegreesToRadians(degrees)); }
void COpenGLWidget::SetRotationZ(float degrees) { SetRotation(2, DegreesToRadians(degrees)); }
float COpenGLWidget::GetRotationX() const { return RadiansToDegrees(rotation[0]); }
float COpenGLWidget::GetRotationY() const { return RadiansToDegrees(rotation[1]); }
float COpenGLWidget::GetRotationZ() const { return RadiansToDegrees(rotation[2]); }
void COpenGLWidget::SetRatioX(float value) { SetRatio(0, value); }
void COpenGLWidget::SetRatioY(float value) { SetRatio(1, value); }
void COpenGLWidget::SetRatioZ(float value) { SetRatio(2, value); }
void COpenGLWidget::SetDefaultRotationX(float degrees)
{
    defaultRotation[0] = DegreesToRadians(degrees);
}
void COpenGLWidget::SetDefaultRotationY(float degrees)
{
    defaultRotation[1] = DegreesToRadians(degrees);
}
void COpenGLWidget::SetDefaultRotationZ(float degrees)
{
    defaultRotation[2] = DegreesToRadians(degrees);
}

// All six values are written before the first notification, so no listener sees a half restored
// view. The events fire even for values that did not change, and the ratios keep their values.
void COpenGLWidget::ResetView()
{
    for (int axis = 0; axis < 3; ++axis)
    {
        translation[axis] = defaultTranslation[axis];
        rotation[axis] = defaultRotation[axis];
    }
    InvalidateAll();
    for (Core::CEventProvider& event : events)
        event.Notify();
}

// The base calls this for a size message with the context current. The GL state set below belongs
// to the context, so a newly made context has it only after its first size message.
void COpenGLWidget::ResizeGL()
{
    Platform::CRect client;
    Platform::GetClientRect(window, client);
    const int width = client.GetWidth();
    const int height = client.GetHeight();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A window of zero height would divide by zero, so it counts as square; 800 by 600 gives about
    // 1.33.
    const float aspect = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // The vertical field of view is 45 degrees. The eye looks along negative z, and what lies
    // nearer than 0.1 or farther than 100 is clipped.
    gluPerspective(45.0, aspect, 0.1f, 100.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0, 0, 0, 0);
    glEnable(GL_BLEND);
    // Smoothed edges are expressed as reduced alpha, so the smoothing enabled below shows only
    // through this blending.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_MULTISAMPLE);
}

// Each GL call multiplies on the right, so a vertex is scaled first, then rotated, then
// translated. Without rotation, a ratio of 2 and a translation of 5 take x = 1 to 7.
void COpenGLWidget::PaintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(translation[0], translation[1], translation[2]);
    float matrix[16];
    BuildCameraRotation(rotation[0], rotation[1], rotation[2], matrix);
    glMultMatrixf(matrix);
    glScalef(ratio[0], ratio[1], ratio[2]);
    DrawScene();
    glPopMatrix();
}

void COpenGLWidget::DrawScene()
{
    glPushMatrix();
    glTranslatef(-1.5f, 0.0f, 0.0f);
    glBegin(GL_TRIANGLES);
    // The base corners as x and z pairs, in order around the square at y = -1. The modulo joins
    // side 3 from corner 3 back to corner 0.
    const float pyramid[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int side = 0; side < 4; ++side)
    {
        const float* const from = pyramid[side];
        const float* const to = pyramid[(side + 1) % 4];
        glColor3f(1, 0, 0);
        glVertex3f(0, 1, 0);
        glColor3f(0, 1, 0);
        glVertex3f(from[0], -1, from[1]);
        glColor3f(0, 0, 1);
        glVertex3f(to[0], -1, to[1]);
    }
    glEnd();
    // Relative to the earlier shift: -1.5 + 3 puts the cube at x = 1.5. The matrix may not change
    // between glBegin and glEnd, so the triangles are closed first.
    glTranslatef(3.0f, 0.0f, 0.0f);
    glBegin(GL_QUADS);
    // Each face: its colour, then its corners.
    const struct
    {
        float color[3];
        float corners[4][3];
    } faces[6] = {
        {{0, 1, 0}, {{1, 1, -1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}}},
        {{1, 0.5f, 0}, {{1, -1, 1}, {-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}}},
        {{1, 0, 0}, {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}},
        {{1, 1, 0}, {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}}},
        {{0, 0, 1}, {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}},
        {{1, 0, 1}, {{1, 1, -1}, {1, 1, 1}, {1, -1, 1}, {1, -1, -1}}},
    };
    for (const auto& face : faces)
    {
        glColor3fv(face.color);
        for (const auto& corner : face.corners)
            glVertex3fv(corner);
    }
    glEnd();
    glPopMatrix();
}

} // namespace Mirren::GUI::OpenGL

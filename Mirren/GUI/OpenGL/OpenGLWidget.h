// The OpenGL widget with a camera: a translation, three rotation angles and three axis ratios
// applied to the scene, a perspective projection with the fixed GL state, and a mouse control
// that rotates (virtual trackball), pans, zooms with the wheel and resets the view.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/GUI/MouseTarget.h"
#include "Mirren/GUI/OpenGL/OpenGLWidgetBase.h"

namespace Mirren::GUI::OpenGL
{

// GUI thread only. Angles are degrees at every interface. Each setter does nothing when the
// value is already stored.
class COpenGLWidget : public COpenGLWidgetBase
{
public:
    // The camera's mouse control; its other events go to the widget's usual target.
    class CMouseTarget : public GUI::CMouseTarget
    {
    public:
        CMouseTarget(COpenGLWidget& owner, IMouseTarget& next);

        void OnLeftButtonDown(const IMouseEvent& event) override;
        void OnLeftButtonUp(const IMouseEvent& event) override;
        void OnRightButtonDown(const IMouseEvent& event) override;
        // Always true: a drag never starts a drag and drop.
        bool OnMouseDrag(const IMouseEvent& event) override;
        void OnMouseWheel(const IMouseWheelEvent& event) override;

    private:
        void Pan(double oldX, double oldY, double newX, double newY, const double projection[16],
            const int viewport[4]);
        void Rotate(double oldX, double oldY, double newX, double newY,
            const double projection[16], const int viewport[4]);

        COpenGLWidget& owner;
        bool isDragging = false;
        int lastX = 0;
        int lastY = 0;
    };

    COpenGLWidget();
    ~COpenGLWidget() override;

    void SetTranslationX(float value);
    void SetTranslationY(float value);
    void SetTranslationZ(float value);
    [[nodiscard]] float GetTranslationX() const { return translation[0]; }
    [[nodiscard]] float GetTranslationY() const { return translation[1]; }
    [[nodiscard]] float GetTranslationZ() const { return translation[2]; }
    void SetRotationX(float degrees);
    void SetRotationY(float degrees);
    void SetRotationZ(float degrees);
    [[nodiscard]] float GetRotationX() const;
    [[nodiscard]] float GetRotationY() const;
    [[nodiscard]] float GetRotationZ() const;
    // Scale factors applied to the scene before the rotation; redraw, no event.
    void SetRatioX(float value);
    void SetRatioY(float value);
    void SetRatioZ(float value);
    [[nodiscard]] float GetRatioX() const { return ratio[0]; }
    [[nodiscard]] float GetRatioY() const { return ratio[1]; }
    [[nodiscard]] float GetRatioZ() const { return ratio[2]; }
    // The view ResetView restores; stored only.
    void SetDefaultTranslationX(float value) { defaultTranslation[0] = value; }
    void SetDefaultTranslationY(float value) { defaultTranslation[1] = value; }
    void SetDefaultTranslationZ(float value) { defaultTranslation[2] = value; }
    void SetDefaultRotationX(float degrees);
    void SetDefaultRotationY(float degrees);
    void SetDefaultRotationZ(float degrees);
    // Restores the default view, redraws and notifies the six events in the order tx, ty, tz,
    // rotation x, y, z.
    void ResetView();

    [[nodiscard]] Core::IEventProvider& GetTranslationXEvent() { return events[0]; }
    [[nodiscard]] Core::IEventProvider& GetTranslationYEvent() { return events[1]; }
    [[nodiscard]] Core::IEventProvider& GetTranslationZEvent() { return events[2]; }
    [[nodiscard]] Core::IEventProvider& GetRotationXEvent() { return events[3]; }
    [[nodiscard]] Core::IEventProvider& GetRotationYEvent() { return events[4]; }
    [[nodiscard]] Core::IEventProvider& GetRotationZEvent() { return events[5]; }
    // Brackets every user gesture on the camera.
    [[nodiscard]] Core::IConstCapture& GetCapture() { return capture; }

    [[nodiscard]] IMouseTarget& GetMouseTarget() override { return mouseTarget; }

protected:
    // The viewport, the projection and the fixed GL state.
    void ResizeGL() override;
    // Clears and draws the scene inside the camera transform.
    void PaintGL() override;
    // The scene in model coordinates: a shaded pyramid and a cube with one colour per face.
    virtual void DrawScene();

private:
    void SetTranslation(int axis, float value);
    void SetRotation(int axis, float radians);
    void SetRatio(int axis, float value);

    float translation[3] = {0, 0, 0};
    float defaultTranslation[3] = {0, 0, 0};
    float ratio[3] = {1, 1, 1};
    // Radians.
    float rotation[3] = {0, 0, 0};
    float defaultRotation[3] = {0, 0, 0};
    CMouseTarget mouseTarget;
    // tx, ty, tz, rotation x, y, z.
    Core::CEventProvider events[6];
    Core::CCapture capture;
};

} // namespace Mirren::GUI::OpenGL

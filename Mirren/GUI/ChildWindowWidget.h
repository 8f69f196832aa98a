// The widget that owns a framework child window (or a system control): creates its window in the
// framework's child window classes, paints its graphics through clip regions, optionally through
// a back buffer and over the content of translucent parents, and hands mouse and keyboard input
// to replaceable targets.
#pragma once

#include "Mirren/GUI/CreatableWidget.h"
#include "Mirren/GUI/NativeKeyboardTarget.h"
#include "Mirren/GUI/NativeMouseTarget.h"
#include "Mirren/GUI/WindowedWidgetBase.h"
#include "Platform/GdiTypes.h"

#include <memory>

namespace Mirren::Graphics
{
class CDDBOffscreen;
class CDIBBitmap;
class I2DGraphics;
} // namespace Mirren::Graphics

namespace Mirren::GUI
{

class IKeyboardTarget;
class IKeyEvent;
class IMouseTarget;

// GUI thread only. Abstract: each concrete widget creates its window in CreateInParent with
// CreateChildWindow or CreateControl. The widget draws the graphics GetGraphics gives (none
// here, so it paints like any window) and sends its input to GetMouseTarget and
// GetKeyboardTarget, which default to the window's own processing.
class CWidget : public CWidgetBase, public virtual ICreatableWidget
{
public:
    // The cursor starts as the system arrow.
    CWidget();
    // Frees the back buffers and the dirty region first, then the base destroys the window.
    ~CWidget() override;

    // In the top-level window's native window (through its widget, an adapter when it has no
    // framework widget); the widget then becomes the window's content, not owned, even when
    // nothing was created.
    bool CreateInWindow(IWindow* window) override;
    // In the host's parent widget, positioned relative to the host; false without a parent.
    bool CreateInHost(IWidgetBase* host) override;

    // The graphics the widget draws, sized with it; null draws the window's own content.
    [[nodiscard]] virtual Graphics::I2DGraphics* GetGraphics() const { return nullptr; }
    [[nodiscard]] virtual IMouseTarget& GetMouseTarget() { return nativeMouseTarget; }
    [[nodiscard]] virtual IKeyboardTarget& GetKeyboardTarget() { return nativeKeyboardTarget; }
    // Whether the point (logical client coordinates) takes the mouse: false for a widget that is
    // not mouse sensitive; a translucent child with graphics asks them, except while it holds
    // the capture.
    [[nodiscard]] virtual bool HitTestPoint(const Core::C2DPoint& point);
    // A drag started from the widget took the mouse capture away.
    virtual void OnCaptureLost() {}

    // Draws the graphics into the device context at the window's scale; without graphics, the
    // window prints itself.
    void PaintContent(Platform::DcHandle dc) override;
    void PaintToSurface(Graphics::IDrawSurface& surface) override;
    bool PassOpacityToGraphics() override;
    void HandleMessage(INativeEvent& event) override;

    // Only a child window can be translucent: with graphics and full opacity when the graphics
    // are transparent, else when the opacity is below 1.
    [[nodiscard]] bool IsTranslucent() const override;
    void SetSize(const Core::C2DSize& newSize) override;
    // With a back buffer, the rectangle also becomes dirty: it is painted again, not copied.
    void Redraw(const Core::C2DRectangle& physicalRectangle, bool includeChildren) override;
    void SetPaintOnEraseBackground(bool paintsOnErase) override { paintOnErase = paintsOnErase; }
    // 0 frees the back buffers and forgets what was dirty.
    void SetBufferingMode(int mode) override;

    // Paints the widget into dc (its client origin at the viewport origin), what lies behind a
    // translucent child first; region (physical, widget coordinates) limits the background.
    void PaintWithBackground(Platform::DcHandle dc, Platform::GdiHandle region);

protected:
    // Creates a window of the framework's child class (with double clicks on request) in the
    // parent's window at the stored position and size; an existing window is destroyed first.
    // The class style is only kept by the class. False, leaving the widget without a window,
    // when the window system or OnCreate refuses the window.
    bool CreateChildWindow(IWidget* parent, bool clipChildren, bool doubleClicks,
        std::uint32_t classStyle);
    // Creates a window of a system class (such as "Edit") and takes it over.
    bool CreateControl(std::uint32_t exStyle, const char* className, const char* text,
        std::uint32_t style, IWidget* parent);

private:
    // The procedure of the framework's child classes: attaches the window to the widget given
    // as the creation parameter.
    static Platform::LResult ClassProcedure(Platform::WindowHandle window,
        Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam);
    // The graphics with the widget's opacity handed to them (full opacity when they refuse it);
    // null without graphics.
    Graphics::I2DGraphics* GetGraphicsWithOpacity();
    // Reads back where the window system put the new window.
    void ReadCreatedGeometry();

    // Message handling, by kind (ChildWindowInput.cpp, ChildWindowWidget.cpp).
    bool HandleLifeMessage(INativeEvent& event);
    bool HandleMouseMessage(INativeEvent& event);
    bool HandleKeyMessage(INativeEvent& event);
    // The key goes to the keyboard target when it wants it, else to the key listeners; whether
    // either took it.
    bool DeliverKey(const IKeyEvent& keyEvent, bool isDown);
    void HandleKeyDown(INativeEvent& event);
    void HandleKeyUp(INativeEvent& event);
    void HandleMouseMove(INativeEvent& event);
    void CheckMouseEnter(INativeEvent& event);
    void PrepareForPress();
    void ReleaseCaptureAfterRelease();
    bool IsNativeMouseTarget() { return &GetMouseTarget() == &nativeMouseTarget; }
    // After a move or resize: the widget and the area it left are painted again.
    void InvalidateAfterGeometryChange(bool isMove);

    // Painting (ChildWindowPainting.cpp).
    void Paint();
    void PaintBuffered(Platform::DcHandle paintDc, Platform::GdiHandle updateRegion);
    // The back buffer of the mode for the client size; false when none could be made.
    bool EnsureBackBuffer();
    void PaintDirtyPart(Platform::DcHandle dc, Platform::GdiHandle updateRegion);
    void CopyBackBuffer(Platform::DcHandle paintDc, Platform::DcHandle memory,
        Platform::GdiHandle updateRegion);
    void PaintBehind(Platform::DcHandle dc, Platform::GdiHandle region);
    void EraseBackground(INativeEvent& event);
    void PrintClient(INativeEvent& event);
    void FreeDirtyRegion();

    std::int32_t bufferingMode = 0;
    std::unique_ptr<Graphics::CDIBBitmap> dibBuffer;
    std::unique_ptr<Graphics::CDDBOffscreen> compatibleBuffer;
    // Null: nothing of the back buffer must be painted again.
    Platform::GdiHandle dirtyRegion{};
    bool isReleasingCapture = false;
    CNativeMouseTarget nativeMouseTarget;
    CNativeKeyboardTarget nativeKeyboardTarget;
    // Logical position in the parent window and size after the last move or resize.
    Core::C2DRectangle lastRectangle;
    bool paintOnErase = false;
    bool isRightDown = false;
    bool isLeftDown = false;
    bool isMiddleDown = false;
};

} // namespace Mirren::GUI

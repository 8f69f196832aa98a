// A custom widget shown as a windowless widget of a skin: it draws through the widget's native
// renderer, gives the widget's mouse and keyboard handlers the first say on every input event,
// lets it ask for redraws and size changes, and disconnects it with the skin.
#pragma once

#include "Mirren/AppEngine/CustomWidget.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/GUI/KeyboardTarget.h"
#include "Mirren/GUI/LightWidgetBase.h"
#include "Mirren/GUI/MouseTarget.h"
#include "Mirren/Graphics/2DGraphicsBase.h"

namespace Mirren::AppEngine
{

// The drawer of a custom widget (not owned). Without a renderer it draws nothing, takes no hit
// and is translucent.
class CCustomWidgetGraphics final : public Graphics::C2DGraphicsBase
{
public:
    explicit CCustomWidgetGraphics(ICustomWidget* widget) : widget(widget) {}

    // Paints through the renderer into the surface's device context, at the surface's
    // translation, clip and device scale; nothing without a device context.
    void Draw(Graphics::IDrawSurface& surface) override;
    [[nodiscard]] bool HitTest(const Core::C2DPoint& point) override;
    // The renderer has no opacity: the light widget composites it instead.
    bool SetOpacity(double) override { return false; }
    // Gives the renderer the size first (negative parts as 0), then stores it.
    void SetSize(const Core::C2DSize& size) override;
    [[nodiscard]] bool IsTransparent() override;
    // Called by the owner before it deletes the widget.
    void ForgetWidget() { widget = nullptr; }

private:
    [[nodiscard]] ICustomNative2DRenderer* GetRenderer() const;

    ICustomWidget* widget;
};

// Mouse events go to the custom handler first; those it leaves go on to the widget's own target.
class CCustomWidgetMouseHandler final : public GUI::CMouseTarget
{
public:
    CCustomWidgetMouseHandler(ICustomWidget*& widget, GUI::IMouseTarget* next)
        : CMouseTarget(next), widget(widget)
    {
    }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftClick(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnRightClick(const GUI::IMouseEvent& event) override;
    void OnRightDoubleClick(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseMove(const GUI::IMouseEvent& event) override;
    void OnMouseHover(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;
    bool OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

private:
    [[nodiscard]] ICustomMouseHandler* GetHandler() const;

    ICustomWidget*& widget;
};

// Key events go to the custom handler first; its acceptance answer stands alone.
class CCustomWidgetKeyboardHandler final : public GUI::CKeyboardTarget
{
public:
    CCustomWidgetKeyboardHandler(ICustomWidget*& widget, GUI::IKeyboardTarget* next)
        : CKeyboardTarget(next), widget(widget)
    {
    }

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool WantsKey(const GUI::IKeyEvent& event) override;
    void OnSetFocus(const GUI::IEvent& event) override;
    void OnKillFocus(const GUI::IEvent& event) override;

private:
    [[nodiscard]] ICustomKeyboardHandler* GetHandler() const;

    ICustomWidget*& widget;
};

// GUI thread only. Owns the custom widget.
class CCustomWidgetWrapper final : public GUI::CLightWidget,
                                   public virtual IAppGuiNotifier,
                                   public virtual Core::IDisconnect
{
public:
    explicit CCustomWidgetWrapper(ICustomWidget* customWidget);
    CCustomWidgetWrapper(const CCustomWidgetWrapper&) = delete;
    CCustomWidgetWrapper& operator=(const CCustomWidgetWrapper&) = delete;
    // Deletes the custom widget, then the rest.
    ~CCustomWidgetWrapper() override;

    [[nodiscard]] ICustomWidget* GetCustomWidget() const { return customWidget; }

    using CLightWidget::GetGraphics;
    [[nodiscard]] Graphics::I2DGraphics* GetGraphics() override { return &graphics; }
    [[nodiscard]] GUI::IMouseTarget* GetMouseTarget() override { return &mouseHandler; }
    [[nodiscard]] GUI::IKeyboardTarget* GetKeyboardTarget() override { return &keyboardHandler; }

    // The custom widget's Unbind.
    void Disconnect() override;
    // A redraw of that rectangle (widget units); an empty one does nothing.
    void InvalidateRect(int x, int y, int width, int height) override;
    // The renderer's width and height become the size; a negative one keeps the current.
    void UpdatePreferredSize() override;
    // The widget's position in its window, and the event of its changes.
    [[nodiscard]] Core::C2DPoint GetPlaceInWindow() override { return GetPositionInWindow(); }
    [[nodiscard]] Core::IEventProvider* GetPlaceEvents() override { return &GetAuxiliaryEvents(); }

private:
    ICustomWidget* customWidget;
    CCustomWidgetGraphics graphics;
    CCustomWidgetMouseHandler mouseHandler;
    CCustomWidgetKeyboardHandler keyboardHandler;
};

} // namespace Mirren::AppEngine

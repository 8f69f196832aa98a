/*
 * Adapts a custom widget's optional native renderer, mouse handler and keyboard handler to the
 * drawing and input interfaces of a light widget. The wrapper owns the widget; the drawer keeps
 * its own copy of the pointer, while both input handlers refer to the wrapper's pointer and so see
 * it become null. The renderer or handler is asked for anew on every call, so a widget may offer
 * one later or stop offering it. Input that the custom side leaves unhandled continues to the
 * target the light widget had before wrapping.
 */
#include "Mirren/AppEngine/CustomWidgetWrapper.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/SurfaceDeviceContext.h"
#include "Mirren/Graphics/DrawSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Mirren::AppEngine
{

// CCustomWidgetGraphics

ICustomNative2DRenderer* CCustomWidgetGraphics::GetRenderer() const
{
    return widget != nullptr ? widget->GetNativeRenderer() : nullptr;
}

void CCustomWidgetGraphics::Draw(Graphics::IDrawSurface& surface)
{
    ICustomNative2DRenderer* const renderer = GetRenderer();
    if (renderer == nullptr)
        return;
    Platform::DcHandle dc{};
    // A failed open returns before the close below, which belongs only to a context that was
    // really opened.
    if (!GUI::OpenSurfaceDeviceContext(surface, dc))
        return;
    const auto scale = surface.GetDeviceScale();
    renderer->Draw(dc, scale.x, scale.y);
    GUI::CloseSurfaceDeviceContext(surface, dc);
}

bool CCustomWidgetGraphics::HitTest(const Core::C2DPoint& point)
{
    ICustomNative2DRenderer* const renderer = GetRenderer();
    // Rounds down instead of towards zero: a point at -0.5 becomes pixel -1, outside the left or
    // top edge, where a plain cast would give 0 and count it as inside.
    return renderer != nullptr &&
           renderer->HitTest(static_cast<int>(std::floor(point.x)),
                             static_cast<int>(std::floor(point.y)));
}

void CCustomWidgetGraphics::SetSize(const Core::C2DSize& size)
{
    // A size of -5 by 20 becomes 0 by 20, and the renderer and the base class both receive this
    // same clamped value.
    const Core::C2DSize clamped{std::max(size.width, 0), std::max(size.height, 0)};
    if (ICustomNative2DRenderer* const renderer = GetRenderer())
    {
        renderer->SetWidth(clamped.width);
        renderer->SetHeight(clamped.height);
    }
    C2DGraphicsBase::SetSize(clamped);
}

bool CCustomWidgetGraphics::IsTransparent()
{
    ICustomNative2DRenderer* const renderer = GetRenderer();
    return renderer == nullptr || renderer->IsTranslucent();
}

// CCustomWidgetMouseHandler

ICustomMouseHandler* CCustomWidgetMouseHandler::GetHandler() const
{
    return widget != nullptr ? widget->GetMouseHandler() : nullptr;
}

// Each event: the custom handler first; when it did not handle it, the widget's own target.
#define MIRREN_CUSTOM_MOUSE_EVENT(Name, EventType)                                                 \
    void CCustomWidgetMouseHandler::Name(const EventType& event)                                   \
    {                                                                                              \
        if (ICustomMouseHandler* const handler = GetHandler(); handler && handler->Name(event))    \
            return;                                                                                \
        CMouseTarget::Name(event);                                                                 \
    }

MIRREN_CUSTOM_MOUSE_EVENT(OnLeftButtonDown, GUI::IMouseEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnLeftButtonUp, GUI::IMouseEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnLeftClick, GUI::IMouseEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnLeftDoubleClick, GUI::IMouseEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnRightButtonDown, GUI::IMouseEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnRightButtonUp, GUI::IMouseEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnRightClick, GUI::IMouseEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnRightDoubleClick, GUI::IMouseEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnMouseEnter, GUI::IMouseEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnMouseMove, GUI::IMouseEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnMouseHover, GUI::IMouseEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnMouseLeave, GUI::IEvent)
MIRREN_CUSTOM_MOUSE_EVENT(OnMouseWheel, GUI::IMouseWheelEvent)

#undef MIRREN_CUSTOM_MOUSE_EVENT

bool CCustomWidgetMouseHandler::OnMouseDrag(const GUI::IMouseEvent& event)
{
    // A drag answers whether it was handled, so it cannot use the void macro above. True from the
    // custom handler ends the event here.
    if (ICustomMouseHandler* const handler = GetHandler(); handler && handler->OnMouseDrag(event))
        return true;
    return CMouseTarget::OnMouseDrag(event);
}

// CCustomWidgetKeyboardHandler

ICustomKeyboardHandler* CCustomWidgetKeyboardHandler::GetHandler() const
{
    return widget != nullptr ? widget->GetKeyboardHandler() : nullptr;
}

void CCustomWidgetKeyboardHandler::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (ICustomKeyboardHandler* const handler = GetHandler(); handler && handler->OnKeyDown(event))
        return;
    CKeyboardTarget::OnKeyDown(event);
}

void CCustomWidgetKeyboardHandler::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (ICustomKeyboardHandler* const handler = GetHandler(); handler && handler->OnKeyUp(event))
        return;
    CKeyboardTarget::OnKeyUp(event);
}

bool CCustomWidgetKeyboardHandler::WantsKey(const GUI::IKeyEvent& event)
{
    // A refusal by the custom handler is final: the base target is asked only when there is no
    // handler, not when the handler answers false.
    if (ICustomKeyboardHandler* const handler = GetHandler())
        return handler->AcceptsKey(event);
    return CKeyboardTarget::WantsKey(event);
}

void CCustomWidgetKeyboardHandler::OnSetFocus(const GUI::IEvent& event)
{
    // Unlike the key events, the handler's answer is dropped on purpose of flow: the base target
    // must see every focus change, so both sides run, custom handler first. OnKillFocus does the
    // same.
    if (ICustomKeyboardHandler* const handler = GetHandler())
        (void)handler->OnFocusGained(event);
    CKeyboardTarget::OnSetFocus(event);
}

void CCustomWidgetKeyboardHandler::OnKillFocus(const GUI::IEvent& event)
{
    if (ICustomKeyboardHandler* const handler = GetHandler())
        (void)handler->OnFocusLost(event);
    CKeyboardTarget::OnKillFocus(event);
}

// CCustomWidgetWrapper

CCustomWidgetWrapper::CCustomWidgetWrapper(ICustomWidget* customWidget)
    : customWidget(customWidget), graphics(customWidget),
      mouseHandler(this->customWidget, CLightWidget::GetMouseTarget()),
      keyboardHandler(this->customWidget, CLightWidget::GetKeyboardTarget())
{
    // Done in the body, once the graphics member that GetGraphics hands out has been constructed.
    ConnectGraphics();
}

CCustomWidgetWrapper::~CCustomWidgetWrapper()
{
    // The drawer's copy of the pointer is cleared before the delete, since nulling customWidget
    // below does not reach it. The input handlers need no such call because they hold a reference
    // to customWidget itself.
    graphics.ForgetWidget();
    delete customWidget;
    customWidget = nullptr;
    DisconnectGraphics();
}

void CCustomWidgetWrapper::Disconnect()
{
    // Only unbinds; the widget stays alive and keeps drawing and taking input until the destructor
    // deletes it.
    if (customWidget != nullptr)
        customWidget->Unbind();
}

void CCustomWidgetWrapper::InvalidateRect(int x, int y, int width, int height)
{
    if (width == 0 || height == 0)
        return;
    Invalidate(Core::C2DRectangle(x, y, width, height));
}

void CCustomWidgetWrapper::UpdatePreferredSize()
{
    ICustomNative2DRenderer* const renderer =
        customWidget != nullptr ? customWidget->GetNativeRenderer() : nullptr;
    if (renderer == nullptr)
        return;
    const Core::C2DSize current = GetSize();
    const int width = renderer->GetWidth();
    const int height = renderer->GetHeight();
    // With a current size of 200 by 30, a renderer reporting -1 by 40 gives 200 by 40. The result
    // passes through the drawer's SetSize, so the renderer is also told the width it left open.
    graphics.SetSize({width < 0 ? current.width : width, height < 0 ? current.height : height});
}

} // namespace Mirren::AppEngine

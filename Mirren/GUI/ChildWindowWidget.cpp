// The child window widget's creation (framework child classes and system controls), its class
// procedure, the stored state it overrides, the life-cycle messages and drawing its graphics.
#include "Mirren/GUI/ChildWindowWidget.h"

#include "Mirren/DataModel/2DGraphics.h"
#include "Mirren/Graphics/AdaptedCairoSurface.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/Offscreen.h"
#include "Mirren/GUI/Cursors.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/ModuleIdentity.h"
#include "Mirren/GUI/SharedCursor.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WidgetAdapter.h"
#include "Mirren/GUI/Window.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowClassManager.h"
#include "Mirren/GUI/WindowClassNames.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Mirren/System/ModuleFileInfo.h"

#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiRegion.h"
#include "Platform/Messages.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace ChildWindowWidgetDetail
{
// Raises a new child window to the top without moving, sizing, redrawing or activating it.
constexpr std::uint32_t kRaiseFlags = Platform::Swp::NoSize | Platform::Swp::NoMove |
                                      Platform::Swp::NoRedraw | Platform::Swp::NoActivate |
                                      Platform::Swp::NoCopyBits | Platform::Swp::NoOwnerZOrder |
                                      Platform::Swp::DeferErase | Platform::Swp::AsyncWindowPos;
// WM_CREATE's answer that makes the creation fail.
constexpr Platform::LResult kCreationRefused = -1;

// Leaves every window that is not a child untouched, so a control created without the child style
// keeps its place in the z-order.
void RaiseChildWindow(Platform::WindowHandle window)
{
    if (IsChildWindow(window))
        Platform::SetWindowPos(window, Platform::kPlaceTop, 0, 0, 0, 0, kRaiseFlags);
}

// The style bits a widget's stored visibility and enabled state add.
std::uint32_t StateStyle(const CWidget& widget)
{
    // These bits go into the creation style, so the window starts out in the stored state. A
    // visible, enabled widget adds only Visible; a hidden, disabled one adds only Disabled.
    std::uint32_t style = 0;
    if (widget.IsVisible())
        style |= Platform::Style::Visible;
    if (!widget.IsEnabled())
        style |= Platform::Style::Disabled;
    return style;
}

// The logical rectangle in the parent window, in the parent window's physical pixels.
Platform::CRect PhysicalPlace(Platform::WindowHandle parent, Core::C2DPoint position,
    Core::C2DSize size)
{
    // The child has no window yet, so the parent's scale is used. At 150 % scale, position (10,
    // 20) and size 100 x 50 become corner (15, 30) and extent 150 x 75, which gives the rectangle
    // (15, 30, 165, 105).
    const Core::C2DPoint corner = LogicalToPhysical(parent, position);
    const Core::C2DSize extent = LogicalToPhysical(parent, size);
    return {corner.x, corner.y, corner.x + extent.width, corner.y + extent.height};
}
} // namespace ChildWindowWidgetDetail

CWidget::CWidget() : nativeMouseTarget(*this), nativeKeyboardTarget(*this)
{
    // This cursor object lives only until the constructor returns.
    const std::unique_ptr<ICursor> arrow(
        CreateSystemCursor(static_cast<int>(ECursorType::kArrow)));
    CWidgetRoot::SetCursor(arrow.get());
}

// Must stay in a source file that includes the full buffer types, because the header only
// forward-declares them. The region is a bare GDI handle that no member destructor would delete.
CWidget::~CWidget()
{
    FreeDirtyRegion();
    dibBuffer.reset();
    compatibleBuffer.reset();
}

// A static function has no widget of its own, so it finds one through WM_CREATE. Messages that
// arrive earlier, such as WM_NCCREATE, get the default processing.
Platform::LResult CWidget::ClassProcedure(Platform::WindowHandle window,
    Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam)
{
    if (message == Platform::Msg::Create && lParam != 0)
    {
        const auto* const record = reinterpret_cast<const Platform::CCreateRecord*>(lParam);
        // The parameter travels as an untyped pointer, so it must have been passed as exactly
        // CWidget*, as CreateChildWindow does. With several base classes, the address of another
        // base could differ.
        auto* const widget = static_cast<CWidget*>(record->lpCreateParams);
        // The widget's own default processing of the creation comes back here once attached.
        if (widget != nullptr && widget->GetNativeHandle() != window)
        {
            // Attaching comes first so that the creation handlers already find the window handle
            // in the widget. This WM_CREATE was dispatched before the attachment, so it is handed
            // to the widget explicitly below.
            widget->AttachWindow(window);
            CWin32NativeEvent event(window, message, wParam, lParam);
            widget->HandleNativeEvent(event);
            ChildWindowWidgetDetail::RaiseChildWindow(window);
            return event.GetResult();
        }
    }
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

// The widget gets its window while CreateWindowEx is still running: ClassProcedure attaches it on
// WM_CREATE, and OnCreate has run before the call returns.
bool CWidget::CreateChildWindow(IWidget* parent, bool clipChildren, bool doubleClicks,
    std::uint32_t classStyle)
{
    if (window != Platform::kNoWindow)
        Destroy();
    // The string must outlive both the registration and the creation, since each takes a pointer
    // into it. Double clicks are a property of the class, not of a window, hence two class names.
    const Core::CCharString className = MakeModuleName(
        doubleClicks ? kDoubleClickChildWindowClassLiteral : kChildWindowClassLiteral);
    Platform::CWindowClass windowClass;
    // Only the first registration under a name counts, so a later caller's different classStyle
    // does not change the class.
    windowClass.style = classStyle | (doubleClicks ? Platform::ClassStyle::DoubleClicks : 0u);
    windowClass.procedure = &CWidget::ClassProcedure;
    windowClass.module = GetGuiModule().GetHandle();
    windowClass.name = className.c_str();
    // Refused once the class exists: one registration serves every caller.
    CWin32WindowClassManager::Get().RegisterWindowClass(windowClass);

    std::uint32_t style = Platform::Style::Child | Platform::Style::ClipSiblings |
                          ChildWindowWidgetDetail::StateStyle(*this);
    if (clipChildren)
        style |= Platform::Style::ClipChildren;
    const Platform::WindowHandle parentWindow =
        parent != nullptr ? parent->GetNativeHandle() : Platform::kNoWindow;
    const Platform::CRect place =
        ChildWindowWidgetDetail::PhysicalPlace(parentWindow, GetPositionInWindow(), size);
    // A child style needs a parent window, so without one the creation fails and the result is
    // false.
    const Platform::WindowHandle created = Platform::CreateWindowEx(0, className.c_str(), "",
        style, place.left, place.top, place.GetWidth(), place.GetHeight(), parentWindow, 0,
        GetGuiModule().GetHandle(), static_cast<CWidget*>(this));
    // The second test makes sure that ClassProcedure attached this very window and that it is
    // still the widget's window after the creation handlers ran.
    if (created == Platform::kNoWindow || window != created)
        return false;
    ReadCreatedGeometry();
    return true;
}

// A system class brings its own window procedure, so the widget can take the window over only
// after CreateWindowEx returns. WM_CREATE has passed by then, and HandleLifeMessage does not get
// it.
bool CWidget::CreateControl(std::uint32_t exStyle, const char* className, const char* text,
    std::uint32_t style, IWidget* parent)
{
    if (window != Platform::kNoWindow)
        Destroy();
    const Platform::WindowHandle parentWindow =
        parent != nullptr ? parent->GetNativeHandle() : Platform::kNoWindow;
    const Platform::CRect place =
        ChildWindowWidgetDetail::PhysicalPlace(parentWindow, GetPositionInWindow(), size);
    // The caller's style must include the child style itself; only the visible and disabled bits
    // are added here.
    const Platform::WindowHandle created = Platform::CreateWindowEx(exStyle, className, text,
        style | ChildWindowWidgetDetail::StateStyle(*this), place.left, place.top,
        place.GetWidth(), place.GetHeight(), parentWindow, 0, nullptr, nullptr);
    if (created == Platform::kNoWindow)
        return false;
    AttachWindow(created);
    ReadCreatedGeometry();
    ChildWindowWidgetDetail::RaiseChildWindow(created);
    return true;
}

void CWidget::ReadCreatedGeometry()
{
    // The window's position counts from the parent window, but the stored one counts from the
    // host, so the host's offset is taken off. A child at (50, 40) under a host at (20, 10) is
    // stored as (30, 30).
    const Core::C2DPoint childPosition = GetChildPosition(window);
    const Core::C2DPoint hostOffset =
        host != nullptr ? host->GetPositionInWindow() : Core::C2DPoint{};
    const Core::C2DPoint actual{childPosition.x - hostOffset.x, childPosition.y - hostOffset.y};
    if (actual != position)
        position = actual;
    const Core::C2DSize actualSize = GetOuterSizeByKind(window, true);
    if (actualSize != size)
        size = actualSize;
}

bool CWidget::CreateInWindow(IWindow* target)
{
    if (target == nullptr)
        return false;
    IWidget* const parent = GetWidgetForWindow(target->GetNativeHandle());
    const bool isCreated = parent != nullptr && CreateInParent(parent);
    target->SetContentWidget(this, false);
    return isCreated;
}

bool CWidget::CreateInHost(IWidgetBase* newHost)
{
    if (newHost == nullptr)
        return false;
    IWidget* const parent = newHost->GetParentWidget();
    if (parent == nullptr)
        return false;
    // Set before the creation, because the position in the window and ReadCreatedGeometry both
    // depend on the host. It stays set when the creation fails.
    host = newHost;
    return CreateInParent(parent);
}

bool CWidget::IsTranslucent() const
{
    if (window == Platform::kNoWindow || !IsChildWindow(window))
        return false;
    Graphics::I2DGraphics* const graphics = GetGraphics();
    // An opacity of 0.5 makes the child translucent even when its graphics are opaque; at 1.0 the
    // graphics alone decide.
    if (graphics != nullptr && opacity >= 1.0F)
        return graphics->IsTransparent();
    return opacity < 1.0F;
}

void CWidget::SetSize(const Core::C2DSize& newSize)
{
    Graphics::I2DGraphics* const graphics = GetGraphics();
    // Without a window no WM_SIZE will come, so the graphics get the size directly. Once there is
    // a window, the WM_SIZE handler passes it on.
    if (window == Platform::kNoWindow && graphics != nullptr)
        graphics->SetSize(newSize);
    CWidgetBase::SetSize(newSize);
}

void CWidget::Redraw(const Core::C2DRectangle& physicalRectangle, bool includeChildren)
{
    CWidgetBase::Redraw(physicalRectangle, includeChildren);
    // The base has already been asked to redraw at this point; only the dirty tracking is skipped
    // for empty rectangles or without a back buffer.
    if (physicalRectangle.width <= 0 || physicalRectangle.height <= 0 || bufferingMode == 0)
        return;
    // CombineRgn needs an existing destination region, so the first rectangle is joined to an
    // empty one.
    if (dirtyRegion == Platform::kNoGdiObject)
        dirtyRegion = Platform::CreateRectRgn(0, 0, 0, 0);
    const Platform::GdiHandle added = Platform::CreateRectRgn(physicalRectangle.x,
        physicalRectangle.y, static_cast<int>(physicalRectangle.GetRight()),
        static_cast<int>(physicalRectangle.GetBottom()));
    // The union keeps separate areas separate: 10 x 10 squares at (0, 0) and (50, 0) do not make
    // the gap between them dirty. The result is held in dirtyRegion, so the added region can be
    // deleted at once.
    Platform::CombineRgn(dirtyRegion, dirtyRegion, added, Platform::RegionOp::Or);
    Platform::DeleteObject(added);
}

void CWidget::SetBufferingMode(int mode)
{
    // Any mode other than 0 is only stored here; existing buffers and the dirty region stay as
    // they are.
    bufferingMode = mode;
    if (mode != 0)
        return;
    dibBuffer.reset();
    compatibleBuffer.reset();
    FreeDirtyRegion();
}

void CWidget::FreeDirtyRegion()
{
    if (dirtyRegion != Platform::kNoGdiObject)
        Platform::DeleteObject(dirtyRegion);
    // Clearing the handle allows repeated calls without deleting the region twice.
    dirtyRegion = Platform::kNoGdiObject;
}

bool CWidget::HitTestPoint(const Core::C2DPoint& point)
{
    if (!IsMouseSensitive())
        return false;
    if (!IsTranslucent())
        return true;
    Graphics::I2DGraphics* const graphics = GetGraphics();
    // During a capture the widget keeps the mouse even over transparent parts, so a drag is not
    // cut short there.
    if (graphics == nullptr || IsMouseCaptured())
        return true;
    return graphics->HitTest(point);
}

bool CWidget::PassOpacityToGraphics()
{
    Graphics::I2DGraphics* const graphics = GetGraphics();
    return graphics != nullptr && graphics->SetOpacity(opacity);
}

Graphics::I2DGraphics* CWidget::GetGraphicsWithOpacity()
{
    Graphics::I2DGraphics* const graphics = GetGraphics();
    // Graphics that refuse the opacity are set back to full, so they do not draw with a value left
    // from an earlier call.
    if (graphics != nullptr && !graphics->SetOpacity(opacity))
        graphics->SetOpacity(1.0);
    return graphics;
}

// The surface's transform is used as it stands; unlike PaintContent, no window scale is applied.
void CWidget::PaintToSurface(Graphics::IDrawSurface& surface)
{
    Graphics::I2DGraphics* const graphics = GetGraphicsWithOpacity();
    if (graphics == nullptr)
        CWidgetBase::PaintToSurface(surface);
    else
        graphics->Draw(surface);
}

void CWidget::PaintContent(Platform::DcHandle dc)
{
    Graphics::I2DGraphics* const graphics = GetGraphicsWithOpacity();
    if (graphics == nullptr)
    {
        CWidgetBase::PaintContent(dc);
        return;
    }
    const std::unique_ptr<Graphics::IAdaptedDrawSurface> surface(
        Graphics::CreateAdaptedDrawSurface(dc));
    if (surface == nullptr)
        return;
    const Core::C2DSize graphicsSize = graphics->GetSize();
    // Only a size of 0 x 0 skips the drawing; 0 x 50 still goes through.
    if (graphicsSize.width != 0 || graphicsSize.height != 0)
    {
        // Graphics are sized in logical units; the window shows them at its own scale.
        surface->GetTransform().Scale(
            GetMeasuredScaleFactor(window, graphicsSize.width, true),
            GetMeasuredScaleFactor(window, graphicsSize.height, false));
        graphics->Draw(*surface);
    }
    // The device context belongs to the caller, so the surface lets go of it before being
    // destroyed, even when nothing was drawn.
    surface->DetachNativeSurface();
}

void CWidget::HandleMessage(INativeEvent& event)
{
    // The order matters: the first handler to return true ends the processing, and the later ones
    // never see the message.
    if (HandleLifeMessage(event) || HandleMouseMessage(event) || HandleKeyMessage(event))
        return;
    // The handlers call out to event targets, which may have destroyed the window in the meantime.
    if (window != Platform::kNoWindow)
        CWidgetBase::HandleMessage(event);
}

bool CWidget::HandleLifeMessage(INativeEvent& event)
{
    Graphics::I2DGraphics* const graphics = GetGraphics();
    switch (event.GetMessageId())
    {
    case Platform::Msg::Create:
    {
        const CWin32OpenEvent openEvent(event);
        if (graphics != nullptr)
            graphics->SetScaleFactor(GetScaleFactor());
        if (!GetWidgetEventsTarget().OnCreate(openEvent))
        {
            // The result goes back through ClassProcedure to the window system, which then
            // destroys the window and makes CreateWindowEx return null.
            event.SetResult(ChildWindowWidgetDetail::kCreationRefused);
            return true;
        }
        // Drops whatever Redraw collected before the window was ready.
        FreeDirtyRegion();
        event.SetResult(0);
        return true;
    }
    case Platform::Msg::Destroy:
        GetWidgetEventsTarget().OnDestroy(Private::CEvent(event));
        // Freed after OnDestroy, because a Redraw made there could build a new region.
        FreeDirtyRegion();
        return true;
    case Platform::Msg::Move:
        GetWidgetEventsTarget().OnMove(CWin32PositionEvent(event));
        InvalidateAfterGeometryChange(true);
        return true;
    case Platform::Msg::Size:
    {
        const CWin32SizeEvent sizeEvent(event);
        if (graphics != nullptr)
            graphics->SetSize(size);
        // A new size makes the whole client area dirty, so the old region is replaced, not
        // extended. This happens before OnSize, so redraws requested there are added to the new
        // region.
        if (bufferingMode != 0)
        {
            Platform::CRect client;
            Platform::GetClientRect(window, client);
            FreeDirtyRegion();
            dirtyRegion =
                Platform::CreateRectRgn(client.left, client.top, client.right, client.bottom);
        }
        GetWidgetEventsTarget().OnSize(sizeEvent);
        InvalidateAfterGeometryChange(false);
        return true;
    }
    case Platform::Msg::Enable:
        GetWidgetEventsTarget().OnEnable(CWin32EnableEvent(event));
        return true;
    case Platform::Msg::Paint:
        // Without graphics, only a translucent child needs the widget's own painting, since what
        // lies behind it must be drawn too. Other windows paint themselves.
        if (graphics == nullptr && !(IsTranslucent() && IsChildWindow(window)))
            return false;
        Paint();
        return true;
    case Platform::Msg::EraseBackground:
        if (graphics == nullptr)
            return false;
        EraseBackground(event);
        return true;
    case Platform::Msg::DpiChangedAfterParent:
        if (graphics != nullptr)
            graphics->SetScaleFactor(GetScaleFactor());
        // False lets the base process the scale change as well.
        return false;
    case Platform::Msg::PrintClient:
        if (graphics == nullptr)
            return false;
        PrintClient(event);
        return true;
    // Ends here, so neither the mouse handler nor the base gets this message.
    case Platform::Msg::CaptureChanged:
        return true;
    default:
        return false;
    }
}

void CWidget::InvalidateAfterGeometryChange(bool isMove)
{
    if (!IsChildWindow(window))
        return;
    const bool isShown = Platform::IsWindowVisible(window);
    // A hidden window has left nothing on the screen to repair, so a move only records the new
    // place. A hidden resize still invalidates the widget but not the parent.
    if (isMove && !isShown)
    {
        lastRectangle = {GetPositionInWindow(), size};
        return;
    }
    if (isMove)
        Redraw({Core::C2DPoint{}, LogicalToPhysical(window, size)}, true);
    else
        InvalidateAll();
    auto* const parent =
        dynamic_cast<IWidget*>(GetWidgetFromHandle(Platform::GetParent(window)));
    if (isShown && parent != nullptr)
    {
        const Platform::WindowHandle parentWindow = parent->GetNativeHandle();
        // lastRectangle still holds the old place here. When a 100 x 50 child moves from (10, 10)
        // to (200, 10), the parent repaints the 100 x 50 area at (10, 10), scaled to its pixels.
        const Core::C2DPoint corner = LogicalToPhysical(parentWindow,
            Core::C2DPoint{lastRectangle.x, lastRectangle.y});
        const Core::C2DSize extent = LogicalToPhysical(parentWindow,
            Core::C2DSize{lastRectangle.width, lastRectangle.height});
        parent->Redraw({corner, extent}, true);
    }
    // Must come last, since the parent's redraw above needs the previous rectangle.
    lastRectangle = {GetPositionInWindow(), size};
}

} // namespace Mirren::GUI

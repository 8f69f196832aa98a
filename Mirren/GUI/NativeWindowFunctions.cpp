// Z-order, destruction, module-unique names, the two message boxes, the DPI scope's end, and the
// functions that reach a native window through its framework object when it has one.
#include "Mirren/GUI/NativeWindowFunctions.h"

#include "Mirren/GUI/ModuleIdentity.h"
#include "Mirren/GUI/Widget.h"
#include "Mirren/GUI/Window.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/GUI/WindowProperties.h"

#include "Platform/Cursor.h"
#include "Platform/Focus.h"
#include "Platform/MessageBox.h"
#include "Platform/Metrics.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace NativeWindowFunctionsDetail
{
// Acts on native window handles, either directly or through the framework object registered behind
// them. Functions that meet such an object let it act or answer, and turn to the plain window call
// when the lookup finds nothing. The z-order functions all go through PlaceAfter and differ only
// in the handle they insert behind. The overloads for IWidget and IWindow take the object's native
// handle and hand it to the same helpers. No state is kept between calls, so each result reflects
// the window at that moment.
constexpr std::uint32_t kZOrderFlags = Platform::Swp::NoSize | Platform::Swp::NoMove |
                                       Platform::Swp::NoActivate |
                                       Platform::Swp::NoOwnerZOrder;

// The four zeros are a position and size that NoMove and NoSize make the window system ignore.
// NoActivate leaves the activation where it is, and NoOwnerZOrder keeps the owner window's place
// in the stack.
bool PlaceAfter(Platform::WindowHandle window, Platform::WindowHandle insertAfter)
{
    return Platform::SetWindowPos(window, insertAfter, 0, 0, 0, 0, kZOrderFlags);
}

// Widgets are the only objects registered behind a handle as widgets, so the cast finds one.
IWidget* FindWidget(Platform::WindowHandle window)
{
    // The cast of a null pointer is null, so an unregistered handle and an object that is no
    // IWidget give the same answer.
    return dynamic_cast<IWidget*>(GetWidgetFromHandle(window));
}

// Over the owner's frame, or the screen without an owner, for the size; kept on the virtual screen
// with the size the window has now.
void CentreOnce(IWindow& window, Core::C2DSize size)
{
    const Platform::WindowHandle owner = window.GetOwnerWindowHandle();
    Core::C2DPoint position;
    if (owner != Platform::kNoWindow)
    {
        // An owner at (100, 100) of 800 x 600 and a window of 400 x 300 give (100 + 200, 100 +
        // 150) = (300, 250).
        const Core::C2DPoint ownerOrigin = GetFrameOrigin(owner);
        const Core::C2DSize ownerSize = GetOuterSize(owner);
        // Integer halving truncates toward zero, also for a window larger than its owner.
        position = {ownerOrigin.x + (ownerSize.width - size.width) / 2,
            ownerOrigin.y + (ownerSize.height - size.height) / 2};
    }
    else
    {
        // These metrics describe the primary monitor, whose origin is (0, 0), so no origin is
        // added: 1920 wide with a window of 800 gives x = 560.
        position = {(GetSystemMetric(Platform::Sm::CxScreen) - size.width) / 2,
            (GetSystemMetric(Platform::Sm::CyScreen) - size.height) / 2};
    }
    window.SetPosition(KeepOnVirtualScreen(Core::C2DRectangle{position, window.GetSize()}));
}
} // namespace NativeWindowFunctionsDetail

// The window system can only insert behind a given window, so going above other means going behind
// the window that now precedes it.
bool SetWindowAbove(Platform::WindowHandle window, Platform::WindowHandle other)
{
    // With nothing above other this is null, the top of the z-order.
    return NativeWindowFunctionsDetail::PlaceAfter(window,
        Platform::GetWindow(other, Platform::Gw::HwndPrev));
}

bool SetWindowBelow(Platform::WindowHandle window, Platform::WindowHandle other)
{
    // Inserting behind other is already the place directly below it, so no neighbour has to be
    // looked up.
    return NativeWindowFunctionsDetail::PlaceAfter(window, other);
}

bool SetWindowToBottom(Platform::WindowHandle window)
{
    return NativeWindowFunctionsDetail::PlaceAfter(window, Platform::kPlaceBottom);
}

bool SetWindowToTop(Platform::WindowHandle window)
{
    return NativeWindowFunctionsDetail::PlaceAfter(window, Platform::kPlaceTop);
}

bool SetWindowTopMost(Platform::WindowHandle window)
{
    // Unlike kPlaceTop, which moves the window once, this also gives it the lasting topmost state
    // that keeps it above ordinary windows.
    return NativeWindowFunctionsDetail::PlaceAfter(window, Platform::kPlaceTopMost);
}

bool BringWindowForward(Platform::WindowHandle window)
{
    // The null test comes first, so the system call never sees a null handle. The system may
    // refuse the foreground change, and that refusal is the result.
    return window != Platform::kNoWindow && Platform::SetForegroundWindow(window);
}

void DestroyNativeWindow(Platform::WindowHandle window)
{
    // The window system destroys a window only on the thread that created it, so call this there.
    if (window != Platform::kNoWindow)
        Platform::DestroyWindow(window);
}

Core::CCharString MakeModuleUniqueName(const char* name)
{
    // The separator is part of the text handed to MakeModuleName: "Panel" goes in as "::Panel",
    // and a null name as "::" alone.
    Core::CCharString literal("::");
    literal.Append(name != nullptr ? name : "");
    return MakeModuleName(literal.c_str());
}

int ShowErrorBox(Platform::WindowHandle owner, const char* text, const char* caption)
{
    // With an icon flag and no button flag the box has the single OK button.
    return Platform::MessageBox(owner, text, caption, Platform::Mb::IconError);
}

int ShowInformationBox(Platform::WindowHandle owner, const char* text, const char* caption)
{
    return Platform::MessageBox(owner, text, caption, Platform::Mb::IconInformation);
}

CThreadDpiScope::~CThreadDpiScope()
{
    // The context belongs to the calling thread, so the scope has to end on the thread where the
    // switch was made.
    if (previous != 0)
        SetThreadDpiContext(previous);
}

bool IsShown(Platform::WindowHandle window)
{
    // A registered widget's answer is final, even when it is false; the window system is asked
    // only when there is no widget.
    if (const IWidgetBase* const widget = GetWidgetFromHandle(window))
        return widget->IsShown();
    return IsNativeWindowVisible(window);
}

bool IsOpaque(Platform::WindowHandle window)
{
    // This looks for a window object, not a widget as IsShown does. A handle without one is judged
    // by its own native style.
    if (const IWindow* const windowObject = GetWindowFromHandle(window))
        return !windowObject->IsTranslucent();
    return !IsTranslucent(window);
}

void SetFocusTo(Platform::WindowHandle window)
{
    if (IWidgetBase* const widget = GetWidgetFromHandle(window))
        widget->SetFocus(true);
    else
        SetNativeFocus(window);
}

void Reparent(Platform::WindowHandle child, Platform::WindowHandle parent)
{
    IWidget* const childWidget = NativeWindowFunctionsDetail::FindWidget(child);
    IWidget* const parentWidget = NativeWindowFunctionsDetail::FindWidget(parent);
    // SetParent takes a widget, so the framework route needs one on both sides. A single foreign
    // window in the pair sends both down the native route.
    if (childWidget != nullptr && parentWidget != nullptr)
        childWidget->SetParent(*parentWidget);
    else
        ReparentChild(child, parent);
}

void SetOpacityOf(Platform::WindowHandle window, float opacity)
{
    // Going through the object keeps the value that its GetOpacity reports in step and lets its
    // opacity event fire.
    if (IWindow* const windowObject = GetWindowFromHandle(window))
        windowObject->SetOpacity(opacity);
    else
        SetOpacity(window, opacity);
}

double GetScaleFactor(Platform::WindowHandle window)
{
    // The factor is relative to 96 DPI, so 144 DPI gives 1.5, and the 1.0 for null leaves
    // multiplied values unchanged.
    return window == Platform::kNoWindow ? 1.0 : GetWindowScaleFactor(window);
}

Core::C2DSize GetWindowSize(Platform::WindowHandle window)
{
    if (const IWidgetBase* const widget = GetWidgetFromHandle(window))
        return widget->GetSize();
    // The flag selects logical units; GetWindowSizePhysical passes false for pixels.
    return GetOuterSizeByKind(window, true);
}

Core::C2DSize GetWindowSizePhysical(Platform::WindowHandle window)
{
    // No widget is asked here, because a widget's GetSize is in logical units.
    return GetOuterSizeByKind(window, false);
}

Core::C2DPoint GetFramePosition(Platform::WindowHandle window)
{
    return GetFrameOrigin(window);
}

Core::C2DPoint GetCursorPosition()
{
    Core::C2DPoint point;
    // This calls the overload that fills a point and reports success, not this function again.
    if (!GetCursorPosition(point))
        return {};
    return point;
}

Platform::CursorHandle GetCurrentCursor()
{
    return Platform::GetCursor();
}

bool IsFrameworkWidget(Platform::WindowHandle window)
{
    return GetWidgetFromHandle(window) != nullptr;
}

void CenterWindow(IWindow& window)
{
    // Read before the move, so that the comparison below can tell whether the move changed it.
    const Core::C2DSize size = window.GetSize();
    NativeWindowFunctionsDetail::CentreOnce(window, size);
    // A move onto a monitor of another DPI can change the logical size; the first place was
    // computed for the old one.
    const Core::C2DSize movedSize = window.GetSize();
    // One repeat at most: a window whose size changes with every move cannot keep this going
    // forever.
    if (movedSize != size)
        NativeWindowFunctionsDetail::CentreOnce(window, movedSize);
}

Platform::WindowHandle GetTopLevelWindow(const IWidget& widget)
{
    return GetTopLevelAncestor(widget.GetNativeHandle());
}

Platform::WindowHandle GetTopLevelWindow(const IWindow& window)
{
    return GetTopLevelAncestor(window.GetNativeHandle());
}

bool IsInActiveWindow(const IWidget& widget)
{
    const Platform::WindowHandle topLevel = GetTopLevelWindow(widget);
    // Both handles can be null, when the widget has no native window and the thread has no active
    // one. Without the first test that would count as a match.
    return topLevel != Platform::kNoWindow && topLevel == Platform::GetActiveWindow();
}

bool IsInActiveWindow(const IWindow& window)
{
    const Platform::WindowHandle topLevel = GetTopLevelWindow(window);
    // The null test guards against the same false match as in the widget overload.
    return topLevel != Platform::kNoWindow && topLevel == Platform::GetActiveWindow();
}

bool ScreenToClientOf(const IWidget& widget, Core::C2DPoint& point)
{
    return ScreenToClientPoint(widget.GetNativeHandle(), point);
}

bool ScreenToClientOf(const IWindow& window, Core::C2DPoint& point)
{
    return ScreenToClientPoint(window.GetNativeHandle(), point);
}

bool ClientToScreenOf(const IWidget& widget, Core::C2DPoint& point)
{
    return ClientToScreenPoint(widget.GetNativeHandle(), point);
}

bool ClientToScreenOf(const IWindow& window, Core::C2DPoint& point)
{
    return ClientToScreenPoint(window.GetNativeHandle(), point);
}

} // namespace Mirren::GUI

// The stored state of a top-level window and the object operations over its native window.
#include "Mirren/GUI/WindowRoot.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowGeometry.h"

#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <cmath>

namespace Mirren::GUI
{

// Holds a top-level window's state and mirrors it to the native window while a handle is set.
// Without a handle, the size and position setters only store and the getters return what was
// stored; with one, GetSize, GetPosition and GetTitle read the native window and refresh the
// stored copy. Visibility, enabled state and opacity are instead compared with the stored value,
// stored, applied and then announced through their event providers.
CWindowRoot::CWindowRoot() : fitToContentCommand(this, &CWindowRoot::FitToContent) {}

CWindowRoot::~CWindowRoot()
{
    // Cleared before the notification, so deleted-event listeners already find the manager
    // emptied. The members are still alive at that point, but the derived parts of the object are
    // gone.
    defaultButtons.Clear();
    deletedEvents.Notify();
    window = Platform::kNoWindow;
}

void CWindowRoot::SetTopMost()
{
    if (window != Platform::kNoWindow)
        SetWindowTopMost(window);
}

void CWindowRoot::BringToFront()
{
    if (window != Platform::kNoWindow)
        SetWindowToTop(window);
}

void CWindowRoot::SetTitle(const char* newTitle)
{
    title = Core::CCharString(newTitle != nullptr ? newTitle : "");
    SetWindowTextUtf8(window, title.c_str());
}

Core::CCharString CWindowRoot::GetTitle()
{
    if (window != Platform::kNoWindow)
        title = GetWindowTextUtf8(window);
    return title;
}

Platform::WindowHandle CWindowRoot::GetOwnerWindowHandle() const
{
    if (window == Platform::kNoWindow)
        return Platform::kNoWindow;
    return Platform::GetWindow(window, Platform::Gw::Owner);
}

void CWindowRoot::SetVisible(bool isVisible)
{
    // Compared with the requested state kept in visible, not with what the native window shows;
    // IsShown asks for the latter.
    if (isVisible == visible)
        return;
    visible = isVisible;
    if (window != Platform::kNoWindow)
        ShowNativeWindow(window, isVisible);
    // Notified last, so listeners find both the flag and the native window changed. SetEnabled and
    // SetOpacity keep the same order.
    visibilityEvents.Notify();
}

void CWindowRoot::SetEnabled(bool isEnabled)
{
    if (isEnabled == enabled)
        return;
    enabled = isEnabled;
    if (window != Platform::kNoWindow)
        EnableNativeWindow(window, isEnabled);
    enabledEvents.Notify();
}

bool CWindowRoot::IsShown() const
{
    return window != Platform::kNoWindow && IsNativeWindowVisible(window);
}

void CWindowRoot::SetPosition(const Core::C2DPoint& newPosition)
{
    if (window == Platform::kNoWindow)
    {
        position = newPosition;
        return;
    }
    // Has to come before the assignment below: GetPosition overwrites position with the native
    // origin and would undo it.
    const Core::C2DPoint current = GetPosition();
    position = newPosition;
    if (newPosition != current)
        SetFramePosition(window, newPosition);
}

void CWindowRoot::MoveBy(const Core::C2DPoint& offset)
{
    if (window == Platform::kNoWindow)
    {
        position = {position.x + offset.x, position.y + offset.y};
        return;
    }
    // The stored position is not touched here; the next GetPosition reads it from the moved
    // window.
    if (offset != Core::C2DPoint{0, 0})
        MoveTopLevelBy(window, offset);
}

Core::C2DPoint CWindowRoot::GetPosition() const
{
    if (window != Platform::kNoWindow)
        position = GetFrameOrigin(window);
    return position;
}

bool CWindowRoot::IsTranslucent() const
{
    // The qualifier is needed because the member of the same name hides the free function.
    return window != Platform::kNoWindow && GUI::IsTranslucent(window);
}

void CWindowRoot::SetFocus(bool hasFocus)
{
    if (window == Platform::kNoWindow)
        return;
    // Focus is given up only when this window holds it, so that SetFocus(false) cannot take it
    // from another window.
    if (hasFocus)
        SetNativeFocus(window);
    else if (GUI::HasFocus(window))
        SetNativeFocus(Platform::kNoWindow);
}

bool CWindowRoot::HasFocus() const
{
    return GUI::HasFocus(window);
}

void CWindowRoot::SetOpacity(float newOpacity)
{
    // A NaN has no place in 0 to 1 and would pass the clamp: the opacity stays as it was.
    if (std::isnan(newOpacity))
        return;
    const float clamped = newOpacity < 0.0F ? 0.0F : (newOpacity > 1.0F ? 1.0F : newOpacity);
    // Tested after clamping, so a request for 1.7 on a fully opaque window becomes 1.0 and raises
    // no event.
    if (clamped == opacity)
        return;
    opacity = clamped;
    if (window != Platform::kNoWindow)
        GUI::SetOpacity(window, clamped);
    opacityEvents.Notify();
}

Core::C2DSize CWindowRoot::GetSize() const
{
    if (window != Platform::kNoWindow)
        size = GetOuterSize(window);
    return size;
}

void CWindowRoot::SetSize(const Core::C2DSize& newSize)
{
    if (window == Platform::kNoWindow)
    {
        size = newSize;
        return;
    }
    // As in SetPosition, the query refreshes size and must run before the new value is stored.
    const Core::C2DSize current = GetSize();
    size = newSize;
    if (newSize != current)
        SetOuterSize(window, newSize);
}

Core::C2DSize CWindowRoot::GetClientSize() const
{
    if (window == Platform::kNoWindow)
        return {0, 0};
    return GUI::GetClientSize(window);
}

Core::C2DRectangle CWindowRoot::GetClientArea() const
{
    if (window == Platform::kNoWindow)
        return {};
    return GUI::GetClientArea(window);
}

double CWindowRoot::GetScaleFactor() const
{
    if (window == Platform::kNoWindow)
        return 1.0;
    return GetWindowScaleFactor(window);
}

void CWindowRoot::SendNativeEvent(INativeEvent& event)
{
    // SendMessage returns once the window's procedure has answered, so the result is in the event
    // when this call ends. Without a window the event keeps the result it had.
    if (window != Platform::kNoWindow)
        event.SetResult(Platform::SendMessage(window, event.GetMessageId(), event.GetWParam(),
            event.GetLParam()));
}

void CWindowRoot::Destroy()
{
    if (window != Platform::kNoWindow)
        Platform::DestroyWindow(window);
}

void CWindowRoot::FitToContent()
{
    // Content may be absent, hence the null test. The widget's size is passed on as a logical
    // client size, and SetClientSize adds the frame around it.
    IWidget* const widget = content.GetObject();
    if (widget != nullptr && window != Platform::kNoWindow)
        SetClientSize(window, widget->GetSize());
}

} // namespace Mirren::GUI

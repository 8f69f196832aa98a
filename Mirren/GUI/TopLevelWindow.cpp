// The creatable top-level window: native creation, the class procedure and the per-message
// dispatch to the widget-events and keyboard targets.
#include "Mirren/GUI/TopLevelWindow.h"

#include "Mirren/GUI/DefaultButtonManager.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/ModuleIdentity.h"
#include "Mirren/GUI/Win32Events.h"
#include "Mirren/GUI/WidgetEventsTarget.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/GUI/WindowClassManager.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Mirren/System/ModuleFileInfo.h"

#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Messages.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{

namespace TopLevelWindowDetail
{
// WM_CREATE's answer that makes the creation fail.
constexpr Platform::LResult kTopLevelCreationRefused = -1;
// WM_HOTKEY, which the window system never sends on its own: a host may.
constexpr Platform::MessageId kTopLevelHotKeyMessage = 0x0312;
} // namespace TopLevelWindowDetail

// Both default targets are members bound to this window; GetWidgetEventsTarget and
// GetKeyboardTarget return them unless a derived class overrides those getters.
CWindow::CWindow() : eventsHandler(*this), keyboardTarget(*this) {}

// The host itself is not the owner: its parent widget leads to the owner window. A null host, or
// one without a parent widget, fails here, whereas the two functions below take null as a request
// for a window without an owner.
bool CWindow::CreateInHost(IWidgetBase* host)
{
    if (host == nullptr)
        return false;
    IWidget* const parent = host->GetParentWidget();
    if (parent == nullptr)
        return false;
    return CreateInParent(parent);
}

bool CWindow::CreateInWindow(IWindow* ownerWindow)
{
    return Create(ownerWindow != nullptr ? ownerWindow->GetNativeHandle() : Platform::kNoWindow);
}

bool CWindow::CreateInParent(IWidget* parent)
{
    return Create(parent != nullptr ? parent->GetOwnerWindowHandle() : Platform::kNoWindow);
}

bool CWindow::CreateNativeWindow(Platform::WindowHandle owner, const CTopLevelWindowKind& kind)
{
    closedByUser = false;
    // An object holds one native window at a time, so a second creation first destroys the old
    // one. This comes before the owner checks, so a refused owner still costs the object its
    // former window.
    if (window != Platform::kNoWindow)
        Destroy();
    if (owner != Platform::kNoWindow && IsNullWindow(owner))
        return false;
    if (owner != Platform::kNoWindow && IsMessageWindow(owner))
        owner = Platform::kNoWindow;
    const Core::CCharString className = MakeModuleName(kind.classLiteral);
    Platform::CWindowClass windowClass;
    windowClass.style = kind.classStyle;
    windowClass.procedure = &CWindow::ClassProcedure;
    windowClass.module = GetGuiModule().GetHandle();
    windowClass.background =
        static_cast<std::uintptr_t>(Platform::GetSysColorBrush(kind.backgroundColour));
    windowClass.name = className.c_str();
    // Refused once the class exists: one registration serves every window of the kind.
    CWin32WindowClassManager::Get().RegisterWindowClass(windowClass);
    std::uint32_t style = kind.style;
    if (!enabled)
        style |= Platform::Style::Disabled;
    // The origin 0, 0 and the empty title are placeholders: ClassProcedure applies the stored ones
    // during WM_CREATE, before this call returns. The cast matters because the pointer travels as
    // void* and is cast back to exactly CWindow*; with virtual bases another type could mean
    // another address.
    const Platform::WindowHandle created = Platform::CreateWindowEx(kind.exStyle,
        className.c_str(), "", style, 0, 0, size.width, size.height, owner, 0,
        GetGuiModule().GetHandle(), static_cast<CWindow*>(this));
    // ClassProcedure has attached the object inside CreateWindowEx, so window should already hold
    // the new handle; a mismatch means the object was never attached or has let go of it since.
    return created != Platform::kNoWindow && created == window;
}

Platform::LResult CWindow::ClassProcedure(Platform::WindowHandle window,
    Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam)
{
    // Non-client scaling has to be switched on while WM_NCCREATE is handled. The message still
    // goes on to DefWindowProc, whose nonzero answer lets the creation continue.
    if (message == Platform::Msg::NcCreate && IsDpiAware())
        EnableNonClientScaling(window);
    if (message == Platform::Msg::Create && lParam != 0)
    {
        const auto* const record = reinterpret_cast<const Platform::CCreateRecord*>(lParam);
        auto* const object = static_cast<CWindow*>(record->lpCreateParams);
        // A window made without a CWindow behind it, or one already attached, takes the default
        // path.
        if (object != nullptr && object->GetNativeHandle() != window)
        {
            SetFramePosition(window, object->position);
            // The stored size is logical: sized again once the window stands where its DPI is
            // known, so that it is not too small above 96 DPI.
            SetOuterSize(window, object->size);
            SetWindowTextUtf8(window, object->title.c_str());
            GUI::SetOpacity(window, object->opacity);
            // Attached only after the setters above: move and size messages they cause still end
            // in DefWindowProc, so the targets hear of none before OnCreate.
            object->AttachWindow(window);
            CWin32NativeEvent event(window, message, wParam, lParam);
            object->ProcessMessage(event);
            // HandleMessage sets this result when OnCreate refuses. Returning -1 makes
            // CreateWindowEx destroy the window and give null, so CreateNativeWindow answers
            // false; the doomed window must not be shown first.
            const bool isRefused =
                event.GetResult() == TopLevelWindowDetail::kTopLevelCreationRefused;
            if (object->visible && !isRefused)
                ShowNativeWindow(window, true);
            return event.GetResult();
        }
    }
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

void CWindow::HandleMessage(INativeEvent& event)
{
    switch (event.GetMessageId())
    {
    case Platform::Msg::Create:
        if (!GetWidgetEventsTarget().OnCreate(CWin32OpenEvent(event)))
        {
            event.SetResult(TopLevelWindowDetail::kTopLevelCreationRefused);
            return;
        }
        event.SetResult(0);
        // The native button of the default may have come with the window: it gets its look.
        defaultButtons.SetDefaultButton(defaultButtons.GetDefaultButton());
        return;
    case Platform::Msg::Destroy:
        GetWidgetEventsTarget().OnDestroy(Private::CEvent(event));
        return;
    case Platform::Msg::Move:
        static_cast<void>(GetPosition());
        GetWidgetEventsTarget().OnMove(CWin32PositionEvent(event));
        return;
    case Platform::Msg::Size:
        static_cast<void>(GetSize());
        GetWidgetEventsTarget().OnSize(CWin32SizeEvent(event));
        return;
    case Platform::Msg::Enable:
        GetWidgetEventsTarget().OnEnable(CWin32EnableEvent(event));
        return;
    case Platform::Msg::SetFocus:
        GetKeyboardTarget().OnSetFocus(Private::CEvent(event));
        return;
    case Platform::Msg::KillFocus:
        GetKeyboardTarget().OnKillFocus(Private::CEvent(event));
        return;
    // A substituted target claims all keys, so that a dialog-style message loop does not consume
    // Tab, Enter or the arrows before the target sees them. The built-in target leaves the answer
    // to the base.
    case Platform::Msg::GetDlgCode:
        if (&GetKeyboardTarget() == &keyboardTarget)
            CWindowBase::HandleMessage(event);
        else
            event.SetResult(Platform::Dlgc::WantAllKeys);
        return;
    // Characters share the key-down path, but HandleKeyDown posts only KeyDown to an owner: a
    // character that neither Tab handling nor the target takes gets the base processing even in an
    // owned window.
    case Platform::Msg::KeyDown:
    case Platform::Msg::Char:
        HandleKeyDown(event);
        return;
    case Platform::Msg::KeyUp:
        HandleKeyUp(event);
        return;
    case TopLevelWindowDetail::kTopLevelHotKeyMessage:
        GetKeyboardTarget().OnHotKey(CWin32HotKeyEvent(event));
        return;
    default:
        CWindowBase::HandleMessage(event);
        return;
    }
}

} // namespace Mirren::GUI

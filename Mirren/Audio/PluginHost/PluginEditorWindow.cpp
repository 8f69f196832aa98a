/*
 * Hosts one plug-in editor at a time in a native frame window. Attaching stores the editor and
 * creates the window; the create event then opens the editor in it, fits the client area and
 * starts the idle timer, and the destroy event closes the editor and stops the timer. The editor
 * pointer outlives the native window: it stays set after the window is destroyed, until the next
 * detach. Size events, moves and DPI changes lead to one sizing step, limited to the screen's work
 * area. Keys go to the owner as native events or, without an owner, to the frame window's own
 * target.
 */
#include "Mirren/Audio/PluginHost/PluginEditorWindow.h"

#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/ObjectInfo.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/Object.h"
#include "Mirren/GUI/SystemObject.h"
#include "Mirren/GUI/TopLevelWindowKinds.h"
#include "Mirren/GUI/WindowGeometry.h"
#include "Mirren/System/TimerProvider.h"

#include "Platform/Display.h"
#include "Platform/Dpi.h"
#include "Platform/Focus.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Mirren::Audio::PluginHost
{

namespace
{

// 50 ms gives the editor about 20 idle calls a second.
constexpr int kIdlePeriodMs = 50;

// The client rectangle's size in the window's own pixels.
Core::C2DSize GetPhysicalClientSize(Platform::WindowHandle window)
{
    Platform::CRect client;
    if (!Platform::GetClientRect(window, client))
        return {};
    return {client.GetWidth(), client.GetHeight()};
}

// The editor's size kept within the work area of the window's screen, the window's frame and
// what the desktop adds around it (a window manager's title bar) included: an editor larger than
// the screen (a generic editor of hundreds of parameters) is cut at the window's edge instead of
// running off the screen, where no one reaches it.
Core::C2DSize FitWithinWorkArea(Platform::WindowHandle window, Core::C2DSize size)
{
    const Platform::MonitorHandle monitor =
        Platform::MonitorFromWindow(window, Platform::MonitorDefault::ToNearest);
    Platform::CMonitorInfo info;
    if (monitor == Platform::kNoMonitor || !Platform::GetMonitorInfo(monitor, info) ||
        info.work.GetWidth() <= 0 || info.work.GetHeight() <= 0 || !Platform::IsWindow(window))
        return size;
    // With a work area 1040 high and a surround of 30 above and 1 below, an editor 1200 high is
    // cut to 1009. The lower bound of 1 keeps the size positive when the surround is larger than
    // the work area.
    const Platform::CRect frame = Platform::GetSurroundOnDesktop(window);
    return {std::min(size.width, std::max(1, info.work.GetWidth() - frame.left - frame.right)),
            std::min(size.height, std::max(1, info.work.GetHeight() - frame.top - frame.bottom))};
}

} // namespace

// The base class's targets are named explicitly because this class's overrides return windowEvents
// and keyEvents themselves; an unqualified call would make each forward to itself.
CPluginEditorWindow::CPluginEditorWindow(GUI::IObject* owner)
    : sizeListener(this, &CPluginEditorWindow::OnEditorSizeChanged),
      windowEvents(*this, CFrameWindow::GetWidgetEventsTarget()),
      keyEvents(owner, CFrameWindow::GetKeyboardTarget())
{
}

CPluginEditorWindow::~CPluginEditorWindow()
{
    // Runs in the body, while the listener and both event targets still exist: destroying the
    // native window calls back into windowEvents.
    DetachEditor();
    windowEvents.StopIdleTimer();
}

bool CPluginEditorWindow::Create(Platform::WindowHandle owner)
{
    return CreateNativeWindow(owner, GUI::GetGenericWindowKind(kCreateOptions));
}

void CPluginEditorWindow::DetachEditor()
{
    if (editor == nullptr)
        return;
    // The listener goes first, so that a size change told during closing no longer reaches this
    // window. The editor must therefore stay alive until it is detached, even when its window is
    // already gone.
    editor->GetSizeEvents().RemoveListener(sizeListener);
    if (IsCreated())
        Destroy(); // the destroy event closes the editor
    // Still set only if no destroy event has closed the editor; the flag is what keeps Close from
    // being called twice.
    if (isEditorOpen)
        editor->Close();
    isEditorOpen = false;
    editor = nullptr;
}

bool CPluginEditorWindow::AttachEditor(Plugin::IPluginEditor* newEditor,
                                       const DataModel::IConstObjectInfo* info,
                                       Platform::WindowHandle ownerHandle, bool isDpiUnaware)
{
    DetachEditor();
    editor = newEditor;
    if (editor == nullptr)
        return false;
    // A native window takes its DPI awareness from the thread that creates it, so the context is
    // switched before Create and restored afterwards. The editor opens inside Create and thus
    // under the same context.
    const Platform::DpiAwarenessContext previousContext =
        isDpiUnaware ? Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::Unaware) : 0;
    const bool wasVisible = IsVisible();
    SetVisible(false);
    editor->GetSizeEvents().AddListener(sizeListener);
    // Shown as the title while Create runs, which includes the editor's Open; the real title
    // follows once that returns.
    SetTitle("Loading...");
    const bool isCreated = Create(ownerHandle);
    pluginName = info != nullptr ? info->GetName() : "Plug-In";
    ApplyTitle();
    SetVisible(wasVisible);
    if (isDpiUnaware)
        Platform::SetThreadDpiAwarenessContext(previousContext);
    // After a failure the editor and its size listener remain attached; the next attach or detach
    // releases them.
    return isCreated;
}

void CPluginEditorWindow::AttachEditorToOwner(Plugin::IPluginEditor* newEditor,
                                              const DataModel::IConstObjectInfo* info,
                                              GUI::IObject* owner, bool isDpiUnaware)
{
    // Detaching comes before the owner is examined, so the early return below still leaves the old
    // editor closed. A null owner is no failure: the window is then created without a native
    // owner.
    DetachEditor();
    Platform::WindowHandle ownerHandle = Platform::kNoWindow;
    if (owner != nullptr)
    {
        ownerHandle = owner->GetOwnerWindowHandle();
        if (ownerHandle == Platform::kNoWindow)
            return;
    }
    static_cast<void>(AttachEditor(newEditor, info, ownerHandle, isDpiUnaware));
}

void CPluginEditorWindow::SetTitlePrefix(const char* prefix)
{
    if (prefix == nullptr)
        prefix = "";
    if (std::strcmp(prefix, titlePrefix.c_str()) == 0)
        return;
    titlePrefix = prefix;
    ApplyTitle();
}

void CPluginEditorWindow::ApplyTitle()
{
    const std::string title = std::string(titlePrefix.c_str()) + pluginName.c_str();
    SetTitle(title.c_str());
}

void CPluginEditorWindow::FitToEditor()
{
    SizeToEditor(true);
}

void CPluginEditorWindow::SizeToEditor(bool onlyWhenDifferent)
{
    if (editor == nullptr || !IsCreated())
        return;
    const Platform::WindowHandle native = GetNativeHandle();
    const Core::C2DSize wanted = FitWithinWorkArea(native, editor->GetSize());
    // The comparison uses the size after the cut, so an editor too large for the screen also
    // counts as fitted and is not resized again on every move.
    if (onlyWhenDifferent && GetPhysicalClientSize(native) == wanted)
        return;
    static_cast<void>(GUI::SetClientSizePhysical(native, wanted));
}

void CPluginEditorWindow::OnEditorSizeChanged()
{
    if (!IsCreated())
        return;
    // The event can arrive while the thread runs under another DPI context. Under the window's own
    // context, the sizes read and set here are in the window's own pixels.
    const Platform::DpiAwarenessContext previous = Platform::SetThreadDpiAwarenessContext(
        Platform::GetWindowDpiAwarenessContext(GetNativeHandle()));
    FitToEditor();
    Platform::SetThreadDpiAwarenessContext(previous);
}

void CPluginEditorWindow::HandleMessage(GUI::INativeEvent& event)
{
    switch (event.GetMessageId())
    {
    case Platform::Msg::DpiChanged:
    {
        WindowProc(event);
        // Moving the window below can raise another DPI change before the first is finished; the
        // nested one stops here instead of moving the window again.
        if (dpiChangeDepth >= 1)
            return;
        ++dpiChangeDepth;
        // The message carries a suggested rectangle, of which only the position is used; the size
        // comes from the editor.
        const auto* const suggested = reinterpret_cast<const Platform::CRect*>(event.GetLParam());
        if (suggested != nullptr)
            Platform::SetWindowPos(GetNativeHandle(), Platform::kPlaceTop, suggested->left,
                                   suggested->top, 0, 0,
                                   Platform::Swp::NoSize | Platform::Swp::NoZOrder |
                                       Platform::Swp::NoActivate);
        SizeToEditor(false);
        --dpiChangeDepth;
        return;
    }
    // The limit depends on the screen, so an editor cut on a small screen grows back when the
    // window is moved to a larger one. Moves made during a DPI change are left to that handler,
    // which sizes the window itself.
    case Platform::Msg::Move:
        if (dpiChangeDepth == 0)
            FitToEditor();
        CFrameWindow::HandleMessage(event);
        return;
    case Platform::Msg::SetFocus:
        CFrameWindow::HandleMessage(event);
        // An editor in a native child of this window (a VST3 view's parent, with a window of its
        // own on the display) gets the focus the window gets as it is activated, so that keys
        // reach it without a click first. Other editors leave the keys to this window.
        if (const Platform::WindowHandle inner =
                Platform::GetWindow(GetNativeHandle(), Platform::Gw::Child);
            inner != Platform::kNoWindow &&
            (Platform::GetWindowLongPtr(inner, Platform::Gwlp::ExStyle) &
             Platform::ExStyle::NativeChild) != 0)
            Platform::SetFocus(inner);
        return;
    default:
        CFrameWindow::HandleMessage(event);
        return;
    }
}

CPluginEditorWindow::CWindowEvents::CWindowEvents(CPluginEditorWindow& window,
                                                  GUI::IWidgetEventsTarget& next)
    : GUI::CWidgetEventsTarget(next), window(window)
{
}

bool CPluginEditorWindow::CWindowEvents::OnCreate(const GUI::IWindowCreateEvent& event)
{
    bool isOpen = false;
    if (window.editor != nullptr)
    {
        // Open comes before the fit, which asks the opened editor for its size. A failed Open
        // makes this handler return false.
        isOpen = window.editor->Open(window.GetNativeHandle());
        window.isEditorOpen = isOpen;
        if (isOpen)
            window.FitToEditor();
    }
    // Removes a timer left from an earlier creation, so that no more than one runs.
    StopIdleTimer();
    idleTimer = new Core::TCommand<CWindowEvents>(this, &CWindowEvents::OnIdle);
    window.GetTimerProvider().AddTimer(kIdlePeriodMs, idleTimer);
    return GUI::CWidgetEventsTarget::OnCreate(event) && isOpen;
}

void CPluginEditorWindow::CWindowEvents::OnDestroy(const GUI::IEvent& event)
{
    if (window.editor != nullptr && window.isEditorOpen)
        window.editor->Close();
    // Cleared so that DetachEditor, which may have caused this event, does not close the editor
    // again. The editor pointer is kept, since DetachEditor needs it to remove the size listener.
    window.isEditorOpen = false;
    StopIdleTimer();
    GUI::CWidgetEventsTarget::OnDestroy(event);
}

void CPluginEditorWindow::CWindowEvents::StopIdleTimer()
{
    if (idleTimer == nullptr)
        return;
    window.GetTimerProvider().RemoveTimer(idleTimer, true);
    idleTimer = nullptr;
}

void CPluginEditorWindow::CWindowEvents::OnIdle()
{
    if (window.editor != nullptr)
        window.editor->Idle();
}

CPluginEditorWindow::CWindowKeyEvents::CWindowKeyEvents(GUI::IObject* owner,
                                                        GUI::IKeyboardTarget& delegate)
    : GUI::CKeyboardTarget(&delegate), owner(owner)
{
}

void CPluginEditorWindow::CWindowKeyEvents::OnKeyDown(const GUI::IKeyEvent& event)
{
    // Key down and key up have separate depth counters, so a key up sent while a key down is being
    // forwarded has its own limit.
    Forward(event, keyDownDepth, true);
}

void CPluginEditorWindow::CWindowKeyEvents::OnKeyUp(const GUI::IKeyEvent& event)
{
    Forward(event, keyUpDepth, false);
}

bool CPluginEditorWindow::CWindowKeyEvents::WantsKey(const GUI::IKeyEvent&)
{
    // With an owner every key is claimed, so that it reaches Forward.
    return owner != nullptr;
}

void CPluginEditorWindow::CWindowKeyEvents::Forward(const GUI::IKeyEvent& event, int32_t& depth,
                                                    bool isDown)
{
    if (owner == nullptr)
    {
        if (isDown)
            GUI::CKeyboardTarget::OnKeyDown(event);
        else
            GUI::CKeyboardTarget::OnKeyUp(event);
        return;
    }
    // The owner's handling may send the key back to this window. Depths 0 and 1 are forwarded and
    // a third nested call is dropped, which ends the loop.
    if (depth >= 2)
        return;
    auto* const target = dynamic_cast<GUI::ISystemObject*>(owner);
    GUI::INativeEvent* const native = event.GetNativeEvent();
    // The key is dropped here, not given to the delegate.
    if (target == nullptr || native == nullptr)
        return;
    ++depth;
    target->SendNativeEvent(*native);
    --depth;
}

} // namespace Mirren::Audio::PluginHost

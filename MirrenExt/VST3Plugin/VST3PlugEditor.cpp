#include "MirrenExt/VST3Plugin/VST3PlugEditor.h"

#include "Mirren/Audio/Plugin/PluginGUI.h"
#include "Mirren/Core/EventProvider.h"
#include "MirrenExt/VST3Plugin/VST3MainThreadInvoker.h"
#include "MirrenExt/VST3Plugin/VST3RunLoopBridge.h"

#include "Platform/DefaultProcedure.h"
#include "Platform/Display.h"
#include "Platform/HostRunLoop.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/X11/X11Desktop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace MirrenExt::VST3Plugin
{
namespace
{

// The platform type, compared with its terminating NUL.
constexpr char kX11EmbedWindowType[] = "X11EmbedWindowID";
// The class of the hidden window a GUI opens in before the host gives a parent.
constexpr char kHiddenHolderClass[] = "CorvexVST3EditorHolder";

// The host's loop serves every open view of the thread: the first view hands the thread over,
// the last one takes it back.
struct CVST3ViewRunLoopLease
{
    std::unique_ptr<CVST3RunLoopBridge> bridge;
    int users = 0;
};

CVST3ViewRunLoopLease& GetViewRunLoopLease()
{
    thread_local CVST3ViewRunLoopLease lease;
    return lease;
}

bool AcquireViewRunLoop(Steinberg::IPlugFrame* frame)
{
    CVST3ViewRunLoopLease& lease = GetViewRunLoopLease();
    if (lease.users > 0)
    {
        ++lease.users;
        return true;
    }
    if (frame == nullptr)
        return false;
    Steinberg::Linux::IRunLoop* loop = nullptr;
    if (frame->queryInterface(Steinberg::Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) !=
            Steinberg::kResultOk ||
        loop == nullptr)
        return false;
    auto bridge = std::make_unique<CVST3RunLoopBridge>(*loop);
    loop->release();
    if (!Platform::AttachHostRunLoop(bridge.get()))
        return false;
    lease.bridge = std::move(bridge);
    lease.users = 1;
    return true;
}

void ReleaseViewRunLoop()
{
    CVST3ViewRunLoopLease& lease = GetViewRunLoopLease();
    if (lease.users == 0 || --lease.users > 0)
        return;
    Platform::DetachHostRunLoop();
    lease.bridge.reset();
}

// The plug-in's GUI thread takes the X11 window system on DISPLAY's server the first time a view
// is attached there; it stays open for the plug-in's later views.
Platform::WindowHandle WrapX11HostWindow(unsigned long hostWindow)
{
    if (!Platform::X11::IsOpen() && !Platform::X11::OpenReachableDisplay())
        return Platform::kNoWindow;
    return Platform::X11::WrapForeignWindow(hostWindow);
}

// The size kept within the work area of the monitor the host's window is on, less what
// surrounds the editor there (the host's window around it, the window manager's frame and title
// bar): a zoomed skin larger than that would put part of the editor where no one reaches it,
// and window managers move such a window about. As it is before the view is attached, when the
// screen is not known yet.
Steinberg::ViewRect FitToWorkArea(int width, int height, Platform::WindowHandle window)
{
    const Platform::MonitorHandle monitor =
        window != Platform::kNoWindow
            ? Platform::MonitorFromWindow(window, Platform::MonitorDefault::ToNearest)
            : Platform::kNoMonitor;
    Platform::CMonitorInfo info;
    if (monitor != Platform::kNoMonitor && Platform::GetMonitorInfo(monitor, info) &&
        info.work.GetWidth() > 0 && info.work.GetHeight() > 0)
    {
        const Platform::CRect surround = Platform::GetSurroundOnDesktop(window);
        width = std::min(width, std::max(1, info.work.GetWidth() - surround.left - surround.right));
        height =
            std::min(height, std::max(1, info.work.GetHeight() - surround.top - surround.bottom));
    }
    return Steinberg::ViewRect(0, 0, width, height);
}

Platform::WindowHandle CreateHiddenHolder()
{
    // Registering again answers false and keeps the class: nothing to check.
    Platform::CWindowClass holder;
    holder.procedure = &Platform::DefWindowProc;
    holder.module = Platform::GetThisModule();
    holder.name = kHiddenHolderClass;
    static_cast<void>(Platform::RegisterClass(holder));
    return Platform::CreateWindowEx(0, kHiddenHolderClass, "", Platform::Style::Popup, 0, 0, 0, 0,
                                    Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr);
}

} // namespace

CVST3PlugEditor::CVST3PlugEditor(Mirren::Audio::Plugin::IPluginGUI* gui,
                                 Steinberg::FUnknown* component, ParentWrapper wrapParent,
                                 CVST3MainThreadInvoker* mainThreadQueue)
    : resizeCommand(this, &CVST3PlugEditor::OnGUIResized), gui(gui), component(component),
      wrapParent(wrapParent != nullptr ? wrapParent : &WrapX11HostWindow),
      mainThreadQueue(mainThreadQueue)
{
    if (gui != nullptr)
        if (Mirren::Core::IEventProvider* const resizes = gui->GetResizeRequestEvent())
            resizes->AddListener(resizeCommand);
    if (component != nullptr)
        component->addRef();
}

CVST3PlugEditor::~CVST3PlugEditor()
{
    Detach();
    if (gui != nullptr)
    {
        if (Mirren::Core::IEventProvider* const resizes = gui->GetResizeRequestEvent())
            resizes->RemoveListener(resizeCommand);
        gui->Close();
    }
    if (hiddenWindow != Platform::kNoWindow)
        Platform::DestroyWindow(hiddenWindow);
    if (component != nullptr)
        component->release();
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::queryInterface(const Steinberg::TUID iid,
                                                              void** obj)
{
    if (obj == nullptr)
        return Steinberg::kInvalidArgument;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IPlugView::iid))
    {
        addRef();
        *obj = static_cast<Steinberg::IPlugView*>(this);
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::uint32 PLUGIN_API CVST3PlugEditor::addRef()
{
    return ++refCount;
}

Steinberg::uint32 PLUGIN_API CVST3PlugEditor::release()
{
    const Steinberg::uint32 left = --refCount;
    if (left == 0)
    {
        try
        {
            delete this;
        }
        catch (...)
        {
        }
    }
    return left;
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::isPlatformTypeSupported(Steinberg::FIDString type)
{
    if (type != nullptr && std::memcmp(type, kX11EmbedWindowType, sizeof(kX11EmbedWindowType)) == 0)
        return Steinberg::kResultOk;
    return Steinberg::kInvalidArgument;
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::attached(void* parent, Steinberg::FIDString type)
{
    if (isPlatformTypeSupported(type) != Steinberg::kResultOk || parent == nullptr)
        return Steinberg::kInvalidArgument;
    try
    {
        return Attach(parent) ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }
    catch (...)
    {
        Detach();
        return Steinberg::kResultFalse;
    }
}

bool CVST3PlugEditor::Attach(void* parent)
{
    if (gui == nullptr)
        return false;
    // Attached twice without removal: the first parent is given up.
    Detach();
    if (!AcquireViewRunLoop(frame))
        return false;
    holdsRunLoop = true;
    // What the processor owes the host on its main thread (values, latency, titles) is
    // delivered from the same loop.
    lendsRunLoop = mainThreadQueue != nullptr && mainThreadQueue->BorrowRunLoop(frame);
    parentWindow = wrapParent(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent)));
    if (parentWindow == Platform::kNoWindow || !gui->Open(parentWindow))
    {
        Detach();
        return false;
    }
    gui->SetVisible(true);
    // A size asked before the screen was known (a zoom kept from the last session) is asked
    // again within its work area.
    const Mirren::Core::C2DRectangle area = gui->GetWindowRectangle();
    const Steinberg::ViewRect fitted = FitToWorkArea(area.width, area.height, parentWindow);
    if (fitted.getWidth() != area.width || fitted.getHeight() != area.height)
        OnGUIResized();
    return true;
}

void CVST3PlugEditor::Detach()
{
    // The GUI closes while the host's loop is still ours: what its windows leave behind (a tip
    // showing, a pop-up) goes from the screen as the loop is handed back, not at the next
    // opening.
    if (parentWindow != Platform::kNoWindow)
    {
        if (gui != nullptr)
            gui->Close();
        // Forgets the host's window; the host's window itself stays.
        Platform::DestroyWindow(parentWindow);
        parentWindow = Platform::kNoWindow;
    }
    if (lendsRunLoop)
    {
        lendsRunLoop = false;
        mainThreadQueue->ReturnRunLoop();
    }
    if (holdsRunLoop)
    {
        holdsRunLoop = false;
        ReleaseViewRunLoop();
    }
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::removed()
{
    try
    {
        Detach();
    }
    catch (...)
    {
    }
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::getSize(Steinberg::ViewRect* size)
{
    if (size == nullptr || gui == nullptr)
        return Steinberg::kResultFalse;
    try
    {
        // Only before the host attaches: a GUI without a skin in the host's window stays
        // there (its skin may still come from the GUI thread).
        if (gui->GetNativeHandle() == Platform::kNoWindow && parentWindow == Platform::kNoWindow)
        {
            if (hiddenWindow == Platform::kNoWindow)
                hiddenWindow = CreateHiddenHolder();
            static_cast<void>(gui->Open(hiddenWindow));
        }
        const Mirren::Core::C2DRectangle area = gui->GetWindowRectangle();
        *size = FitToWorkArea(area.width, area.height, parentWindow);
        return Steinberg::kResultOk;
    }
    catch (...)
    {
        return Steinberg::kResultFalse;
    }
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::setFrame(Steinberg::IPlugFrame* newFrame)
{
    frame = newFrame;
    return Steinberg::kResultOk;
}

void CVST3PlugEditor::OnGUIResized()
{
    if (frame == nullptr || gui == nullptr)
        return;
    // The host sizes its window and tells the size it gave through onSize; the editor's window
    // in it learns its parent's size from the window system whatever the host did.
    const Mirren::Core::C2DRectangle area = gui->GetWindowRectangle();
    Steinberg::ViewRect rect = FitToWorkArea(area.width, area.height, parentWindow);
    frame->resizeView(this, &rect);
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::onWheel(float)
{
    return Steinberg::kNotImplemented;
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::onKeyDown(Steinberg::char16, Steinberg::int16,
                                                         Steinberg::int16)
{
    return Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::onKeyUp(Steinberg::char16, Steinberg::int16,
                                                       Steinberg::int16)
{
    return Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::onSize(Steinberg::ViewRect* newSize)
{
    if (newSize == nullptr || newSize->getWidth() <= 0 || newSize->getHeight() <= 0)
        return Steinberg::kInvalidArgument;
    // The size the host gave its window: the editor's window stays at the GUI's size inside it,
    // cut where the host gave less.
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::onFocus(Steinberg::TBool)
{
    return Steinberg::kNotImplemented;
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::canResize()
{
    return Steinberg::kNotImplemented;
}

Steinberg::tresult PLUGIN_API CVST3PlugEditor::checkSizeConstraint(Steinberg::ViewRect*)
{
    return Steinberg::kNotImplemented;
}

} // namespace MirrenExt::VST3Plugin

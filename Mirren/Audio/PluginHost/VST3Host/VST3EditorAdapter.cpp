// A hosted VST3 view attached to and removed from a native parent window, with the size it asks
// for.
#include "Mirren/Audio/PluginHost/VST3Host/VST3EditorAdapter.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3HostRunLoop.h"
#include "Mirren/GUI/DpiSupport.h"

namespace Mirren::Audio::VST3Host
{

namespace
{

// Hosts a plug-in's view in a child window made inside the caller's parent window and keeps one
// stored size in step with the view. Open creates the child, attaches the view and reads its size;
// resizeView handles the view's own requests in between; Close undoes the attachment and brings
// the size back to zero. A non-zero parentWindow marks the time from just before attaching until
// the view is removed, and several steps depend on it.
Core::C2DSize ToSize(const Steinberg::ViewRect& rect)
{
    // Only the extent is kept: left 10, top 20, right 410, bottom 320 gives 400 x 300.
    return Core::C2DSize(rect.right - rect.left, rect.bottom - rect.top);
}

} // namespace

CVST3EditorAdapter::CVST3EditorAdapter(Steinberg::IPlugView* view, Platform::IRunLoop& loop)
    : view(view), runLoop(new CVST3HostRunLoop(loop))
{
    view->addRef();
    view->setFrame(this);
}

CVST3EditorAdapter::~CVST3EditorAdapter()
{
    // Must come before the run loop is released, because Close still unregisters the view's
    // handlers there.
    ReleaseView();
    runLoop->release();
}

void CVST3EditorAdapter::ReleaseView()
{
    if (view == nullptr)
        return;
    Close();
    // The view must not reach a frame that is going.
    view->setFrame(nullptr);
    // Gives back the reference taken in the constructor; the null stored next makes a repeated
    // call return at once.
    view->release();
    view = nullptr;
}

bool CVST3EditorAdapter::Open(Platform::WindowHandle parent)
{
    if (view == nullptr || view->isPlatformTypeSupported(kPlatformType) != Steinberg::kResultOk)
        return false;
    Close();
    Steinberg::ViewRect rect;
    // A view that cannot tell its size yet starts in a 0 x 0 child, which is resized after
    // attaching.
    const Core::C2DSize initial =
        view->getSize(&rect) == Steinberg::kResultOk ? ToSize(rect) : Core::C2DSize(0, 0);
    if (!viewParent.Create(parent, initial))
        return false;
    // Set before attached, so that a resizeView arriving during that call already runs in the
    // parent's DPI context, and so that Close sends removed even when attaching fails.
    parentWindow = static_cast<uint64_t>(parent);
    ReadViewSize();
    // An X window id travels in the pointer argument.
    const Steinberg::tresult result = view->attached(
        reinterpret_cast<void*>(static_cast<uintptr_t>(viewParent.GetNativeId())), kPlatformType);
    // The view may have taken another size while attaching.
    ReadViewSize();
    viewParent.Resize(size);
    return result == Steinberg::kResultOk;
}

bool CVST3EditorAdapter::SetScale(double scale) noexcept
{
    static_cast<void>(scale);
    return false;
}

void CVST3EditorAdapter::Close()
{
    if (parentWindow != 0 && view != nullptr)
    {
        // The view leaves while its parent window still exists; destroying the child first would
        // pull the window from under it. Zeroing parentWindow afterwards keeps a second Close from
        // sending removed again.
        view->removed();
        parentWindow = 0;
    }
    viewParent.Destroy();
    runLoop->UnregisterAll();
    StoreSize(Core::C2DSize(0, 0));
}

Steinberg::tresult PLUGIN_API CVST3EditorAdapter::resizeView(Steinberg::IPlugView* requester,
                                                             Steinberg::ViewRect* newSize)
{
    if (requester == nullptr || requester != view || newSize == nullptr)
        return Steinberg::kInvalidArgument;
    const Core::C2DSize requested = ToSize(*newSize);
    if (requested == size)
        return Steinberg::kResultOk;
    // Without the DPI entry points the switch changes nothing and the call runs in the thread's
    // own context.
    const GUI::DpiContext previous =
        parentWindow == 0
            ? 0
            : GUI::SetThreadToWindowContext(static_cast<Platform::WindowHandle>(parentWindow));
    // Stored before onSize, so that a view asking for the same size again from within onSize meets
    // the equality test above and does not recurse. Listeners are told last, when the view and its
    // child window already have the new size.
    size = requested;
    view->onSize(newSize);
    viewParent.Resize(requested);
    sizeChanged.Notify();
    GUI::SetThreadDpiContext(previous);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API CVST3EditorAdapter::queryInterface(const Steinberg::TUID iid,
                                                                 void** object)
{
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IPlugFrame::iid))
    {
        // The caller receives its own reference, as queryInterface requires.
        addRef();
        *object = static_cast<Steinberg::IPlugFrame*>(this);
        return Steinberg::kResultOk;
    }
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
        return runLoop->queryInterface(iid, object);
    return FObject::queryInterface(iid, object);
}

// Needs a view that is not null. When getSize fails, the stored size stays as it was.
void CVST3EditorAdapter::ReadViewSize()
{
    Steinberg::ViewRect rect;
    if (view->getSize(&rect) == Steinberg::kResultOk)
        StoreSize(ToSize(rect));
}

// Notifies only on a real change, so closing an editor that is already at 0 x 0 stays silent.
void CVST3EditorAdapter::StoreSize(Core::C2DSize newSize)
{
    if (newSize.width == size.width && newSize.height == size.height)
        return;
    size = newSize;
    sizeChanged.Notify();
}

} // namespace Mirren::Audio::VST3Host

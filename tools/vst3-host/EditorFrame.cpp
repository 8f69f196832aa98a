// The editor's frame: size requests to the host's window, the run loop to the view.
#include "tools/vst3-host/EditorFrame.h"

#include <utility>

namespace Corvex::VST3Host
{

// The loop is borrowed and must outlive the frame. An empty resize function is allowed: resizeView
// then skips the window and tells only the view.
CEditorFrame::CEditorFrame(CEditorRunLoop& loop, std::function<bool(int, int)> resize)
    : runLoop(loop), resizeParent(std::move(resize))
{
}

Steinberg::tresult PLUGIN_API CEditorFrame::queryInterface(const Steinberg::TUID iid, void** obj)
{
    if (obj == nullptr)
        return Steinberg::kInvalidArgument;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::IPlugFrame::iid))
    {
        // The caller receives a counted reference and owes one release.
        addRef();
        *obj = static_cast<Steinberg::IPlugFrame*>(this);
        return Steinberg::kResultOk;
    }
    // The frame does not implement IRunLoop itself: the loop answers, fills obj and counts the
    // reference on its own counter, so the matching release goes to the loop.
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
        return runLoop.queryInterface(iid, obj);
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

Steinberg::uint32 PLUGIN_API CEditorFrame::addRef()
{
    return ++refs;
}

Steinberg::uint32 PLUGIN_API CEditorFrame::release()
{
    // Stops at 0 instead of wrapping round on a surplus release; reaching 0 deletes nothing.
    return refs > 0 ? --refs : 0;
}

Steinberg::tresult PLUGIN_API CEditorFrame::resizeView(Steinberg::IPlugView* view,
                                                       Steinberg::ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr || newSize->getWidth() <= 0 ||
        newSize->getHeight() <= 0)
        return Steinberg::kInvalidArgument;
    // When the window refuses, the view is not told of a new size and the request is not counted.
    if (resizeParent && !resizeParent(newSize->getWidth(), newSize->getHeight()))
        return Steinberg::kResultFalse;
    ++resizeCount;
    // Called after the window has changed, so that the view lays itself out in a window that
    // already has the new size.
    view->onSize(newSize);
    return Steinberg::kResultOk;
}

} // namespace Corvex::VST3Host

// The offline host's frame around a plug-in's editor view: it follows the view's size requests
// and hands the view the host's run loop.
#pragma once

#include "tools/vst3-host/EditorRunLoop.h"

#include "pluginterfaces/gui/iplugview.h"

#include <functional>

namespace Corvex::VST3Host
{

// Lives as long as the editor session and is counted, not deleted, by its users.
class CEditorFrame final : public Steinberg::IPlugFrame
{
public:
    // resizeParent gives the host's window the size (false: it could not).
    CEditorFrame(CEditorRunLoop& runLoop, std::function<bool(int width, int height)> resizeParent);
    CEditorFrame(const CEditorFrame&) = delete;
    CEditorFrame& operator=(const CEditorFrame&) = delete;

    // IPlugFrame and FUnknown, and the run loop as Steinberg::Linux::IRunLoop.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // Resizes the host's window, then tells the view its new size. kInvalidArgument for a null
    // view or size or an empty size, kResultFalse when the window could not follow.
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;

    [[nodiscard]] int GetResizeCount() const noexcept { return resizeCount; }

private:
    CEditorRunLoop& runLoop;
    std::function<bool(int, int)> resizeParent;
    int resizeCount = 0;
    Steinberg::uint32 refs = 1;
};

} // namespace Corvex::VST3Host

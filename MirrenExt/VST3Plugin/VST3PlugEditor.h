// The view a VST3 host asks the controller for: the instance's plug-in GUI embedded in the X
// window the host gives, driven from the host's run loop, its size reported to the host and its
// own size changes forwarded to the host's frame.
#pragma once

#include "Mirren/Core/Command.h"

#include "Platform/Types.h"

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>

namespace Mirren::Audio::Plugin
{
class IPluginGUI;
}

namespace MirrenExt::VST3Plugin
{

class CVST3MainThreadInvoker;

// Reference counted (starts at 1, the creator's). Every call comes from the host's UI thread,
// which is the GUI thread of the plug-in's windows; no exception leaves a call.
class CVST3PlugEditor final : public Steinberg::IPlugView
{
public:
    // Our window standing for the host's parent window, or none when it cannot be wrapped.
    using ParentWrapper = Platform::WindowHandle (*)(unsigned long hostWindow);

    // gui (may be null, not owned) outlives the view; component gets one reference for the
    // view's lifetime. wrapParent null: the X11 window system wraps the host's window.
    // mainThreadQueue (may be null, the component's, so outliving the view) is served from the
    // frame's run loop while the view is attached, when the host gave it none of its own.
    CVST3PlugEditor(Mirren::Audio::Plugin::IPluginGUI* gui, Steinberg::FUnknown* component,
                    ParentWrapper wrapParent = nullptr,
                    CVST3MainThreadInvoker* mainThreadQueue = nullptr);
    CVST3PlugEditor(const CVST3PlugEditor&) = delete;
    CVST3PlugEditor& operator=(const CVST3PlugEditor&) = delete;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // kResultOk for "X11EmbedWindowID" only, else kInvalidArgument.
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    // kInvalidArgument for another platform type or a null parent; kResultFalse without a run
    // loop from the frame, a parent that cannot be wrapped or a GUI that does not open there.
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    // Takes the view's handlers back from the host's run loop, then closes the GUI.
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel(float distance) override;
    // kResultFalse: no key the host offers is the editor's, which gets the keys of its boxes
    // from the window system; the host acts on them itself.
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                            Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
    // (0, 0, width, height) of the GUI, opened first in a hidden window when it is not open
    // and the view is not attached; once attached, kept within the work area of the screen the
    // host's window is on (the GUI's own size changes are asked of the frame so kept too, and a
    // larger size the host read before the attaching is asked again kept so).
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    // The size the host gave its window, after a resize the view asked for or of its own:
    // kResultOk; kInvalidArgument for a null or empty size.
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* newFrame) override;
    Steinberg::tresult PLUGIN_API canResize() override;
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

private:
    ~CVST3PlugEditor();
    void OnGUIResized();
    bool Attach(void* parent);
    void Detach();

    std::atomic<Steinberg::uint32> refCount{1};
    Mirren::Core::TCommand<CVST3PlugEditor> resizeCommand;
    Mirren::Audio::Plugin::IPluginGUI* gui;
    Steinberg::FUnknown* component;
    Steinberg::IPlugFrame* frame = nullptr;
    ParentWrapper wrapParent;
    CVST3MainThreadInvoker* mainThreadQueue;
    Platform::WindowHandle hiddenWindow = Platform::kNoWindow;
    Platform::WindowHandle parentWindow = Platform::kNoWindow;
    bool holdsRunLoop = false;
    // mainThreadQueue is served from the frame's run loop for this view.
    bool lendsRunLoop = false;
};

} // namespace MirrenExt::VST3Plugin

// A hosted VST3 plug-in's view as the framework's editor: opened into a native parent window,
// its size read and followed, and the frame through which the view asks to be resized and finds
// the GUI thread's run loop.
#pragma once

#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3ViewParent.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Geometry.h"

#include <base/source/fobject.h>
#include <pluginterfaces/gui/iplugview.h>

#include <cstdint>

namespace Platform
{
class IRunLoop;
} // namespace Platform

namespace Mirren::Audio::VST3Host
{

class CVST3HostRunLoop;

// Reference counted (starts at 1); held by the plug-in adapter, which closes and releases it
// before it terminates the controller; the framework reaches it as the plug-in's editor. Used on
// the GUI thread that owns the parent window.
class CVST3EditorAdapter final : public Steinberg::FObject,
                                 public Steinberg::IPlugFrame,
                                 public virtual Plugin::IPluginEditor
{
public:
    // The SDK's kPlatformTypeX11EmbedWindowID.
    static constexpr const char* kPlatformType = "X11EmbedWindowID";

    // Takes a reference on view and becomes its frame; loop (borrowed) is the GUI thread's run
    // loop, where the view's descriptors and timers run.
    CVST3EditorAdapter(Steinberg::IPlugView* view, Platform::IRunLoop& loop);

    // Attaches the view inside the hosting window parent: the view is given a child window of
    // our own there, the view's size, with an X window of its own whose id it receives
    // (headless, the child's handle stands in). An earlier attachment is removed first. False,
    // with nothing sent to the view, when the view refuses the platform type or the child
    // cannot be made (on a display, a hosting window of another thread than the display's);
    // false when attached fails (the parent and the child then stay until Close).
    [[nodiscard]] bool Open(Platform::WindowHandle parent) override;
    // Removes the view when attached (its run-loop registrations go with it), then destroys the
    // view's parent window; the size becomes 0 x 0.
    void Close() override;
    // Hosted views keep the scale they draw at.
    [[nodiscard]] bool SetScale(double scale) noexcept override;
    // The view's time comes from the run loop; nothing to do.
    void Idle() noexcept override {}
    // Closes and lets go of the view; the adapter's teardown.
    void ReleaseView();

    [[nodiscard]] Core::C2DSize GetSize() const noexcept override { return size; }
    // Fires on every change of the size, on the GUI thread.
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() noexcept override { return sizeChanged; }
    // The hosting window given to Open; 0 while closed.
    [[nodiscard]] uint64_t GetParentWindow() const noexcept { return parentWindow; }
    // The child window the view is attached to; none while closed.
    [[nodiscard]] Platform::WindowHandle GetViewParent() const noexcept
    {
        return viewParent.GetWindow();
    }
    // Null once released.
    [[nodiscard]] Steinberg::IPlugView* GetView() noexcept { return view; }

    // IPlugFrame: kInvalidArgument for another view or a null rectangle; a new size is stored,
    // given to the view's onSize and to the view's parent window, and announced (inside the parent window's DPI context while
    // attached, so the listeners resize the hosting window in the parent's units); the current
    // size changes nothing.
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;

    // IPlugFrame, and Linux::IRunLoop through the run loop object.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;

    OBJ_METHODS(CVST3EditorAdapter, Steinberg::FObject)
    REFCOUNT_METHODS(Steinberg::FObject)

private:
    ~CVST3EditorAdapter() override;

    void ReadViewSize();
    void StoreSize(Core::C2DSize newSize);

    Steinberg::IPlugView* view;
    Core::CEventProvider sizeChanged;
    Core::C2DSize size;
    uint64_t parentWindow = 0;
    CVST3ViewParent viewParent;
    CVST3HostRunLoop* runLoop;
};

} // namespace Mirren::Audio::VST3Host

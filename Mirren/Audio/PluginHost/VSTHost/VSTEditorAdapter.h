// The editor of a hosted VST2 effect as the hosting window sees it: opened inside one of its
// child windows, idled, closed, and followed in its size, which the effect reports when asked
// or announces itself through the host callback.
#pragma once

#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTInterface.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Geometry.h"

#include <cstdint>

namespace Mirren::Audio::VSTHost
{

// Owned by the plug-in adapter, which creates it for effects that announce an editor; the
// effect is borrowed. Every call comes from the GUI thread, the effect's size requests included;
// it takes no lock.
class CVSTEditorAdapter : public virtual Plugin::IPluginEditor
{
public:
    explicit CVSTEditorAdapter(AEffect* effect);
    CVSTEditorAdapter(const CVSTEditorAdapter&) = delete;
    CVSTEditorAdapter& operator=(const CVSTEditorAdapter&) = delete;
    // Closes the editor when it is open.
    ~CVSTEditorAdapter() override;

    // (0, 0) while closed.
    [[nodiscard]] Core::C2DSize GetSize() const noexcept override { return size; }
    // Notified after every change of the size, on the GUI thread.
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() noexcept override { return sizeChanged; }

    // Opens the editor inside parent (closing it first when it is open); the size is read before
    // and after, since many effects know it only once open. On a display the effect is given the
    // X window behind parent, which must have one (a top-level window or a child made in a
    // foreign window); headless, the handle stands in for it. False, with nothing sent to the
    // effect and the editor closed, for a null parent or one without an X window.
    [[nodiscard]] bool Open(Platform::WindowHandle parent) override;
    // Closes an open editor; a closed one sends nothing. The size returns to (0, 0).
    void Close() override;
    // Hosted editors keep the scale their effect draws at.
    [[nodiscard]] bool SetScale(double scale) noexcept override;
    // Gives the effect and its editor time, and reads the rectangle of an effect that does not
    // announce its sizes.
    void Idle() override;
    [[nodiscard]] bool IsOpen() const noexcept;

    // From the host callback: the effect asks for this size. The listeners resize the hosting
    // window inside the parent window's DPI context.
    void Resize(Core::C2DSize newSize);
    // From the host callback: the effect announces its sizes itself, so its rectangle is no
    // longer read on idle. For good.
    void StopRectanglePolling() noexcept { isPollingRectangle = false; }

private:
    intptr_t Dispatch(int32_t opcode, void* pointer) const;
    void ReadRectangle();
    void UpdateSize(Core::C2DSize newSize);

    bool isPollingRectangle = true;
    AEffect* effect;
    Core::CEventProvider sizeChanged;
    Core::C2DSize size;
    // 0 while closed.
    std::uint64_t parent = 0;
};

} // namespace Mirren::Audio::VSTHost

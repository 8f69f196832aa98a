// The window a hosted VST3 view is attached to: a child of our own inside the hosting window,
// which on a display is backed by an X window (the parent the view receives with
// "X11EmbedWindowID").
#pragma once

#include "Mirren/Core/Geometry.h"
#include "Platform/Types.h"

#include <cstdint>

namespace Mirren::Audio::VST3Host
{

// Used on the GUI thread that owns the hosting window.
class CVST3ViewParent
{
public:
    CVST3ViewParent() = default;
    CVST3ViewParent(const CVST3ViewParent&) = delete;
    CVST3ViewParent& operator=(const CVST3ViewParent&) = delete;
    ~CVST3ViewParent() { Destroy(); }

    // Makes the child at the hosting window's client origin with the size (an earlier one is
    // destroyed first). On a display the child is a native child with an X window of its own,
    // inside the hosting window's nearest X window (a top-level window of ours, a window
    // wrapped from a host's, or another native child); headless its handle stands in for the
    // id. False, leaving no child, when the child cannot be made or gets no X window (a hosting
    // window of another thread than the display's).
    [[nodiscard]] bool Create(Platform::WindowHandle hosting, Core::C2DSize size);
    // Destroys the child, unless its hosting window took it along already.
    void Destroy();
    // Gives the child the view's size.
    void Resize(Core::C2DSize size);

    [[nodiscard]] Platform::WindowHandle GetWindow() const noexcept { return window; }
    // The id handed to the view: the X window id on a display, else the handle; 0 without a
    // child.
    [[nodiscard]] std::uint64_t GetNativeId() const noexcept { return nativeId; }

private:
    Platform::WindowHandle window = Platform::kNoWindow;
    std::uint64_t nativeId = 0;
};

} // namespace Mirren::Audio::VST3Host

// The id a hosted VST2 editor receives for its parent window: on a display the X window behind
// it, known to the server before the effect's own connection refers to it.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Mirren::Audio::VSTHost
{

// On the GUI thread. On a display: the X window behind window (a top-level window of ours or a
// child made in a foreign window), synchronised with the server; 0 for a window without one (a
// child drawn in its top-level window's pixels). Headless: the handle itself stands in, which
// only test effects see.
[[nodiscard]] std::uint64_t GetEditorParentId(Platform::WindowHandle window);

} // namespace Mirren::Audio::VSTHost

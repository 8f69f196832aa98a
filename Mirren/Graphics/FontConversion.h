// Font descriptions to window-system fonts and back, and the character height of a font.
#pragma once

#include <cstdint>

namespace Platform
{
enum class DcHandle : std::uint64_t;
enum class GdiHandle : std::uint64_t;
}

namespace Mirren::Graphics
{

class IFontDescription;

// A new font of the description (the caller deletes it); the face is cut to 31 bytes. The null
// handle when the window system cannot make it.
[[nodiscard]] Platform::GdiHandle CreateFontFromDescription(const IFontDescription& description);
// Fills description from the font through its setters; false for a dead handle (description
// unchanged).
bool GetFontDescription(Platform::GdiHandle font, IFontDescription& description);
// The font's character height in pixels: its height when given as a character height, else the
// height less the internal leading the font has in a context compatible with dc. 0 for a null or
// dead handle.
[[nodiscard]] double GetFontPixelSize(Platform::GdiHandle font, Platform::DcHandle dc);

} // namespace Mirren::Graphics

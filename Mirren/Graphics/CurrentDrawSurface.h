// The surface that script drawing goes to: a canvas makes its surface current only while its
// script draws, and the script's drawing functions ask for it.
#pragma once

#include <cstdint>

namespace Mirren::Graphics
{

class IDrawSurface;

// One process-wide slot, used on the GUI thread only; null when no surface is current.
[[nodiscard]] IDrawSurface* GetCurrentDrawSurface() noexcept;
// Makes surface (null for none) current and returns the surface that was.
IDrawSurface* SetCurrentDrawSurface(IDrawSurface* surface) noexcept;
// A number that changes with every SetCurrentDrawSurface: what was taken from the current surface
// during one draw can tell that the draw has ended, even when the next draw uses the same surface.
[[nodiscard]] std::uint64_t GetCurrentDrawSurfaceSerial() noexcept;

} // namespace Mirren::Graphics

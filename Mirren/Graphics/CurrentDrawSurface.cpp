// The process-wide current draw surface.
#include "Mirren/Graphics/CurrentDrawSurface.h"

namespace Mirren::Graphics
{

namespace
{

// A single slot and a change counter. Setting a surface returns the previous one, which lets a
// caller put it back when done.
IDrawSurface* currentDrawSurface = nullptr;
std::uint64_t currentDrawSurfaceSerial = 0;

} // namespace

IDrawSurface* GetCurrentDrawSurface() noexcept
{
    return currentDrawSurface;
}

IDrawSurface* SetCurrentDrawSurface(IDrawSurface* surface) noexcept
{
    IDrawSurface* const previous = currentDrawSurface;
    currentDrawSurface = surface;
    // Counts calls, not differences: setting the same surface again also advances it.
    ++currentDrawSurfaceSerial;
    return previous;
}

std::uint64_t GetCurrentDrawSurfaceSerial() noexcept
{
    return currentDrawSurfaceSerial;
}

} // namespace Mirren::Graphics

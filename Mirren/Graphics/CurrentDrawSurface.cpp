// The process-wide current draw surface.
#include "Mirren/Graphics/CurrentDrawSurface.h"

namespace Mirren::Graphics
{

namespace
{

IDrawSurface* currentDrawSurface = nullptr;

} // namespace

IDrawSurface* GetCurrentDrawSurface() noexcept
{
    return currentDrawSurface;
}

IDrawSurface* SetCurrentDrawSurface(IDrawSurface* surface) noexcept
{
    IDrawSurface* const previous = currentDrawSurface;
    currentDrawSurface = surface;
    return previous;
}

} // namespace Mirren::Graphics

// A test image of one colour: a capture's pixel tells where it was drawn.
#pragma once

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SharedImageResource.h"

namespace Corvex::Testing
{

// A plain block of one colour (components 0 to 255).
class CSolidTestImage final : public Mirren::Graphics::ISharedImageResource
{
public:
    CSolidTestImage(Mirren::Core::C2DSize size, Mirren::Core::CColor colour)
        : CSolidTestImage(size, colour.red, colour.green, colour.blue)
    {
    }
    // Components are stored as given, without clamping; Draw relies on them lying in 0 to 255.
    CSolidTestImage(Mirren::Core::C2DSize size, int red, int green, int blue)
        : size(size), red(red), green(green), blue(blue)
    {
    }

    void Draw(Mirren::Graphics::IDrawSurface& surface) override
    {
        // Dividing by 255.0 keeps the fraction: 51 becomes 0.2 and 255 becomes 1.0, where an
        // integer division would turn everything below 255 into 0.
        surface.GetSource().SetRGB(red / 255.0, green / 255.0, blue / 255.0);
        // Drops any path an earlier drawing left on the surface, which FillPath would otherwise
        // fill as well.
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0.0, 0.0, size.width, size.height);
        surface.FillPath();
    }
    [[nodiscard]] bool HitTest(const Mirren::Core::C2DPoint&) override { return true; }
    // Reports success but keeps nothing: Draw paints the same opaque colour whatever opacity was
    // set.
    bool SetOpacity(double) override { return true; }
    [[nodiscard]] Mirren::Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] Mirren::Graphics::ISharedBitmap* GetBitmapForScale(double) override
    {
        return nullptr;
    }
    [[nodiscard]] bool HasTransparency() override { return false; }
    void SetPadEdges(bool) override {}
    // The object's own address stands in for a native handle, so it must not be used as a platform
    // image.
    [[nodiscard]] const void* GetNativeImage() const override { return this; }

private:
    Mirren::Core::C2DSize size;
    int red;
    int green;
    int blue;
};

} // namespace Corvex::Testing

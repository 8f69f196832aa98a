// Images of plain colours for the parameter widget tests, so that one pixel of a capture tells
// which image (and which frame of a strip) was drawn there, and a recorder of the redraw
// requests a drawer sends.
#pragma once

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/Color.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/SolidTestImage.h"

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace Mirren::DataModel::GUIWidgets::WidgetTesting
{

using Corvex::Testing::CSolidTestImage;

// A film strip of square frames side pixels wide; frame f has red 255 f / (frames - 1), the
// strip's own green, and blue 255.
class CStripTestImage final : public Graphics::ISharedImageResource
{
public:
    CStripTestImage(int frames, int side, int green, bool isVertical)
        : frames(frames), side(side), green(green), isVertical(isVertical)
    {
    }

    void Draw(Graphics::IDrawSurface& surface) override
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            const double red = frames > 1 ? frame / (frames - 1.0) : 0.0;
            surface.GetSource().SetRGB(red, green / 255.0, 1.0);
            surface.GetPath().Clear();
            const double offset = static_cast<double>(frame) * side;
            if (isVertical)
                surface.GetPath().Rectangle(0.0, offset, side, side);
            else
                surface.GetPath().Rectangle(offset, 0.0, side, side);
            surface.FillPath();
        }
    }
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return true; }
    [[nodiscard]] Core::C2DSize GetSize() const override
    {
        return isVertical ? Core::C2DSize{side, side * frames} : Core::C2DSize{side * frames, side};
    }
    [[nodiscard]] Graphics::ISharedBitmap* GetBitmapForScale(double) override { return nullptr; }
    [[nodiscard]] bool HasTransparency() override { return false; }
    void SetPadEdges(bool) override {}
    [[nodiscard]] const void* GetNativeImage() const override { return this; }

private:
    int frames;
    int side;
    int green;
    bool isVertical;
};

// The colour of a captured pixel, without alpha.
inline Core::CColor ReadTestPixel(cairo_surface_t* image, int x, int y)
{
    const std::uint32_t word = Corvex::Testing::ReadImageWord(image, x, y);
    return Core::CColor(static_cast<unsigned char>((word >> 16) & 0xFF),
        static_cast<unsigned char>((word >> 8) & 0xFF), static_cast<unsigned char>(word & 0xFF));
}

// Every redraw request of a drawer, in order, while it is alive.
class CRedrawRecorder final
{
public:
    explicit CRedrawRecorder(Core::TIArgEventProvider<const Core::C2DRectangle&>& events)
        : events(events)
    {
        events.AddListener(listener);
    }
    CRedrawRecorder(const CRedrawRecorder&) = delete;
    CRedrawRecorder& operator=(const CRedrawRecorder&) = delete;
    ~CRedrawRecorder() { events.RemoveListener(listener); }

    [[nodiscard]] std::vector<Core::C2DRectangle> Take()
    {
        std::vector<Core::C2DRectangle> taken;
        taken.swap(requests);
        return taken;
    }

private:
    void Record(const Core::C2DRectangle& area) { requests.push_back(area); }

    Core::TIArgEventProvider<const Core::C2DRectangle&>& events;
    std::vector<Core::C2DRectangle> requests;
    Core::TArgCommand<CRedrawRecorder, const Core::C2DRectangle&> listener{
        this, &CRedrawRecorder::Record};
};

} // namespace Mirren::DataModel::GUIWidgets::WidgetTesting

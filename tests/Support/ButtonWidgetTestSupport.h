// What the button widget tests share: images that tell by their colour which state image or
// which frame was drawn, reading a pixel of a capture, and counters of gesture brackets and of
// action runs.
#pragma once

#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "tests/Support/SolidTestImage.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>

namespace Corvex::Testing
{

// A vertical strip of square frames: frame f has red 255 f / (frames - 1), the strip of state s
// green 51 s, and blue is 255, so that one pixel tells the frame and the strip drawn.
class CFrameStripTestImage final : public Mirren::Graphics::ISharedImageResource
{
public:
    CFrameStripTestImage(int frames, int stateIndex, int side)
        : frames(frames), stateIndex(stateIndex), side(side)
    {
    }

    void Draw(Mirren::Graphics::IDrawSurface& surface) override
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            surface.GetSource().SetRGB(frames > 1 ? frame / (frames - 1.0) : 0.0,
                0.2 * stateIndex, 1.0);
            surface.GetPath().Clear();
            surface.GetPath().Rectangle(0.0, frame * static_cast<double>(side), side, side);
            surface.FillPath();
        }
    }
    [[nodiscard]] bool HitTest(const Mirren::Core::C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return true; }
    [[nodiscard]] Mirren::Core::C2DSize GetSize() const override { return {side, side * frames}; }
    [[nodiscard]] Mirren::Graphics::ISharedBitmap* GetBitmapForScale(double) override
    {
        return nullptr;
    }
    [[nodiscard]] bool HasTransparency() override { return false; }
    void SetPadEdges(bool) override {}
    [[nodiscard]] const void* GetNativeImage() const override { return this; }

private:
    int frames;
    int stateIndex;
    int side;
};

struct CTestPixel
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The pixel of an image surface of format ARGB32 or RGB24.
[[nodiscard]] inline CTestPixel ReadTestPixel(cairo_surface_t* image, Mirren::Core::C2DPoint at)
{
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, data + at.y * stride + at.x * 4, sizeof pixel);
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
        static_cast<int>(pixel & 0xFF)};
}

// Counts the begins and ends of a gesture bracket.
class CCaptureCounter final
{
public:
    explicit CCaptureCounter(Mirren::Core::IConstCapture& capture) : capture(capture)
    {
        capture.GetBeginCaptureEvent().AddListener(beginListener);
        capture.GetEndCaptureEvent().AddListener(endListener);
    }
    CCaptureCounter(const CCaptureCounter&) = delete;
    CCaptureCounter& operator=(const CCaptureCounter&) = delete;
    ~CCaptureCounter()
    {
        capture.GetBeginCaptureEvent().RemoveListener(beginListener);
        capture.GetEndCaptureEvent().RemoveListener(endListener);
    }

    int begins = 0;
    int ends = 0;

private:
    void OnBegin() { ++begins; }
    void OnEnd() { ++ends; }

    Mirren::Core::IConstCapture& capture;
    Mirren::Core::TCommand<CCaptureCounter> beginListener{this, &CCaptureCounter::OnBegin};
    Mirren::Core::TCommand<CCaptureCounter> endListener{this, &CCaptureCounter::OnEnd};
};

// A command that counts its runs.
class CRunCounter final : public Mirren::Core::ICommand
{
public:
    void Execute() override { ++runs; }

    int runs = 0;
};

} // namespace Corvex::Testing

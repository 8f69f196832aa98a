// 64 horizontal linear meters moved to random positions and repainted through the rectangles
// they ask to redraw (the band between the old and the new boundary, and the thumb's two
// places), against the same moves with every bar repainted whole.
#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Graphics/CairoBitmap.h"
#include "Mirren/Graphics/CairoDrawSurface.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SharedImageResource.h"

#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace
{

using namespace Mirren;
using namespace Mirren::DataModel;

constexpr int kMeters = 64;
constexpr int kBarWidth = 256;
constexpr int kBarHeight = 16;
// Leaves room above the 16-pixel bar for the thumb, which is made kRowHeight - 2 = 20 pixels high.
constexpr int kRowHeight = 22;
// Positions prepared per meter. CBenchScreen draws kMoves * kMeters = 65536 of them and starts
// over when they run out.
constexpr int kMoves = 1024;
constexpr const char* kBands = "RepaintBands";
constexpr const char* kWholeBars = "RepaintWholeBars";

// A bar picture as skins bring them: a bitmap with a gradient and an alpha channel, painted
// pixel by pixel over what lies behind.
class CBenchBarImage final : public Graphics::ISharedImageResource
{
public:
    CBenchBarImage(Core::C2DSize size, double red)
        : size(size),
          pixels(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height))
    {
        cairo_t* const context = cairo_create(pixels);
        // Runs from top to bottom. Both stops have an alpha below one, so painting the image has
        // to blend, which is what HasTransparency reports.
        cairo_pattern_t* const gradient = cairo_pattern_create_linear(0.0, 0.0, 0.0, size.height);
        cairo_pattern_add_color_stop_rgba(gradient, 0.0, red, 0.5, 0.9, 0.95);
        cairo_pattern_add_color_stop_rgba(gradient, 1.0, red * 0.5, 0.2, 0.4, 0.8);
        cairo_set_source(context, gradient);
        cairo_paint(context);
        // The context holds its own reference to the pattern while it is the source, so this gives
        // up only the reference made here. Likewise pixels outlives the context destroyed next.
        cairo_pattern_destroy(gradient);
        cairo_destroy(context);
        bitmap = std::make_unique<Graphics::CCairoBitmap>(pixels);
    }
    ~CBenchBarImage() override
    {
        // The bitmap was made over pixels, so it goes first, before the surface under it is
        // released.
        bitmap.reset();
        cairo_surface_destroy(pixels);
    }
    // A copy would hold the same cairo surface and release it a second time.
    CBenchBarImage(const CBenchBarImage&) = delete;
    CBenchBarImage& operator=(const CBenchBarImage&) = delete;

    void Draw(Graphics::IDrawSurface& surface) override
    {
        // Draws the whole image at the origin. Placing it and cutting it down are left to the
        // transform and clip already set on the surface, which is how a narrow band comes to cost
        // less than a full bar.
        surface.GetSource().SetBitmap(*bitmap, 0.0, 0.0, Graphics::kExtendNone,
            Graphics::kFilterFast);
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0.0, 0.0, size.width, size.height);
        surface.FillPath();
    }
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return true; }
    [[nodiscard]] Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] Graphics::ISharedBitmap* GetBitmapForScale(double) override { return nullptr; }
    [[nodiscard]] bool HasTransparency() override { return true; }
    void SetPadEdges(bool) override {}
    [[nodiscard]] const void* GetNativeImage() const override { return this; }

private:
    Core::C2DSize size;
    cairo_surface_t* pixels;
    std::unique_ptr<Graphics::CCairoBitmap> bitmap;
};

// One meter on its own parameter, with the redraw requests its drawer sent since the last paint.
struct CBenchMeter
{
    CBenchMeter()
    {
        param.GetWritableInfo().SetType(Objects::kParamTypeReal);
        // Matches the 0..1 range from which CBenchScreen draws its positions.
        param.GetWritableInfo().SetMax(1.0);
        meter.GetViewer().Connect(&param);
        GUIWidgets::CGUIImageParamLinearMeterGraphics& drawer = meter.GetDrawer();
        GUIWidgets::CMultiBitmapLinearDrawer& bar = drawer.GetBar();
        bar.SetHorizontal(true);
        bar.SetMarginBefore(4);
        bar.SetMarginAfter(4);
        (void)bar.GetNormalImages().SetImage(1,
            new CBenchBarImage({kBarWidth, kBarHeight}, 0.1), nullptr);
        (void)bar.GetSelectedImages().SetImage(1,
            new CBenchBarImage({kBarWidth, kBarHeight}, 0.9), nullptr);
        (void)drawer.GetThumb().GetImages().SetImage(1,
            new CBenchBarImage({9, kRowHeight - 2}, 1.0), nullptr);
        // Sizes follow from the images, so the order counts: images first, then the bar and the
        // thumb fitted to them, and last the drawer set to its preferred size.
        bar.FitToImages();
        drawer.GetThumb().FitSizeToImages();
        drawer.SetSize(drawer.GetPreferredSize());
        // Room for 16 rectangles up front, so that recording up to that many does not allocate
        // inside the timed loop.
        requests.reserve(16);
        // Attached last, so redraw requests raised by the set-up above are not recorded.
        drawer.GetRedrawEvents().AddListener(recorder);
    }
    // recorder is declared after meter and so destroyed before it; without this the drawer would
    // still list a listener that is gone.
    ~CBenchMeter() { meter.GetDrawer().GetRedrawEvents().RemoveListener(recorder); }
    CBenchMeter(const CBenchMeter&) = delete;
    CBenchMeter& operator=(const CBenchMeter&) = delete;

    void Record(const Core::C2DRectangle& area) { requests.push_back(area); }

    Objects::CCaptureParam param;
    GUIWidgets::CGUIImageParamLinearMeter meter;
    std::vector<Core::C2DRectangle> requests;
    // Holds a pointer to this object, one reason why copying is deleted.
    Core::TArgCommand<CBenchMeter, const Core::C2DRectangle&> recorder{this, &CBenchMeter::Record};
};

// The meters in a column on one screen surface, and the positions they are moved to.
struct CBenchScreen
{
    CBenchScreen()
        : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kBarWidth + 16,
              kMeters * kRowHeight))
    {
        cairo_t* const context = cairo_create(image);
        surface = std::make_unique<Graphics::CairoDrawSurface>(context);
        // Gives up only this function's reference; the surface goes on drawing through the
        // context, so it has to keep one of its own.
        cairo_destroy(context);
        for (int i = 0; i < kMeters; ++i)
            meters.push_back(std::make_unique<CBenchMeter>());
        // A fixed seed gives both benchmarks the same moves. Drawing them here keeps the random
        // generator out of the timed loop.
        std::mt19937 random(86);
        std::uniform_real_distribution<double> position(0.0, 1.0);
        for (int i = 0; i < kMoves * kMeters; ++i)
            positions.push_back(position(random));
    }
    ~CBenchScreen()
    {
        // Taken down from the users to what they use: the drawing surface goes before the image it
        // draws on.
        meters.clear();
        surface.reset();
        cairo_surface_destroy(image);
    }
    CBenchScreen(const CBenchScreen&) = delete;
    CBenchScreen& operator=(const CBenchScreen&) = delete;

    // Paints the meter at row once through a clip of the areas (meter coordinates), as a window
    // paints its accumulated update region.
    void Paint(int row, const Core::C2DRectangle* areas, std::size_t count)
    {
        // A move that asked for no redraw costs no paint.
        if (count == 0)
            return;
        const double top = static_cast<double>(row) * kRowHeight;
        // Clips only ever narrow within a saved state, so without this pair the clip of one row
        // would shut out the next, and the translations would add up.
        surface->SaveState();
        // The areas may overlap, as where the thumb lies over the band. Winding clips to their
        // union, while the even-odd rule would leave out parts covered twice.
        surface->GetSettings().SetFillRule(Graphics::kFillRuleWinding);
        surface->GetPath().Clear();
        // The path is built before the translation, so the row's offset is added by hand: in row 3
        // top is 66, and an area at y 2 is clipped at 68.
        for (std::size_t i = 0; i < count; ++i)
            surface->GetPath().Rectangle(areas[i].x, top + areas[i].y, areas[i].width,
                areas[i].height);
        surface->ClipWithPath();
        // Comes after the clip, which is already in screen coordinates, and lets the drawer paint
        // in its own.
        surface->GetTransform().Translate(0.0, top);
        meters[static_cast<std::size_t>(row)]->meter.GetDrawer().Draw(*surface);
        surface->RestoreState();
    }
    // Moves every meter to its next position, then repaints what it asked for, or all of it.
    void MoveAndRepaint(bool isWhole)
    {
        for (int row = 0; row < kMeters; ++row)
        {
            CBenchMeter& meter = *meters[static_cast<std::size_t>(row)];
            // Drops the rectangles of the previous move, so that those present after SetValue
            // belong to this one. They are read straight away, which relies on the redraw events
            // arriving during that call.
            meter.requests.clear();
            meter.param.SetValue(positions[next]);
            // Carries on across iterations and wraps from 65535 to 0, so the sequence repeats
            // after 1024 calls.
            next = (next + 1) % positions.size();
            if (isWhole)
            {
                // The requests were recorded in this mode too, so the two benchmarks differ in the
                // area painted and not in the cost of moving the value.
                const Core::C2DRectangle whole({0, 0}, meter.meter.GetDrawer().GetSize());
                Paint(row, &whole, 1);
                continue;
            }
            Paint(row, meter.requests.data(), meter.requests.size());
        }
        // Makes cairo finish pending drawing on the image, so that its cost falls within the
        // iteration that caused it.
        cairo_surface_flush(image);
    }

    cairo_surface_t* image;
    std::unique_ptr<Graphics::CairoDrawSurface> surface;
    std::vector<std::unique_ptr<CBenchMeter>> meters;
    std::vector<double> positions;
    std::size_t next = 0;
};

void RepaintBands(benchmark::State& state)
{
    // Built before the loop, so images, meters and positions are not timed. RepaintWholeBars makes
    // its own screen and thus starts from the same first position.
    CBenchScreen screen;
    for (auto _ : state)
        screen.MoveAndRepaint(false);
}

void RepaintWholeBars(benchmark::State& state)
{
    CBenchScreen screen;
    for (auto _ : state)
        screen.MoveAndRepaint(true);
}

BENCHMARK(RepaintBands)->Name(kBands)->Unit(benchmark::kMicrosecond);
BENCHMARK(RepaintWholeBars)->Name(kWholeBars)->Unit(benchmark::kMicrosecond);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    // A result of 0.25 would mean that painting the bands takes a quarter of the time of painting
    // whole meters, with the moves counted on both sides.
    std::printf("\n%d meters moved and repainted through their redraw bands / repainted whole "
                "(lower is faster): %.4f\n",
        kMeters, reporter.GetRatio(kBands, kWholeBars));
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}

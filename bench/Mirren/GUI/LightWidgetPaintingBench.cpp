// What painting a skin's light widget tree costs: a whole 1280 x 800 editor of a few hundred
// widgets (panels, texts, film-strip knobs, some translucent or buffered) repainted in a headless
// top-level window through the light widget adapter that hosts it, and one knob turned and its
// area of the window repainted; each as a ratio to one cairo fill of the same area in the same
// run.
#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/Graphics/CairoDrawSurface.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/MultiFilmStripDrawer.h"
#include "Mirren/Graphics/SharedBitmapResource.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Mirren/GUI/LightWidgetBase.h"
#include "Mirren/GUI/WidgetAdapter.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Module.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "bench/Support/HeadlessWindow.h"
#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using namespace Mirren;
using Core::C2DPoint;
using Core::C2DSize;
using Core::CColor;

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;
constexpr int kPanelColumns = 6;
constexpr int kPanelRows = 4;
constexpr int kKnobsPerPanel = 8;
constexpr int kKnobFrames = 64;
constexpr int kKnobSize = 48;

using CTextValue = Core::TValue<const char*, Core::CEventProvider, Core::StringEqualFunctor>;

// A light widget over a graphics object it owns.
class CBenchWidget final : public GUI::CLightWidget
{
public:
    explicit CBenchWidget(std::unique_ptr<Graphics::I2DGraphics> ownGraphics)
        : graphics(std::move(ownGraphics))
    {
        ConnectGraphics();
    }
    ~CBenchWidget() override { RemoveAllChildren(); }

    using CLightWidget::GetGraphics;
    Graphics::I2DGraphics* GetGraphics() override { return graphics.get(); }

private:
    std::unique_ptr<Graphics::I2DGraphics> graphics;
};

// A surface over an ARGB32 image of its own.
class CImageSurface
{
public:
    CImageSurface(int width, int height)
        : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
    {
        cairo_t* const context = cairo_create(image);
        surface = std::make_unique<Graphics::CairoDrawSurface>(context);
        cairo_destroy(context);
    }
    ~CImageSurface()
    {
        surface.reset();
        cairo_surface_destroy(image);
    }
    CImageSurface(const CImageSurface&) = delete;
    CImageSurface& operator=(const CImageSurface&) = delete;

    cairo_surface_t* image;
    std::unique_ptr<Graphics::CairoDrawSurface> surface;
};

CBenchWidget* AddWidget(GUI::ILightWidget& parent, std::unique_ptr<Graphics::I2DGraphics> graphics,
                        C2DSize size, C2DPoint position)
{
    graphics->SetSize(size);
    auto* const widget = new CBenchWidget(std::move(graphics));
    widget->SetPosition(position);
    parent.AddChild(widget, 1, nullptr);
    return widget;
}

std::unique_ptr<Graphics::I2DGraphics> MakePanel(const CColor& color)
{
    return std::make_unique<Graphics::CColorDrawer>(color, true);
}

// A vertical strip of kKnobFrames frames with alpha, each frame a disc whose shade follows the
// frame.
Graphics::ISharedBitmap* MakeKnobStrip()
{
    auto* const strip = new Graphics::CDIBBitmap(C2DSize(kKnobSize, kKnobSize * kKnobFrames));
    std::unique_ptr<Graphics::IDrawSurface> surface(strip->OpenDrawSurface());
    for (int frame = 0; surface && frame < kKnobFrames; ++frame)
    {
        const double shade = frame / (kKnobFrames - 1.0);
        surface->GetSource().SetRGBA(shade, 0.4, 1.0 - shade, 0.9);
        surface->GetPath().Clear();
        surface->GetPath().Arc(kKnobSize / 2.0, kKnobSize * (frame + 0.5), kKnobSize / 2.0 - 2,
                               0.0, 360.0);
        surface->FillPath();
    }
    return strip;
}

// Each knob shares the one strip, as the graphic resources hand it out.
std::unique_ptr<Graphics::I2DGraphics> MakeKnob(const Graphics::ISharedBitmap& strip, int frame)
{
    auto knob = std::make_unique<Graphics::CMultiFilmStripDrawer>();
    knob->SetFrameCount(kKnobFrames);
    knob->GetImages().SetCount(1);
    Graphics::CSharedBitmapResource::CSettings settings;
    settings.hasAlpha = true;
    (void)knob->GetImages().SetImage(
        0, new Graphics::CSharedBitmapResource(strip.Clone(), "knob", settings), nullptr);
    knob->FitSizeToFrames();
    knob->SetFrameIndex(frame);
    return knob;
}

// One panel of the editor: a background, a title, a row of knobs with their labels, a
// translucent overlay; every third panel is buffered.
void AddPanel(GUI::ILightWidget& root, const Graphics::ISharedBitmap& strip, CTextValue& title,
              CTextValue& label, int column, int row)
{
    const int panelWidth = kWindowWidth / kPanelColumns;
    const int panelHeight = kWindowHeight / kPanelRows;
    CBenchWidget* const panel =
        AddWidget(root, MakePanel(CColor(40 + 10 * column, 50, 60 + 10 * row)),
                  C2DSize(panelWidth - 4, panelHeight - 4),
                  C2DPoint(column * panelWidth + 2, row * panelHeight + 2));
    panel->SetBuffered((column + row) % 3 == 0);
    auto titleText = std::make_unique<Graphics::CTextDrawer>(&title, false);
    titleText->SetRenderFlag(true);
    titleText->SetTextColor(CColor(230, 230, 230));
    AddWidget(*panel, std::move(titleText), C2DSize(panelWidth - 12, 20), C2DPoint(4, 4));
    for (int knob = 0; knob < kKnobsPerPanel; ++knob)
    {
        const C2DPoint at(4 + (knob % 4) * (kKnobSize + 2), 30 + (knob / 4) * (kKnobSize + 24));
        AddWidget(*panel, MakeKnob(strip, (knob * 7 + column) % kKnobFrames),
                  C2DSize(kKnobSize, kKnobSize), at);
        auto labelText = std::make_unique<Graphics::CTextDrawer>(&label, false);
        labelText->SetRenderFlag(true);
        AddWidget(*panel, std::move(labelText), C2DSize(kKnobSize, 16),
                  C2DPoint(at.x, at.y + kKnobSize + 2));
    }
    CBenchWidget* const overlay = AddWidget(*panel, MakePanel(CColor(255, 255, 255)),
                                            C2DSize(panelWidth / 2, 24),
                                            C2DPoint(panelWidth / 4, panelHeight - 40));
    overlay->SetOpacity(0.3f);
}

// The editor: a root background and its panels.
std::unique_ptr<CBenchWidget> MakeEditor(CTextValue& title, CTextValue& label)
{
    auto root = std::make_unique<CBenchWidget>(MakePanel(CColor(20, 20, 24)));
    root->SetSize(C2DSize(kWindowWidth, kWindowHeight));
    const std::unique_ptr<Graphics::ISharedBitmap> strip(MakeKnobStrip());
    for (int row = 0; row < kPanelRows; ++row)
        for (int column = 0; column < kPanelColumns; ++column)
            AddPanel(*root, *strip, title, label, column, row);
    return root;
}

constexpr const char* kBenchWindowClass = "LightWidgetPaintingBenchWindow";

// The editor in a shown 1280 x 800 top-level window of a fresh headless desktop, hosted by a light
// widget adapter that fills the client area, painted once as when the window was shown: caches
// are made and buffered panels are clean.
class CShownEditor
{
public:
    CShownEditor()
    {
        topLevel =
            BenchSupport::MakeHeadlessTopLevel(kBenchWindowClass, kWindowWidth, kWindowHeight);
        title.SetValue("Input strip");
        label.SetValue("Gain");
        auto root = MakeEditor(title, label);
        editor = root.get();
        adapter = std::make_unique<GUI::CLightWidgetAdapter>(root.release(), 1);
        isShown = topLevel != Platform::kNoWindow &&
                  adapter->CreateInParent(GUI::GetWidgetForWindow(topLevel));
        if (isShown)
            window = adapter->GetNativeHandle();
        Update();
    }
    ~CShownEditor()
    {
        adapter.reset();
        Platform::Headless::Reset();
    }
    CShownEditor(const CShownEditor&) = delete;
    CShownEditor& operator=(const CShownEditor&) = delete;

    // Whether the window and its adapter were made; a benchmark without them reports an error.
    [[nodiscard]] bool IsShown() const { return isShown; }
    // The whole client area invalidated (the adapter's window with it) and painted.
    void Repaint()
    {
        Platform::InvalidateRect(topLevel, nullptr, false);
        Update();
    }
    // What is invalid in the window and the adapter's window painted at once.
    void Update() { Platform::UpdateWindow(topLevel); }
    // What the adapter's window has to paint; empty when nothing.
    [[nodiscard]] Platform::CRect GetInvalidArea() const
    {
        Platform::CRect area;
        return Platform::GetUpdateRect(window, &area, false) ? area : Platform::CRect{};
    }

    CTextValue title;
    CTextValue label;
    CBenchWidget* editor = nullptr;

private:
    Platform::WindowHandle topLevel{};
    Platform::WindowHandle window{};
    std::unique_ptr<GUI::CLightWidgetAdapter> adapter;
    bool isShown = false;
};

void FillArea(Graphics::IDrawSurface& surface, int width, int height)
{
    surface.GetSource().SetRGB(0.2, 0.3, 0.4);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, width, height);
    surface.FillPath();
}

void BM_FillWindow(benchmark::State& state)
{
    CImageSurface target(kWindowWidth, kWindowHeight);
    for (auto _ : state)
    {
        FillArea(*target.surface, kWindowWidth, kWindowHeight);
        cairo_surface_flush(target.image);
    }
}
BENCHMARK(BM_FillWindow)->Unit(benchmark::kMicrosecond);

void BM_RepaintEditor(benchmark::State& state)
{
    CShownEditor shown;
    if (!shown.IsShown())
    {
        state.SkipWithError("the editor's window could not be made");
        return;
    }
    for (auto _ : state)
        shown.Repaint();
}
BENCHMARK(BM_RepaintEditor)->Unit(benchmark::kMicrosecond);

void BM_FillKnob(benchmark::State& state)
{
    CImageSurface target(kWindowWidth, kWindowHeight);
    for (auto _ : state)
    {
        FillArea(*target.surface, kKnobSize, kKnobSize);
        cairo_surface_flush(target.image);
    }
}
BENCHMARK(BM_FillKnob);

// One knob turned: its graphics ask for a redraw, which invalidates the knob's rectangle of the
// adapter's window, and the window paints that area of the tree.
void BM_RedrawKnob(benchmark::State& state)
{
    CShownEditor shown;
    if (!shown.IsShown())
    {
        state.SkipWithError("the editor's window could not be made");
        return;
    }
    GUI::ILightWidget* panel = nullptr;
    {
        std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(shown.editor->GetChildren());
        it->First();
        it->Next();
        panel = it->GetCurrent();
    }
    std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(panel->GetChildren());
    it->First();
    it->Next();
    GUI::ILightWidget* const knob = it->GetCurrent();
    auto& strip = dynamic_cast<Graphics::CMultiFilmStripDrawer&>(*knob->GetGraphics());
    // The knob's own request must make its rectangle, and only that, invalid; else the loop
    // would time a paint of nothing or of more than the knob.
    strip.SetFrameIndex(0);
    const C2DPoint at = knob->GetPositionInWindow();
    const Platform::CRect expected{at.x, at.y, at.x + kKnobSize, at.y + kKnobSize};
    if (shown.GetInvalidArea() != expected)
    {
        state.SkipWithError("turning the knob did not invalidate its rectangle of the window");
        return;
    }
    shown.Update();
    int frame = 0;
    for (auto _ : state)
    {
        frame = (frame + 1) % kKnobFrames;
        strip.SetFrameIndex(frame);
        shown.Update();
    }
}
BENCHMARK(BM_RedrawKnob);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    std::printf("Editor repaint / one window fill: %.1f\n",
                reporter.GetRatio("BM_RepaintEditor", "BM_FillWindow"));
    std::printf("Knob redraw / one knob-rectangle fill: %.1f\n",
                reporter.GetRatio("BM_RedrawKnob", "BM_FillKnob"));
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}

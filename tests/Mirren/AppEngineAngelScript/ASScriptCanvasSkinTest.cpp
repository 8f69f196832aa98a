// The graphics module under a real CANVAS element of the skin UI builder and the library's script
// engine: the draw function starts from the canvas's colour, scale and font, and what it changes
// of the drawing state (transform, line width, font) is gone in the next draw on the same
// surface; the skin's engines offer the GUI input module.
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"

#include "Mirren/AppEngine/ScriptCanvasGraphics.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Graphics/CurrentDrawSurface.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/Widget.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngineAngelScript
{
namespace
{

class ASScriptCanvasSkinTest : public ::testing::Test,
                               protected AppEngine::Testing::CSkinUIBuilderTestBase
{
protected:
    ASScriptCanvasSkinTest()
    {
        Model().GetObjects().SetMessageLog(&log);
        (void)handler.GetModelFactory().ExchangeScriptEngineFactory(&engines);
    }
    ~ASScriptCanvasSkinTest() override
    {
        skinData.Unload();
        (void)handler.GetModelFactory().ExchangeScriptEngineFactory(nullptr);
    }

    AppEngine::CScriptCanvasGraphics* BuildCanvas(const std::string& script)
    {
        return BuildCanvas({{"render_script", script.c_str()},
                            {"scaling", "2"},
                            {"width", "4"},
                            {"height", "4"},
                            {"text_color", "#00FF00"}});
    }

    AppEngine::CScriptCanvasGraphics* BuildCanvas(const CAttributeVector& attributes)
    {
        bool result = false;
        auto* const widget =
            BuildElementWidget<GUI::ILightWidget>(&AppEngine::CSkinUIElementsHandler::StartCanvas,
                                                  BuilderAttributes(attributes), &result);
        EXPECT_TRUE(result);
        // The skin compiles its scripts once it has read them all.
        auto* const engine =
            dynamic_cast<CASAppScriptEngine*>(handler.GetModelFactory().GetScriptEngine());
        EXPECT_TRUE(engine != nullptr && engine->CompileScripts(&log));
        return widget != nullptr
                   ? dynamic_cast<AppEngine::CScriptCanvasGraphics*>(widget->GetGraphics())
                   : nullptr;
    }

    CASAppScriptEngineFactory engines;
};

// The number of pixels from (x, y) on, one step of (dx, dy) at a time, whose alpha is above half.
int CountCoveredCanvasPixels(const Graphics::Testing::CImageTarget& target, int x, int y, int dx,
                             int dy, int count)
{
    int covered = 0;
    for (int step = 0; step < count; ++step)
    {
        if ((target.Pixel(x + step * dx, y + step * dy) >> 24) > 0x80u)
            ++covered;
    }
    return covered;
}

// Makes every pixel of the target transparent again, leaving its surface's drawing state alone:
// the draws of a canvas share one surface, so what a draw leaves in that state reaches the next.
void ClearCanvasTarget(const Graphics::Testing::CImageTarget& target)
{
    cairo_t* const clearing = cairo_create(target.image);
    cairo_set_operator(clearing, CAIRO_OPERATOR_CLEAR);
    cairo_paint(clearing);
    cairo_destroy(clearing);
}

TEST_F(ASScriptCanvasSkinTest, ADrawStartsFromTheCanvasColourAndScaleAndItsChangesDoNotLast)
{
    AppEngine::CScriptCanvasGraphics* const canvas = BuildCanvas(
        "if (Mn::Keyboard::IsCmdKeyDown()) return;"
        " Mn::Graphics::Context@ c = Mn::Graphics::GetCurrentContext();"
        " c.path.Rectangle(0, 0, 2, 2); c.FillPath(); c.path.Clear();"
        " c.settings.set_lineWidth(3); c.transform.Translate(2, 2); c.transform.Scale(3, 3);");
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->GetScript(), nullptr);
    Graphics::Testing::CImageTarget target(8, 8);
    for (int draw = 0; draw < 2; ++draw)
    {
        SCOPED_TRACE(draw);
        ClearCanvasTarget(target);
        canvas->Draw(*target.surface);
        EXPECT_EQ(Graphics::GetCurrentDrawSurface(), nullptr);
        // The 2-unit square at the canvas's scale of 2, in its text colour, at the origin.
        EXPECT_EQ(target.Pixel(0, 0), 0xff00ff00u);
        EXPECT_EQ(target.Pixel(3, 3), 0xff00ff00u);
        EXPECT_EQ(target.Pixel(4, 4) >> 24, 0u);
        EXPECT_EQ(target.Pixel(7, 7) >> 24, 0u);
    }
    std::string messages;
    for (const auto& entry : log.GetEntries())
        messages += std::string(entry.message.c_str()) + "\n";
    EXPECT_FALSE(IsLogged(Core::kMessageTypeError, "")) << messages;
}

TEST_F(ASScriptCanvasSkinTest, ALineWidthSetInOneDrawIsGoneInTheNext)
{
    // A horizontal line stroked with the width the draw starts from, then a wider one set.
    AppEngine::CScriptCanvasGraphics* const canvas = BuildCanvas(
        {{"render_script", "Mn::Graphics::Context@ c = Mn::Graphics::GetCurrentContext();"
                           " c.path.MoveTo(0, 4); c.path.LineTo(8, 4); c.StrokePath();"
                           " c.path.Clear(); c.settings.set_lineWidth(6);"},
         {"scaling", "2"},
         {"width", "8"},
         {"height", "8"},
         {"text_color", "#00FF00"}});
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->GetScript(), nullptr);
    Graphics::Testing::CImageTarget target(16, 16);
    for (int draw = 0; draw < 3; ++draw)
    {
        SCOPED_TRACE(draw);
        ClearCanvasTarget(target);
        canvas->Draw(*target.surface);
        // The default width of 2 at the canvas's scale of 2: four rows around y = 8.
        EXPECT_EQ(CountCoveredCanvasPixels(target, 5, 0, 0, 1, 16), 4);
        EXPECT_EQ(target.Pixel(5, 6), 0xff00ff00u);
        EXPECT_EQ(target.Pixel(5, 9), 0xff00ff00u);
        EXPECT_EQ(target.Pixel(5, 5) >> 24, 0u);
        EXPECT_EQ(target.Pixel(5, 10) >> 24, 0u);
    }
    EXPECT_FALSE(IsLogged(Core::kMessageTypeError, ""));
}

TEST_F(ASScriptCanvasSkinTest, ADrawStartsFromTheCanvasFontWhateverTheLastDrawSelected)
{
    // The width of a text in the draw's font, shown as a bar that long; then another font is
    // selected for the rest of the draw.
    const char* const script =
        "Mn::Graphics::Context@ c = Mn::Graphics::GetCurrentContext();"
        " Mn::Graphics::XYCoordinates size = c.font.GetTextSize(\"WWW\");"
        " c.path.Rectangle(0, 0, size.x, 2); c.FillPath(); c.path.Clear();"
        " c.font.SelectFontFace(\"DejaVu Serif\", Mn::Graphics::kFontSlantItalic,"
        " Mn::Graphics::kFontWeightBold); c.font.SetFontSize(3);";
    int widths[2] = {0, 0};
    const char* const sizes[2] = {"10", "20"};
    for (int font = 0; font < 2; ++font)
    {
        SCOPED_TRACE(sizes[font]);
        AppEngine::CScriptCanvasGraphics* const canvas = BuildCanvas({{"render_script", script},
                                                                      {"scaling", "1"},
                                                                      {"width", "96"},
                                                                      {"height", "4"},
                                                                      {"font_size", sizes[font]},
                                                                      {"text_color", "#00FF00"}});
        ASSERT_NE(canvas, nullptr);
        ASSERT_NE(canvas->GetScript(), nullptr);
        Graphics::Testing::CImageTarget target(96, 4);
        for (int draw = 0; draw < 2; ++draw)
        {
            ClearCanvasTarget(target);
            canvas->Draw(*target.surface);
            const int width = CountCoveredCanvasPixels(target, 0, 1, 1, 0, 96);
            if (draw == 0)
                widths[font] = width;
            else
                EXPECT_EQ(width, widths[font]) << "the font of the earlier draw was kept";
        }
        EXPECT_GT(widths[font], 0);
        EXPECT_LT(widths[font], 96);
    }
    // Twice the font size, about twice the text.
    EXPECT_NEAR(widths[1], 2 * widths[0], 3) << widths[0] << " " << widths[1];
    EXPECT_FALSE(IsLogged(Core::kMessageTypeError, ""));
}

} // namespace
} // namespace Mirren::AppEngineAngelScript

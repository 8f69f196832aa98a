// The graphics module under a real CANVAS element of the skin UI builder and the library's script
// engine: the draw function starts from the canvas's colour and scale, and what it changes of
// the drawing state is gone in the next draw; the skin's engines offer the GUI input module.
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"

#include "Mirren/AppEngine/ScriptCanvasGraphics.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Graphics/CurrentDrawSurface.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/GUI/LightWidget.h"
#include "Mirren/GUI/Widget.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"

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
        bool result = false;
        auto* const widget = BuildElementWidget<GUI::ILightWidget>(
            &AppEngine::CSkinUIElementsHandler::StartCanvas,
            BuilderAttributes({{"render_script", script.c_str()},
                               {"scaling", "2"},
                               {"width", "4"},
                               {"height", "4"},
                               {"text_color", "#00FF00"}}),
            &result);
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

TEST_F(ASScriptCanvasSkinTest, ADrawStartsFromTheCanvasColourAndScaleAndItsChangesDoNotLast)
{
    AppEngine::CScriptCanvasGraphics* const canvas = BuildCanvas(
        "if (Mn::Keyboard::IsCmdKeyDown()) return;"
        " Mn::Graphics::Context@ c = Mn::Graphics::GetCurrentContext();"
        " c.path.Rectangle(0, 0, 2, 2); c.FillPath(); c.path.Clear();"
        " c.settings.set_lineWidth(3); c.transform.Translate(2, 2); c.transform.Scale(3, 3);");
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->GetScript(), nullptr);
    for (int draw = 0; draw < 2; ++draw)
    {
        SCOPED_TRACE(draw);
        Graphics::Testing::CImageTarget target(8, 8);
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

} // namespace
} // namespace Mirren::AppEngineAngelScript

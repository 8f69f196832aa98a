// A whole skin with scripts in a skin widget on the headless desktop, with the engines the
// scripting libraries register when they load: a variable computed by a build-time script, a
// model script that sets a value as the module is built, a timer whose trigger script changes a
// value whose change script sets another, and a canvas that paints from both; the skin's model
// is built twice (its MODEL, then its user interface), and the JIT is on unless the skin says
// otherwise. A NaN opacity, from the skin's text or a script, changes no opacity.
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"

#include "Mirren/AngelScriptEngine/ASEngine.h"
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "Mirren/System/TimerSerializer.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Mirren::AppEngineAngelScript
{
namespace
{

// The period of the skin's timer.
constexpr int kTickMs = 100;

// A frameless top-level window for the skin.
class CScriptedSkinWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner, {"::_Mirren_AppEngineAngelScript_ScriptedSkinClass_", 0,
                                          Platform::Style::Popup, 0});
    }
};

// The skin: a 20 x 20 square in the colour the build-time script gives "panel_color", then a
// 40 x 20 canvas painting red from "lamp" and blue from "shade".
std::string ScriptedSkin(const std::string& reportPath, const char* jitSetting)
{
    return std::string("<SKIN width='60' height='20' background_color='#000000'"
                       " show_messages='false' show_warnings='true' show_info='true'"
                       " build_time_script_include='build.as' log_file_path='") +
           reportPath + "'>" +
           "<VARIABLE id='panel_color' script='return panelColor();'/>"
           "<MODEL " +
           jitSetting +
           ">"
           "<PARAM id='level' max='1' on_value_changed_script='lamp = level;'/>"
           "<PARAM id='lamp' max='1'/><PARAM id='shade' max='1'/>"
           "<TIMER id='tick' refresh_time_ms='" +
           std::to_string(kTickMs) +
           "'/>"
           "<SCRIPT script='bool isSet = setShade(); bool setShade() { shade = 1; return true; }'"
           " requires='level;lamp;shade'/>"
           "<ACTION_TRIGGER event_id='tick.elapsed' script='level = 0.5;'/>"
           "</MODEL>"
           "<ROW><WIDGET width='20' height='20' background_color='$panel_color$'/>"
           "<CANVAS id='view' width='40' height='20' requires='shade;lamp'"
           " render_script='Mn::Graphics::Context@ c = Mn::Graphics::GetCurrentContext();"
           " double red = lamp; double blue = shade; c.source.SetRGB(red, 0, blue);"
           " c.path.Rectangle(0, 0, 40, 20); c.FillPath(); c.path.Clear();'/>"
           "</ROW></SKIN>";
}

class ASSkinWidgetScriptsTest : public ::testing::Test
{
protected:
    ASSkinWidgetScriptsTest()
        : folder(std::filesystem::temp_directory_path() /
                 ("corvex-scripted-skin-" + std::to_string(::getpid())))
    {
        Platform::Headless::Reset();
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "build.as")
            << "string panelColor() { return \"#30C0\" + \"60\"; }\n";
        window.SetPosition({10, 10});
        window.SetSize({60, 20});
    }
    ~ASSkinWidgetScriptsTest() override
    {
        window.Destroy();
        Platform::Headless::Reset();
        std::filesystem::remove_all(folder);
    }

    // Loads the skin with the MODEL attribute jitSetting and shows it; false when either failed.
    bool LoadAndShow(const char* jitSetting)
    {
        return LoadAndShowSkin(ScriptedSkin(ReportPath(), jitSetting));
    }

    // Loads the skin text and shows it; false when either failed.
    bool LoadAndShowSkin(const std::string& text)
    {
        const std::string skin = (folder / "skin.xml").string();
        std::ofstream(skin) << text;
        if (!widget.Load(skin.c_str(), 1.0, true))
            return false;
        if (!window.Create(Platform::kNoWindow) || !widget.CreateInWindow(&window))
            return false;
        Platform::Headless::Pump();
        return true;
    }

    [[nodiscard]] std::string ReportPath() const { return (folder / "load.log").string(); }
    [[nodiscard]] std::string Report() const
    {
        std::ifstream in(ReportPath());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The pixel (x, y) of the window as 0xRRGGBB.
    uint32_t Pixel(int x, int y)
    {
        cairo_surface_t* const picture = Platform::Headless::Capture(window.GetNativeHandle());
        if (picture == nullptr)
            return 0xFFFFFFFFu;
        cairo_surface_flush(picture);
        const unsigned char* const row =
            cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
        cairo_surface_destroy(picture);
        return pixel;
    }

    double Value(const char* id)
    {
        const auto* const param = widget.GetSkinData()
                                      .GetSkinModel()
                                      ->GetObjects()
                                      .GetTypedObject<AppEngine::ISkinModel::Param>(id, false);
        return param != nullptr ? param->GetValue() : -1.0;
    }

    CASAppScriptEngine* Engine()
    {
        return dynamic_cast<CASAppScriptEngine*>(
            widget.GetSkinData().GetSkinModel()->PeekScriptEngine());
    }

    std::filesystem::path folder;
    // Destroyed after the window, whose content it is.
    AppEngine::CGUISkinWidget widget;
    CScriptedSkinWindow window;
};

TEST_F(ASSkinWidgetScriptsTest, ScriptsSetValuesThatTheSkinShows)
{
    ASSERT_TRUE(LoadAndShow("")) << Report();
    const std::string report = Report();
    EXPECT_NE(report.find("Skin loading successful"), std::string::npos) << report;
    EXPECT_EQ(report.find("There were"), std::string::npos) << report;
    ASSERT_NE(Engine(), nullptr);
    EXPECT_TRUE(Engine()->GetEngine().IsJitRunning());

    // The build-time colour, then the canvas in the blue that the model's script set.
    EXPECT_EQ(Pixel(10, 10), 0x30C060u);
    EXPECT_EQ(Pixel(40, 10), 0x0000FFu);
    EXPECT_EQ(Value("lamp"), 0.0);

    // The timer's trigger sets the level, whose change script lights the lamp.
    // The skin's timers share one that ticks once per grid step of the serializer.
    for (int elapsedMs = 0; elapsedMs < kTickMs; elapsedMs += System::CTimerSerializer::kGridMs)
    {
        Platform::Headless::AdvanceClock(System::CTimerSerializer::kGridMs);
        Platform::Headless::Pump();
    }
    EXPECT_EQ(Value("level"), 0.5);
    EXPECT_EQ(Value("lamp"), 0.5);
    Platform::InvalidateRect(window.GetNativeHandle(), nullptr, false);
    Platform::Headless::Pump();
    const uint32_t canvas = Pixel(40, 10);
    EXPECT_NEAR(static_cast<double>(canvas >> 16), 128.0, 1.0);
    EXPECT_EQ(canvas & 0xFFFFu, 0x00FFu);
}

TEST_F(ASSkinWidgetScriptsTest, TheSkinCanSwitchTheJitOff)
{
    ASSERT_TRUE(LoadAndShow("script_jit_enabled='false'")) << Report();
    ASSERT_NE(Engine(), nullptr);
    EXPECT_FALSE(Engine()->GetEngine().IsJitRunning());
    EXPECT_EQ(Pixel(40, 10), 0x0000FFu);
}

// A skin whose first widget is given "nan" for its opacity, and whose timer's script writes a NaN
// to the second widget's opacity and to the window's.
std::string NaNOpacitySkin(const std::string& reportPath)
{
    return "<SKIN width='40' height='20' background_color='#000000'"
           " show_messages='false' show_warnings='true' show_info='true' log_file_path='" +
           reportPath +
           "'>"
           "<MODEL><TIMER id='tick' refresh_time_ms='" +
           std::to_string(kTickMs) +
           "'/></MODEL>"
           "<ROW><WIDGET id='k' width='20' height='20' background_color='#FF0000' opacity='nan'/>"
           "<WIDGET id='w' width='20' height='20' background_color='#00FF00' opacity='0.5'/>"
           "</ROW>"
           "<ACTION_TRIGGER event_id='tick.elapsed' requires='k.opacity;w.opacity;window.opacity'"
           " script='double big = 1e308; double endless = big * 10;"
           " w.opacity = endless - endless; window.opacity = endless - endless;'/>"
           "</SKIN>";
}

TEST_F(ASSkinWidgetScriptsTest, ANaNOpacityFromTheSkinOrAScriptLeavesTheOpacityAsItWas)
{
    ASSERT_TRUE(LoadAndShowSkin(NaNOpacitySkin(ReportPath()))) << Report();
    const std::string report = Report();
    EXPECT_EQ(report.find("There were"), std::string::npos) << report;
    EXPECT_EQ(Value("k.opacity"), 1.0);
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(Value("w.opacity"), 0.5);

    for (int elapsedMs = 0; elapsedMs < kTickMs; elapsedMs += System::CTimerSerializer::kGridMs)
    {
        Platform::Headless::AdvanceClock(System::CTimerSerializer::kGridMs);
        Platform::Headless::Pump();
    }
    EXPECT_EQ(Value("w.opacity"), 0.5);
    EXPECT_EQ(Value("window.opacity"), 1.0);
    EXPECT_EQ(window.GetOpacity(), 1.0F);
    EXPECT_FALSE(GUI::IsTranslucent(window.GetNativeHandle()));
    Platform::InvalidateRect(window.GetNativeHandle(), nullptr, false);
    Platform::Headless::Pump();
    EXPECT_NEAR(static_cast<double>((Pixel(30, 10) >> 8) & 0xFFu), 128.0, 1.0);
}

} // namespace
} // namespace Mirren::AppEngineAngelScript

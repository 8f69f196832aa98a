// A skin of parameter controls in a skin widget in a headless window, pictured in its states as
// injected input and the model take it through them, and compared with the reference pictures
// in tests/fixtures/skins/controls: a film-strip knob drawn by the test (its frame following the
// parameter, its state strips following the pointer and the button), a parameter text whose
// colour follows hover and focus, and a zoom selector that draws its frame white by default.
#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Mouse.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "tests/Mirren/AppEngine/SkinControlPicturesSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/TestFonts.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace
{

// A frameless top-level window for the pictured skin.
class CControlPictureWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(
            owner, {"::_Mirren_AppEngine_ControlPictureClass_", 0, Platform::Style::Popup, 0});
    }
};

struct CControlPictureRelease
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CControlPicture = std::unique_ptr<cairo_surface_t, CControlPictureRelease>;

using Testing::kControlPictureHeight;
using Testing::kControlPictureKnobSide;
using Testing::kControlPictureSelectorLeft;
using Testing::kControlPictureWidth;

constexpr int kKnobSide = kControlPictureKnobSide;

class SkinControlPicturesTest : public ::testing::Test
{
protected:
    SkinControlPicturesTest()
    {
        EXPECT_TRUE(Corvex::Testing::UseTestFonts());
        Platform::Headless::Reset();
        folder = std::filesystem::temp_directory_path() /
                 ("skin-control-pictures-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Testing::WriteControlPictureKnobStrips(folder);
        window.SetPosition({kLeft, kTop});
        window.SetSize({kWidth, kHeight});
    }
    ~SkinControlPicturesTest() override
    {
        window.Destroy();
        Platform::Headless::Reset();
        std::filesystem::remove_all(folder);
    }

    bool Open()
    {
        widget.SetShowMessages(false);
        const std::string skin = Testing::ControlPictureSkin(folder);
        const bool isLoaded = widget.Load(skin.c_str(), 1.0, false);
        EXPECT_TRUE(isLoaded) << skin;
        if (!isLoaded || !window.Create(Platform::kNoWindow) || !widget.CreateInWindow(&window))
            return false;
        Platform::Headless::Pump();
        return true;
    }

    // What the window presents now.
    CControlPicture Picture()
    {
        Platform::Headless::Pump();
        Platform::UpdateWindow(window.GetNativeHandle());
        Platform::Headless::Pump();
        return CControlPicture(Platform::Headless::Capture(window.GetNativeHandle()));
    }

    void ExpectPicture(const char* reference)
    {
        const CControlPicture picture = Picture();
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(Corvex::Testing::MatchesReference(picture.get(), reference));
    }

    static void MoveTo(int x, int y)
    {
        Platform::Headless::MouseMove(kLeft + x, kTop + y);
        Platform::Headless::Pump();
    }

    void SetGain(double value)
    {
        auto* const gain =
            widget.GetSkinData().GetSkinModel()->GetObjects().GetTypedObject<ISkinModel::Param>(
                "gain", false);
        ASSERT_NE(gain, nullptr);
        gain->SetValue(value);
        Platform::Headless::Pump();
    }

    static constexpr int kLeft = 10;
    static constexpr int kTop = 10;
    static constexpr int kWidth = kControlPictureWidth;
    static constexpr int kHeight = kControlPictureHeight;
    static constexpr int kSelectorLeft = kControlPictureSelectorLeft;

    std::filesystem::path folder;
    // Destroyed after the window, whose content it is.
    CGUISkinWidget widget;
    CControlPictureWindow window;
};

// At rest the knob shows the frame of its position in its normal strip, the text is white and
// the selector's frame white around the whole area; the pointer over the knob takes the hover
// strip, the button held the pushed strip; over the text, the text turns red, and once clicked
// (focused) and left, green; a drag on the selector frames its span in white.
TEST_F(SkinControlPicturesTest, TheControlsInTheirStates)
{
    ASSERT_TRUE(Open());
    MoveTo(kWidth - 1, kHeight + 20);
    ExpectPicture("skins/controls/rest-low.png");
    SetGain(10.0);
    ExpectPicture("skins/controls/rest-high.png");
    SetGain(5.0);
    MoveTo(kKnobSide / 2, kKnobSide / 2);
    ExpectPicture("skins/controls/knob-hover.png");
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
    Platform::Headless::Pump();
    ExpectPicture("skins/controls/knob-pushed.png");
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
    Platform::Headless::Pump();
    MoveTo(kKnobSide + 24, kKnobSide / 2);
    ExpectPicture("skins/controls/text-hover.png");
    Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
    Platform::Headless::Pump();
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
    Platform::Headless::Pump();
    MoveTo(kWidth - 1, kHeight + 20);
    ExpectPicture("skins/controls/text-focus.png");
    // A drag on the selector frames what it spans, in white without a "color".
    Platform::Headless::AdvanceClock(static_cast<int>(Platform::kDoubleClickMs) + 1);
    MoveTo(kSelectorLeft + 5, 4);
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
    Platform::Headless::Pump();
    MoveTo(kSelectorLeft + 30, 18);
    ExpectPicture("skins/controls/selector-drag.png");
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
    Platform::Headless::Pump();
}

} // namespace
} // namespace Mirren::AppEngine

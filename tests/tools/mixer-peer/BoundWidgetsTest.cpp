// The widgets of a skin found by the model object they are bound to, in a skin widget in a
// headless top-level window: where they are on the screen (a click there reaches them), whether
// they are shown, and what is not a control of the object.
#include "tools/mixer-peer/BoundWidgets.h"

#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvex::MixerPeer
{
namespace
{

class CBoundWidgetsTestWindow final : public Mirren::GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(
            owner, {"::_Corvex_Testing_BoundWidgetsClass_", 0, Platform::Style::Popup, 0});
    }
};

// Controls, without spacing, of "on" (a button in a row after a 50-pixel cell, as wide as the
// edit box below), "label" (a system edit box), "mode" (twice), "gain" (a hidden button and a
// text that only shows it) and "free" (nothing).
constexpr const char* kSkin =
    "<SKIN background_color='#FFFFFF'><MODEL><PARAM id='on' type='boolean'/>"
    "<PARAM id='mode' type='integer' max='3'/><PARAM id='gain' max='10'/>"
    "<PARAM id='free' max='1'/><STRING id='label' default='text'/></MODEL>"
    "<COLUMN spacing='0'><ROW spacing='0'><CELL width='50' height='20'/>"
    "<INVISIBLE_PARAM_BUTTON param_id='on' width='30' height='20'/></ROW>"
    "<TEXT_EDIT_BOX string_id='label' width='80' height='20'/>"
    "<ROW spacing='0'><INVISIBLE_PARAM_BUTTON param_id='mode' width='20' height='20'/>"
    "<INVISIBLE_PARAM_BUTTON param_id='mode' width='20' height='20'/></ROW>"
    "<INVISIBLE_PARAM_BUTTON param_id='gain' width='20' height='20' visible='false'/>"
    "<PARAM_TEXT param_id='gain' width='40' height='20'/></COLUMN></SKIN>";

constexpr int kWindowLeft = 30;
constexpr int kWindowTop = 50;

class BoundWidgetsTest : public ::testing::Test
{
protected:
    BoundWidgetsTest()
    {
        Platform::Headless::Reset();
        window.SetPosition({kWindowLeft, kWindowTop});
        window.SetSize({200, 200});
        widget.SetShowMessages(false);
    }
    ~BoundWidgetsTest() override
    {
        window.Destroy();
        Platform::Headless::Reset();
    }

    void Open()
    {
        ASSERT_TRUE(widget.Load(kSkin, 1.0, false));
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        ASSERT_TRUE(widget.CreateInWindow(&window));
        Platform::Headless::Pump();
    }

    [[nodiscard]] std::vector<CBoundWidget> Find(const char* id)
    {
        return FindBoundWidgets(widget, widget.GetNativeHandle(), id);
    }

    [[nodiscard]] double ValueOf(const char* id)
    {
        return widget.GetSkinData()
            .GetSkinModel()
            ->GetObjects()
            .GetTypedObject<Mirren::AppEngine::ISkinModel::ConstParam>(id, false)
            ->GetValue();
    }

    CBoundWidgetsTestWindow window;
    Mirren::AppEngine::CGUISkinWidget widget;
};

TEST_F(BoundWidgetsTest, EachControlOfTheObjectIsFoundWhereItIsAndWhetherItIsShown)
{
    Open();
    const struct
    {
        const char* id;
        size_t count;
        bool isShown;
        int width;
        int height;
    } kCases[] = {
        {"on", 1, true, 30, 20},
        // A windowed control as well as the light ones.
        {"label", 1, true, 80, 20},
        {"mode", 2, true, 20, 20},
        // The text that shows "gain" is no control of it; its button is hidden.
        {"gain", 1, false, 20, 20},
        {"free", 0, false, 0, 0},
        // An id the model does not hold.
        {"missing", 0, false, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id);
        const std::vector<CBoundWidget> found = Find(c.id);
        ASSERT_EQ(found.size(), c.count);
        for (const CBoundWidget& place : found)
        {
            EXPECT_EQ(place.isShown, c.isShown);
            EXPECT_EQ(place.rectangle.GetWidth(), c.width);
            EXPECT_EQ(place.rectangle.GetHeight(), c.height);
        }
    }
    // On the screen, after the window's corner and the row's first cell; the two of "mode" side
    // by side.
    const Platform::CRect on = Find("on").front().rectangle;
    EXPECT_EQ(on.left, kWindowLeft + 50);
    EXPECT_EQ(on.top, kWindowTop);
    const std::vector<CBoundWidget> modes = Find("mode");
    EXPECT_EQ(modes[1].rectangle.left, modes[0].rectangle.right);
}

TEST_F(BoundWidgetsTest, AClickInTheMiddleOfTheFoundRectangleReachesTheControl)
{
    Open();
    const Platform::CRect on = Find("on").front().rectangle;
    Platform::Headless::MouseMove((on.left + on.right) / 2, (on.top + on.bottom) / 2);
    Platform::Headless::Pump();
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, true);
    Platform::Headless::Pump();
    Platform::Headless::MouseButton(Platform::Headless::EMouseButton::Left, false);
    Platform::Headless::Pump();
    EXPECT_EQ(ValueOf("on"), 1.0);
}

} // namespace
} // namespace Corvex::MixerPeer

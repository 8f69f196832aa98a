// The text a skin's TOOLTIP element gives its tip window, seen on the headless desktop while the
// injected pointer rests on the tooltip's widget.
#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Platform/Controls.h"
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/Input.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "tests/Support/SkinWidgetPicture.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace
{

// Where the fixture puts its window on the desktop.
constexpr int kTooltipTextWindowLeft = 10;
constexpr int kTooltipTextWindowTop = 10;

class SkinTooltipTextTest : public ::testing::Test
{
protected:
    // The pointer at a point of the window's client area.
    static void MoveTo(int x, int y)
    {
        Platform::Headless::MouseMove(kTooltipTextWindowLeft + x, kTooltipTextWindowTop + y);
        Platform::Headless::Pump();
    }
    // The virtual clock moves on in steps of the skin's timer grid, each served.
    static void PassTime(int ms)
    {
        for (int passed = 0; passed < ms; passed += 10)
        {
            Platform::Headless::AdvanceClock(10);
            Platform::Headless::Pump();
        }
    }
    // Rests on the point until a tip would have shown.
    static void RestAt(int x, int y)
    {
        MoveTo(x, y);
        PassTime(Platform::Ttm::kDelayMs + 10);
    }

    // The text of the tip window shown now; empty when none is shown.
    static std::string ShownTooltipText()
    {
        for (Platform::WindowHandle window =
                 Platform::GetWindow(Platform::GetDesktopWindow(), Platform::Gw::Child);
             window != Platform::kNoWindow;
             window = Platform::GetWindow(window, Platform::Gw::HwndNext))
        {
            if (Platform::GetClassName(window) == Platform::kTooltipClass &&
                Platform::IsWindowVisible(window))
                return Platform::GetWindowText(window);
        }
        return {};
    }

    Corvex::Testing::CSkinWidgetPictureFixture frame{120, 120};
};

// Two widgets side by side: the first with a tooltip of its own text, the second with one that
// shows the string "label". Each tip shows its text while the pointer rests on its widget, and
// a new value of the string shows in the open tip at once.
TEST_F(SkinTooltipTextTest, ATooltipShowsItsOwnTextOrItsStringOnItsWidget)
{
    ASSERT_TRUE(frame.LoadAndShow(
        "<SKIN background_color='#FFFFFF'><MODEL><STRING id='label' default='Pan'/></MODEL>"
        "<ROW><WIDGET width='40' height='40'><TOOLTIP text='Input gain'/></WIDGET>"
        "<WIDGET width='40' height='40'><TOOLTIP string_id='label'/></WIDGET></ROW></SKIN>"));
    EXPECT_EQ(ShownTooltipText(), "");
    RestAt(20, 20);
    EXPECT_EQ(ShownTooltipText(), "Input gain");

    MoveTo(60, 20);
    EXPECT_EQ(ShownTooltipText(), "") << "leaving the first widget closes its tip";
    RestAt(60, 20);
    EXPECT_EQ(ShownTooltipText(), "Pan");

    auto* const label =
        frame.widget.GetSkinData().GetSkinModel()->GetObjects().GetTypedObject<ISkinModel::String>(
            "label", false);
    ASSERT_NE(label, nullptr);
    label->SetValue("Balance");
    Platform::Headless::Pump();
    EXPECT_EQ(ShownTooltipText(), "Balance");
}

} // namespace
} // namespace Mirren::AppEngine

// The text a skin's TOOLTIP element gives its tip window, seen on the headless desktop while the
// injected pointer rests on the tooltip's widget, or on an empty place of a skin whose own tip it
// is; the width within which a tip's lines break.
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
#include <utility>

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
    static std::string ShownTooltipText() { return Platform::GetWindowText(FindShownTip()); }

    // The tip window shown now; none when no tip is shown.
    static Platform::WindowHandle FindShownTip()
    {
        for (Platform::WindowHandle window =
                 Platform::GetWindow(Platform::GetDesktopWindow(), Platform::Gw::Child);
             window != Platform::kNoWindow;
             window = Platform::GetWindow(window, Platform::Gw::HwndNext))
        {
            if (Platform::GetClassName(window) == Platform::kTooltipClass &&
                Platform::IsWindowVisible(window))
                return window;
        }
        return Platform::kNoWindow;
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

// A TOOLTIP of the skin itself shows on the skin's empty places (which its light root leaves to
// the skin widget beneath, for the right-click menu), and a widget's own tip on that widget; the
// pointer going from one to the other closes the tip it leaves.
TEST_F(SkinTooltipTextTest, TheSkinsOwnTipShowsOnItsEmptyPlaces)
{
    ASSERT_TRUE(frame.LoadAndShow(
        "<SKIN background_color='#FFFFFF'><TOOLTIP text='Right-click for the menu'/>"
        "<ROW><WIDGET width='40' height='40'><TOOLTIP text='Input gain'/></WIDGET>"
        "<CELL width='60' height='40'/></ROW></SKIN>"));
    RestAt(80, 20);
    EXPECT_EQ(ShownTooltipText(), "Right-click for the menu");
    MoveTo(20, 20);
    EXPECT_EQ(ShownTooltipText(), "");
    RestAt(20, 20);
    EXPECT_EQ(ShownTooltipText(), "Input gain");
    MoveTo(80, 20);
    EXPECT_EQ(ShownTooltipText(), "");
    RestAt(82, 20);
    EXPECT_EQ(ShownTooltipText(), "Right-click for the menu");
}

// A long tip breaks at word boundaries within "max_width", 400 skin pixels when absent, at the
// skin's zoom: its window (the lines and 4 px around them) is no wider, and its lines fill it.
TEST_F(SkinTooltipTextTest, ALongTipBreaksWithinItsMaximumWidthAtTheSkinsZoom)
{
    const std::string text =
        "The receiver reached (its nickname), or why not yet: connecting, receiver busy (it "
        "serves another sender), host not found, no host in TO HOST, TO HOST ignored (SCOPE "
        "Local Machine tries this computer); not connected while SEND is off. The lamp: grey "
        "off, amber trying, green connected, red a fault to mend.";
    const struct
    {
        const char* maxWidth;
        double zoom;
        int widest;
    } kCases[] = {
        {nullptr, 1.0, 400},
        {"150", 1.0, 150},
        {nullptr, 1.5, 600},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.maxWidth != nullptr ? c.maxWidth : "absent") + " at " +
                     std::to_string(c.zoom));
        const std::string width =
            c.maxWidth != nullptr ? std::string(" max_width='") + c.maxWidth + "'" : "";
        Corvex::Testing::CSkinWidgetPictureFixture zoomed{120, 120};
        ASSERT_TRUE(zoomed.widget.Load(("<SKIN background_color='#FFFFFF'><WIDGET width='60' "
                                        "height='60'><TOOLTIP text='" + text + "'" + width +
                                        "/></WIDGET></SKIN>").c_str(),
                                       c.zoom, false));
        ASSERT_TRUE(zoomed.Show());
        RestAt(20, 20);
        Platform::CRect tip;
        ASSERT_TRUE(Platform::GetWindowRect(FindShownTip(), tip));
        EXPECT_LE(tip.GetWidth(), c.widest + 8);
        EXPECT_GT(tip.GetWidth(), c.widest * 3 / 4);
    }
}

// A one-line tip's text grows with the skin's zoom as the skin's own text does: at 150 % and
// 200 % its lines (the tip's height less the 4 px around them) are that much taller, and its
// text that much wider, than at 100 %.
TEST_F(SkinTooltipTextTest, ATipsTextGrowsWithTheSkinsZoom)
{
    const auto textSize = [&](double zoom)
    {
        Corvex::Testing::CSkinWidgetPictureFixture zoomed{120, 120};
        EXPECT_TRUE(zoomed.widget.Load("<SKIN background_color='#FFFFFF'><WIDGET width='60' "
                                       "height='60'><TOOLTIP text='Input gain'/></WIDGET></SKIN>",
                                       zoom, false));
        EXPECT_TRUE(zoomed.Show());
        RestAt(20, 20);
        Platform::CRect tip;
        EXPECT_TRUE(Platform::GetWindowRect(FindShownTip(), tip));
        return std::pair<int, int>{tip.GetWidth() - 8, tip.GetHeight() - 8};
    };
    const auto [width, height] = textSize(1.0);
    ASSERT_GT(height, 0);
    for (const double zoom : {1.5, 2.0})
    {
        SCOPED_TRACE(zoom);
        const auto [zoomedWidth, zoomedHeight] = textSize(zoom);
        EXPECT_NEAR(zoomedHeight, height * zoom, height * zoom * 0.15);
        EXPECT_NEAR(zoomedWidth, width * zoom, width * zoom * 0.15);
    }
}

} // namespace
} // namespace Mirren::AppEngine

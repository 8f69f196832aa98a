// The tooltip on the headless desktop with the virtual clock: two light widgets of one window
// sharing a tooltip, each with its own text; pressing with and without show-on-click; several
// lines; a maximum width that breaks a long tip at its words; areas added once; the font; texts
// changed while the pointer is elsewhere; the area of a windowed host; and the standard and
// balloon looks.
#include "Mirren/GUI/Widgets/Tooltip.h"

#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/Graphics/Font.h"
#include "Mirren/Graphics/FontDescription.h"
#include "Mirren/Graphics/OwnedFont.h"
#include "Mirren/GUI/LightWidgets/GraphicsLightWidget.h"
#include "Platform/Controls.h"
#include "Platform/Gdi.h"
#include "Platform/Headless/Capture.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Paint.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::GUI::Widgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;

constexpr int kTipDelayMs = Platform::Ttm::kDelayMs;
constexpr Core::C2DPoint kOverGain{40, 40};
constexpr Core::C2DPoint kOverPan{140, 40};
constexpr Core::C2DPoint kOverNothing{100, 150};

// A 60 x 40 light widget of one colour.
LightWidgets::CGraphicsLightWidget* MakeTooltipTestWidget()
{
    auto* const drawer = new Graphics::CColorDrawer({90, 120, 150}, true);
    drawer->SetSize({60, 40});
    return new LightWidgets::CGraphicsLightWidget(drawer, 1);
}

class TooltipTest : public ::testing::Test
{
protected:
    TooltipTest()
    {
        harness.AddWidget(*gain, {20, 20}, true);
        harness.AddWidget(*pan, {120, 20}, true);
    }

    // The tooltip of the "Gain" widget, shared with the "Pan" widget.
    bool CreateShared(CTooltipBase& tooltip)
    {
        if (!tooltip.CreateInHost(gain))
            return false;
        panText = new DataModel::CCaptureText("Pan");
        return tooltip.AddArea(pan, panText, true);
    }
    [[nodiscard]] static bool IsTipShown(CTooltipBase& tooltip)
    {
        return Platform::IsWindowVisible(tooltip.GetNativeHandle());
    }
    [[nodiscard]] static std::string TipText(CTooltipBase& tooltip)
    {
        return Platform::GetWindowText(tooltip.GetNativeHandle());
    }
    [[nodiscard]] static int TipHeight(CTooltipBase& tooltip)
    {
        Platform::CRect rect;
        Platform::GetWindowRect(tooltip.GetNativeHandle(), rect);
        return rect.GetHeight();
    }
    // Rests over the point until the tip shows.
    void HoverUntilShown(Core::C2DPoint point)
    {
        harness.MoveTo(point);
        harness.AdvanceClock(kTipDelayMs);
    }

    CLightWidgetHarness harness{{240, 180}};
    LightWidgets::CGraphicsLightWidget* gain = MakeTooltipTestWidget();
    LightWidgets::CGraphicsLightWidget* pan = MakeTooltipTestWidget();
    // Owned by the tooltip that CreateShared made.
    DataModel::CCaptureText* panText = nullptr;
};

TEST_F(TooltipTest, SharedTooltipShowsEachWidgetsTextAndClosesOnLeaving)
{
    ASSERT_TRUE(harness.IsShown());
    CTooltipBase tooltip(new DataModel::CCaptureText("Gain"), 0, true);
    ASSERT_TRUE(CreateShared(tooltip));
    EXPECT_EQ(tooltip.GetAreaCount(), 2);
    EXPECT_EQ(Platform::GetWindow(tooltip.GetNativeHandle(), Platform::Gw::Owner),
        Platform::GetAncestor(harness.GetAdapter().GetNativeHandle(), Platform::Ga::Root));

    harness.MoveTo(kOverGain);
    harness.AdvanceClock(kTipDelayMs - 1);
    EXPECT_FALSE(IsTipShown(tooltip));
    harness.AdvanceClock(1);
    ASSERT_TRUE(IsTipShown(tooltip));
    EXPECT_EQ(TipText(tooltip), "Gain");

    harness.MoveTo(kOverPan);
    EXPECT_FALSE(IsTipShown(tooltip)) << "leaving the first widget closed its tip";
    harness.AdvanceClock(kTipDelayMs);
    EXPECT_TRUE(IsTipShown(tooltip));
    EXPECT_EQ(TipText(tooltip), "Pan") << "entering the second widget replaces the text";

    harness.MoveTo(kOverNothing);
    EXPECT_FALSE(IsTipShown(tooltip)) << "leaving a widget closes the tip";
    harness.AdvanceClock(2 * kTipDelayMs);

    HoverUntilShown(kOverPan);
    EXPECT_EQ(TipText(tooltip), "Pan");
    // The window learns of the pointer's leaving from its tracking, on the clock.
    harness.MoveTo({500, 500});
    harness.AdvanceClock(2 * kTipDelayMs);
    EXPECT_FALSE(IsTipShown(tooltip)) << "leaving the window closes the tip for good";
}

// Moves over the host's window outside every area, resting there, bring back no tip with the
// text of the area last left.
TEST_F(TooltipTest, RestingOutsideEveryAreaShowsNoTip)
{
    ASSERT_TRUE(harness.IsShown());
    CTooltipBase tooltip(new DataModel::CCaptureText("Gain"), 0, true);
    ASSERT_TRUE(CreateShared(tooltip));
    for (const Core::C2DPoint left : {kOverGain, kOverPan})
    {
        HoverUntilShown(left);
        ASSERT_TRUE(IsTipShown(tooltip));
        harness.MoveTo(kOverNothing);
        harness.MoveTo({kOverNothing.x + 3, kOverNothing.y});
        harness.MoveTo({kOverNothing.x + 6, kOverNothing.y + 1});
        harness.AdvanceClock(2 * kTipDelayMs);
        EXPECT_FALSE(IsTipShown(tooltip)) << "no stale \"" << TipText(tooltip) << "\"";
    }
    HoverUntilShown(kOverGain);
    EXPECT_TRUE(IsTipShown(tooltip)) << "an area shows its tip again";
    EXPECT_EQ(TipText(tooltip), "Gain");
    harness.MoveTo({500, 500});
}

// The pointer leaves a widget for a place outside every area, then leaves the window (or goes
// into a window inside it, as into a text box) and comes back to that place: resting there
// shows no tip, neither with the text of the widget left nor with any other.
TEST_F(TooltipTest, ComingBackIntoTheWindowOutsideEveryAreaShowsNoTip)
{
    ASSERT_TRUE(harness.IsShown());
    CTooltipBase tooltip(new DataModel::CCaptureText("Gain"), 0, true);
    ASSERT_TRUE(CreateShared(tooltip));
    for (const Core::C2DPoint left : {kOverGain, kOverPan})
    {
        HoverUntilShown(left);
        ASSERT_TRUE(IsTipShown(tooltip));
        harness.MoveTo(kOverNothing);
        harness.MoveTo({500, 500});
        // The window learns of the pointer's leaving from its tracking, on the clock.
        harness.AdvanceClock(2 * kTipDelayMs);
        harness.MoveTo(kOverNothing);
        harness.MoveTo({kOverNothing.x + 3, kOverNothing.y});
        harness.MoveTo({kOverNothing.x + 6, kOverNothing.y + 1});
        harness.AdvanceClock(2 * kTipDelayMs);
        EXPECT_FALSE(IsTipShown(tooltip)) << "no stale \"" << TipText(tooltip) << "\"";
    }
    HoverUntilShown(kOverPan);
    EXPECT_TRUE(IsTipShown(tooltip)) << "an area shows its tip again";
    EXPECT_EQ(TipText(tooltip), "Pan");
    harness.MoveTo({500, 500});
}

// A skin's one tooltip: the windowed host's own area tells what the background is, and each
// widget's area its own text. Resting over the background after a widget shows the
// background's text, never the widget's.
TEST_F(TooltipTest, RestingOverTheBackgroundAfterAWidgetShowsTheBackgroundsText)
{
    ASSERT_TRUE(harness.IsShown());
    CTooltip tooltip(0);
    tooltip.GetDefaultText().SetValue("Right-click for the menu");
    ASSERT_TRUE(tooltip.CreateInParent(&harness.GetAdapter()));
    ASSERT_TRUE(tooltip.AddArea(gain, new DataModel::CCaptureText("Gain"), true));
    HoverUntilShown(kOverNothing);
    ASSERT_TRUE(IsTipShown(tooltip));
    EXPECT_EQ(TipText(tooltip), "Right-click for the menu");
    HoverUntilShown(kOverGain);
    ASSERT_TRUE(IsTipShown(tooltip));
    EXPECT_EQ(TipText(tooltip), "Gain");
    harness.MoveTo(kOverNothing);
    harness.MoveTo({kOverNothing.x + 3, kOverNothing.y});
    harness.AdvanceClock(kTipDelayMs);
    EXPECT_TRUE(IsTipShown(tooltip));
    EXPECT_EQ(TipText(tooltip), "Right-click for the menu");
    harness.MoveTo({500, 500});
}

TEST_F(TooltipTest, APressHidesTheTipUnlessShowOnClickShowsIt)
{
    ASSERT_TRUE(harness.IsShown());
    for (const bool isShowingOnClick : {false, true})
    {
        SCOPED_TRACE(isShowingOnClick ? "show on click" : "hide on click");
        CTooltipBase tooltip(new DataModel::CCaptureText("Gain"), 0, true);
        tooltip.SetShowOnClick(isShowingOnClick);
        ASSERT_TRUE(tooltip.CreateInHost(gain));
        HoverUntilShown(kOverGain);
        ASSERT_TRUE(IsTipShown(tooltip));

        harness.Press();
        EXPECT_EQ(IsTipShown(tooltip), isShowingOnClick) << "at once, without waiting";
        harness.AdvanceClock(2 * kTipDelayMs);
        EXPECT_EQ(IsTipShown(tooltip), isShowingOnClick) << "while the button is down";
        harness.Release();
        harness.MoveTo({kOverGain.x + 2, kOverGain.y});
        harness.AdvanceClock(kTipDelayMs);
        EXPECT_TRUE(IsTipShown(tooltip)) << "usable again after the release";
        harness.MoveTo({500, 500});
    }
}

TEST_F(TooltipTest, LineBreaksMakeSeveralLinesAndALongLineStaysOne)
{
    ASSERT_TRUE(harness.IsShown());
    CTooltip tooltip(0);
    ASSERT_TRUE(tooltip.CreateInHost(gain));
    tooltip.GetDefaultText().SetValue("Gain");
    HoverUntilShown(kOverGain);
    ASSERT_TRUE(IsTipShown(tooltip));
    const int oneLine = TipHeight(tooltip);

    tooltip.GetDefaultText().SetValue("Gain\n-6.0 dB\nfader 2");
    EXPECT_EQ(TipText(tooltip), "Gain\n-6.0 dB\nfader 2");
    EXPECT_GT(TipHeight(tooltip), 2 * oneLine) << "three lines";

    const std::string longLine(120, 'M');
    tooltip.GetDefaultText().SetValue(longLine.c_str());
    EXPECT_EQ(TipHeight(tooltip), oneLine) << "a line breaks only beyond 4096 pixels";
    Platform::CRect tip;
    Platform::GetWindowRect(tooltip.GetNativeHandle(), tip);
    EXPECT_GT(tip.GetWidth(), 1000);
}

// A maximum width set before the tip window is made, or while it shows, breaks a long text at
// its words into lines within it (the tip adds 4 px around them).
TEST_F(TooltipTest, AMaximumWidthBreaksALongTipAtItsWords)
{
    ASSERT_TRUE(harness.IsShown());
    const char* const text = "Bus 1 SENDING TO: the receiver reached, or why not yet: "
                             "connecting, receiver busy, host not found, no host in TO HOST";
    for (const bool isSetBefore : {true, false})
    {
        SCOPED_TRACE(isSetBefore ? "set before creation" : "set while showing");
        CTooltip tooltip(0);
        EXPECT_EQ(tooltip.GetMaxTipWidth(), 4096);
        if (isSetBefore)
            tooltip.SetMaxTipWidth(150);
        ASSERT_TRUE(tooltip.CreateInHost(gain));
        tooltip.GetDefaultText().SetValue("Gain");
        HoverUntilShown(kOverGain);
        ASSERT_TRUE(IsTipShown(tooltip));
        const int oneLine = TipHeight(tooltip);
        if (!isSetBefore)
            tooltip.SetMaxTipWidth(150);
        tooltip.GetDefaultText().SetValue(text);
        Platform::CRect tip;
        Platform::GetWindowRect(tooltip.GetNativeHandle(), tip);
        EXPECT_LE(tip.GetWidth(), 150 + 8);
        EXPECT_GT(TipHeight(tooltip), 3 * oneLine);
        harness.MoveTo({230, 170});
    }
}

TEST_F(TooltipTest, CreatingOnAWidgetWithAnAreaAddsNoneAndAnswersFalse)
{
    ASSERT_TRUE(harness.IsShown());
    CTooltip tooltip(0);
    ASSERT_TRUE(tooltip.AddArea(gain, new DataModel::CCaptureText("Gain"), true));
    EXPECT_FALSE(tooltip.CreateInHost(gain));
    EXPECT_TRUE(tooltip.IsCreated()) << "the window is made all the same";
    EXPECT_EQ(tooltip.GetAreaCount(), 1);
    HoverUntilShown(kOverGain);
    EXPECT_EQ(TipText(tooltip), "Gain");

    // A light widget outside any window has no host to make the tip in.
    LightWidgets::CGraphicsLightWidget* const loose = MakeTooltipTestWidget();
    CTooltip looseTooltip(0);
    EXPECT_FALSE(looseTooltip.CreateInHost(loose));
    EXPECT_FALSE(looseTooltip.IsCreated());
    looseTooltip.RemoveAllAreas(true);
    delete loose;
}

TEST_F(TooltipTest, AFontSetBeforeCreationIsAppliedAtCreation)
{
    ASSERT_TRUE(harness.IsShown());
    CTooltip plain(0);
    ASSERT_TRUE(plain.CreateInHost(gain));
    const auto systemFont = static_cast<Platform::GdiHandle>(Platform::SendMessage(
        plain.GetNativeHandle(), Platform::Msg::GetFont, 0, 0));
    EXPECT_NE(systemFont, Platform::kNoGdiObject) << "the system's tooltip font until one is set";
    ASSERT_NE(plain.GetFont(), nullptr);

    Graphics::CFont serif;
    serif.GetDescription().SetFace("DejaVu Serif");
    serif.GetDescription().SetSize(20, 0);
    CTooltip tooltip(0);
    tooltip.SetFont(&serif);
    ASSERT_TRUE(tooltip.CreateInHost(pan));
    const auto font = static_cast<Platform::GdiHandle>(Platform::SendMessage(
        tooltip.GetNativeHandle(), Platform::Msg::GetFont, 0, 0));
    Platform::CLogFont description;
    ASSERT_NE(Platform::GetObject(font, sizeof description, &description), 0);
    EXPECT_STREQ(description.faceName, "DejaVu Serif");
}

TEST_F(TooltipTest, ATextChangedWhileThePointerIsElsewhereShowsAtTheNextEntry)
{
    ASSERT_TRUE(harness.IsShown());
    CTooltipBase tooltip(new DataModel::CCaptureText("Gain"), 0, true);
    ASSERT_TRUE(CreateShared(tooltip));
    HoverUntilShown(kOverGain);
    panText->SetValue("Pan 30% L");
    EXPECT_EQ(TipText(tooltip), "Gain") << "the area of the pointer keeps the tip";
    HoverUntilShown(kOverPan);
    EXPECT_EQ(TipText(tooltip), "Pan 30% L");
    panText->SetValue("Pan 40% L");
    EXPECT_EQ(TipText(tooltip), "Pan 40% L") << "the active area's text follows at once";
}

TEST_F(TooltipTest, TheAreaOfAWindowedHostKeepsTheDefaultText)
{
    ASSERT_TRUE(harness.IsShown());
    CTooltip tooltip(0);
    tooltip.GetDefaultText().SetValue("Mixer");
    ASSERT_TRUE(tooltip.CreateInParent(&harness.GetAdapter()));
    EXPECT_EQ(tooltip.GetAreaCount(), 1);
    HoverUntilShown(kOverNothing);
    ASSERT_TRUE(IsTipShown(tooltip));
    EXPECT_EQ(TipText(tooltip), "Mixer");

    tooltip.GetDefaultText().SetValue("Changed");
    harness.MoveTo({500, 500});
    HoverUntilShown({kOverNothing.x + 5, kOverNothing.y});
    ASSERT_TRUE(IsTipShown(tooltip));
    EXPECT_EQ(TipText(tooltip), "Mixer") << "an area without a widget never becomes active";
}

TEST_F(TooltipTest, StandardAndBalloonTipsMatchTheirReferences)
{
    ASSERT_TRUE(harness.IsShown());
    for (const int style : {0, 1})
    {
        CTooltip tooltip(style);
        ASSERT_TRUE(tooltip.CreateInHost(gain));
        tooltip.GetDefaultText().SetValue("Gain\n-6.0 dB");
        HoverUntilShown(kOverGain);
        ASSERT_TRUE(IsTipShown(tooltip));
        Platform::UpdateWindow(tooltip.GetNativeHandle());
        const Corvex::Testing::CCapturedImage image(
            Platform::Headless::Capture(tooltip.GetNativeHandle()));
        EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(),
            style == 1 ? "gui/native-controls/tooltip-balloon.png"
                       : "gui/native-controls/tooltip-standard.png"));
        harness.MoveTo({500, 500});
    }
}

} // namespace
} // namespace Mirren::GUI::Widgets

// DPI: without the entry points everything is 96 and the identity; on a per-monitor-aware thread
// with a 144-DPI window the conversions round half away from zero; measured factors, scaled
// rectangles, the screen metric at 96 DPI and the frame computations.
#include "Mirren/GUI/DpiSupport.h"

#include "GuiTestSupport.h"

#include "Mirren/Graphics/OwnedFont.h"

#include "Platform/Dpi.h"
#include "Platform/Metrics.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

namespace Mirren::GUI
{
namespace
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Platform::WindowHandle;

// One primary monitor at 144 DPI: 1920 x 1080 units of 96 DPI.
class DpiSupportTest : public Testing::CGuiTest
{
protected:
    // Runs after the base SetUp, so each test starts at a factor of 144 / 96 = 1.5.
    void SetUp() override
    {
        CGuiTest::SetUp();
        UseOneMonitorAt144Dpi();
    }

    // A popup made by a per-monitor-aware thread, which stays per-monitor aware.
    static WindowHandle MakeAwareWindow()
    {
        // The switch is not undone: the calling test goes on as a per-monitor-aware thread, which
        // the conversions below rely on, until it picks another context itself.
        Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
        return MakeWindow(Platform::Style::Popup, Platform::kNoWindow, 150, 150, 300, 150);
    }
};

TEST_F(DpiSupportTest, WithoutTheEntryPointsEverythingIs96AndTheIdentity)
{
    const WindowHandle window = MakeAwareWindow();
    ASSERT_NE(window, Platform::kNoWindow);
    // Taken away only after the window exists, so the window is a per-monitor-aware one and the
    // results come from the missing functions alone.
    Platform::Headless::SetDpiSupport(false);
    EXPECT_EQ(GetDpiAwarenessFunctions(), nullptr);
    EXPECT_FALSE(IsDpiAware());
    EXPECT_EQ(GetWindowDpi(window), 96u);
    EXPECT_EQ(GetWindowScaleFactor(window), 1.0);
    EXPECT_EQ(LogicalToPhysical(window, C2DPoint{100, 33}), (C2DPoint{100, 33}));
    EXPECT_EQ(PhysicalToLogical(window, C2DSize{151, 50}), (C2DSize{151, 50}));
    EXPECT_EQ(LogicalToPhysical(window, -1), -1);
    EXPECT_EQ(SetThreadDpiContext(Platform::DpiContext::Unaware), 0);
}

TEST_F(DpiSupportTest, AnUnawareThreadConvertsNothing)
{
    const WindowHandle window = MakeAwareWindow();
    // The window keeps its own awareness; it is the calling thread's context that turns the
    // conversions off.
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::Unaware);
    EXPECT_FALSE(IsDpiAware());
    EXPECT_EQ(GetWindowDpi(window), 96u);
    EXPECT_EQ(LogicalToPhysical(window, C2DPoint{100, 33}), (C2DPoint{100, 33}));
}

TEST_F(DpiSupportTest, ConversionsAt144DpiRoundHalfAwayFromZero)
{
    const WindowHandle window = MakeAwareWindow();
    ASSERT_TRUE(IsDpiAware());
    EXPECT_EQ(GetWindowDpi(window), 144u);
    EXPECT_EQ(GetWindowScaleFactor(window), 1.5);
    // 33 x 1.5 = 49.5, which rounds up to 50.
    EXPECT_EQ(LogicalToPhysical(window, C2DPoint{100, 33}), (C2DPoint{150, 50}));
    EXPECT_EQ(LogicalToPhysical(window, C2DSize{100, 33}), (C2DSize{150, 50}));
    // 151 / 1.5 = 100.67 gives 101 and 50 / 1.5 = 33.33 gives 33. Going there and back can
    // therefore shift a value by a unit.
    EXPECT_EQ(PhysicalToLogical(window, C2DPoint{151, 50}), (C2DPoint{101, 33}));
    EXPECT_EQ(PhysicalToLogical(window, C2DRectangle{151, 50, 3, 3}),
        (C2DRectangle{101, 33, 2, 2}));
    // -1.5 becomes -2, the mirror image of 1.5 becoming 2; adding a half and rounding down would
    // give -1.
    EXPECT_EQ(LogicalToPhysical(window, -1), -2);
    EXPECT_EQ(LogicalToPhysical(window, 1), 2);
}

TEST_F(DpiSupportTest, FontsScaleByTheWindowFactor)
{
    const WindowHandle window = MakeAwareWindow();
    Graphics::CFontDescription description;
    description.SetFace("DejaVu Sans");
    description.SetSize(13, Graphics::kFontSizeCellHeight);
    Graphics::CFont font(description);
    // 13 x 1.5 = 19.5 and 13 / 1.5 = 8.67: rounded half away from zero, the mode kept.
    EXPECT_EQ(ScaleFontUp(window, &font), &font);
    EXPECT_EQ(font.GetDescription().GetSize(), 20);
    EXPECT_EQ(font.GetDescription().GetSizeMode(), Graphics::kFontSizeCellHeight);
    // The font was changed in place, so this starts from 20, not 13: 20 / 1.5 = 13.33, which
    // rounds back to 13.
    EXPECT_EQ(ScaleFontDown(window, &font), &font);
    EXPECT_EQ(font.GetDescription().GetSize(), 13);
    EXPECT_EQ(ScaleFontUp(window, nullptr), nullptr);

    // At a factor of 1 nothing happens.
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::Unaware);
    // Null means that nothing was scaled, so a caller can't take the result for the font to use.
    EXPECT_EQ(ScaleFontUp(window, &font), nullptr);
    EXPECT_EQ(font.GetDescription().GetSize(), 13);
}

TEST_F(DpiSupportTest, RoundingIsHalfAwayFromZero)
{
    const struct
    {
        double value;
        // 2.5 to 3 rules out rounding halves to the even number, and -1.5 to -2 rules out rounding
        // them upward.
        int rounded;
    } kCases[] = {{1.5, 2}, {-1.5, -2}, {1.49, 1}, {-1.49, -1}, {0.0, 0}, {2.5, 3}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RoundHalfAway(c.value), c.rounded);
    }
}

// The factor of 1.5 predicts a width of 200 x 1.5 = 300. At 301 the window is a whole pixel off,
// so the measured 301 / 200 = 1.505 is used; at 300 the two agree. A logical width of 0 can't be
// divided by and falls back to the window's factor.
TEST_F(DpiSupportTest, MeasuredFactorBelievesTheWindowOnlyBeyondAQuarterPixel)
{
    const WindowHandle window = MakeAwareWindow();
    Platform::SetWindowPos(window, Platform::kNoWindow, 0, 0, 301, 100,
        Platform::Swp::NoMove | Platform::Swp::NoZOrder);
    EXPECT_DOUBLE_EQ(GetMeasuredScaleFactor(window, 200, true), 1.505);
    Platform::SetWindowPos(window, Platform::kNoWindow, 0, 0, 300, 100,
        Platform::Swp::NoMove | Platform::Swp::NoZOrder);
    EXPECT_DOUBLE_EQ(GetMeasuredScaleFactor(window, 200, true), 1.5);
    EXPECT_DOUBLE_EQ(GetMeasuredScaleFactor(window, 0, true), 1.5);
}

// Edges are scaled, not sizes: near edges round down and far edges round up. For {1, 1, 3, 3} at
// 1.5 the edges 1 and 4 become 1.5 and 6, so the result runs from 1 to 6 and is 5 wide. In the
// last row -1.5 goes to -2 and 1.5 to 2, a width of 4. A factor of 0 leaves the rectangle as it
// was, even though the other factor is 2.
TEST_F(DpiSupportTest, ScaledRectanglesGrowOutward)
{
    const struct
    {
        C2DRectangle rect;
        double fx;
        double fy;
        C2DRectangle scaled;
    } kCases[] = {
        {{1, 1, 3, 3}, 1.5, 1.5, {1, 1, 5, 5}},
        {{1, 1, 3, 3}, 1.0, 1.0, {1, 1, 3, 3}},
        {{1, 1, 3, 3}, 0.0, 2.0, {1, 1, 3, 3}},
        {{-1, 2, 2, 1}, 1.5, 2.0, {-2, 4, 4, 2}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.fx);
        EXPECT_EQ(ScaleRectangle(c.rect, c.fx, c.fy), c.scaled);
    }
}

TEST_F(DpiSupportTest, ScreenWidthIsReExpressedAt96DpiOfThePrimaryMonitor)
{
    // Called for the switch of the thread's context; the window itself isn't needed.
    MakeAwareWindow();
    EXPECT_EQ(GetSystemMetric(Platform::Sm::CxScreen), 1920);
    EXPECT_EQ(GetSystemMetric(Platform::Sm::CyScreen), 1080);
    // Other metrics at 96 DPI as they are.
    EXPECT_EQ(GetSystemMetric(Platform::Sm::CyCaption),
        Platform::GetSystemMetricsForDpi(Platform::Sm::CyCaption, 96));
}

TEST_F(DpiSupportTest, ClientSizeFromOuterSizeTakesTheFrameAt96Dpi)
{
    const WindowHandle window = MakeWindow(Platform::Style::OverlappedWindow, Platform::kNoWindow,
        0, 0, 300, 200);
    Platform::CRect frame;
    // Growing an empty rectangle leaves just the frame: left and top are negative, and its width
    // and height are the sums of both sides.
    ASSERT_TRUE(Platform::AdjustWindowRectEx(frame, Platform::Style::OverlappedWindow, false, 0));
    const C2DSize client = GetClientSizeFromOuterSize(window, C2DSize{300, 200});
    EXPECT_EQ(client, (C2DSize{300 - frame.GetWidth(), 200 - frame.GetHeight()}));
    // The client area starts where the frame ends, so the negative left and top turn into a
    // positive offset from the outer corner.
    EXPECT_EQ(GetClientRectFromOuterSize(window, C2DSize{300, 200}),
        (C2DRectangle{C2DPoint{-frame.left, -frame.top}, client}));
}

} // namespace
} // namespace Mirren::GUI

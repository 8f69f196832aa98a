// The curve-over-time colour map on a clock the tests move: columns added per tick, where the
// newest one is shown, interpolation, a discrete axis, the vertical orientation, pause and resume,
// clearing, resizing, a stalled GUI thread, and the widget's timer and picture.
#include "Mirren/DataModel/GUIWidgets/CurveOverTimeColorMap.h"

#include "GraphTestSupport.h"

#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/SteppedPerformanceCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Testing::CProbeFunction;
using Testing::MakeGraphCurve;
using Testing::MakeRealAxis;

// A drawer over a curve on 0..1 (values too) whose value is level + input × slope, both set by the
// test; ticks at the test's clock. The grid is fitted at once, which starts the time base, as
// the first drawing of a shown widget does.
struct CCurveOverTimeFixture
{
    // The probe's lambda captures this and reads level and slope on every call, so a test changes
    // the curve by writing those fields, and the fixture must stay at one address. Both axes run
    // 0..1, so a value v shows up as grey v × 255, cut to a whole number.
    CCurveOverTimeFixture(int width, int height)
        : probe(new CProbeFunction([this](double x) { return level + x * slope; })),
          curve(MakeGraphCurve(probe, MakeRealAxis(0, 1, 0), MakeRealAxis(0, 1, 0))),
          drawer(viewer, clock), target(width, height)
    {
        viewer.Connect(curve.get());
        drawer.SetSize({width, height});
        // Starting the time base here makes the first TickAfter(50) count its full 50 ms.
        drawer.FitToSize();
    }
    // The curve is declared before the viewer and so destroyed after it; disconnecting here ends
    // the link while both still exist.
    ~CCurveOverTimeFixture() { viewer.Disconnect(); }

    // Moves the clock and ticks; answers how many columns the tick added.
    int TickAfter(int ms)
    {
        // The write head is -1 until something is written, which the subtraction below counts as
        // 0.
        const int before = drawer.GetWriteHead();
        clock.AdvanceMs(ms);
        drawer.Tick();
        // Read after the tick, because the tick may work on a changed grid. It is the divisor
        // below, so it must not be zero.
        const int length = drawer.GetGrid().first;
        // Adding the length before the modulo handles a head that wrapped: from 248 to 1 on 250
        // columns is (1 - 248 + 250) % 250 = 3. Whole turns are lost, so a stall of 600 columns
        // would answer 100.
        return (drawer.GetWriteHead() - std::max(before, 0) + length) % length;
    }
    [[nodiscard]] std::uint32_t Ring(int x, int y) const
    {
        // Reads the ring as packed 32-bit words with no padding between rows. On a horizontal map
        // x is time and y the position; on a vertical one they change places.
        const auto* const words = static_cast<const std::uint32_t*>(drawer.GetRing().GetBits());
        return words[y * drawer.GetRing().GetSize().width + x];
    }
    // Counts words that are not zero. A written black pixel still has its opaque alpha,
    // 0xFF000000, so it counts as written and a cleared one does not.
    [[nodiscard]] int CountWritten() const
    {
        const Core::C2DSize size = drawer.GetRing().GetSize();
        int written = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                written += Ring(x, y) != 0 ? 1 : 0;
        return written;
    }

    double level = 0.0;
    double slope = 0.0;
    CProbeFunction* probe;
    std::unique_ptr<Objects::CCaptureCurve> curve;
    // The drawer is built from the viewer and the clock, so both stay declared above it, which
    // also makes them outlive it.
    Mirren::Testing::CSteppedPerformanceCounter clock;
    Controls::CCurveViewer viewer;
    CGUICurveOverTimeColorMapDrawer drawer;
    Graphics::Testing::CImageTarget target;
};

std::uint32_t CurveMapGrey(std::uint32_t level)
{
    // Alpha is full, so even level 0 differs from an unwritten pixel; level 127 gives 0xFF7F7F7F.
    return 0xFF000000u | level << 16 | level << 8 | level;
}

TEST(CurveOverTimeColorMapDrawerTest, TicksFiftyMillisecondsApartAddThreeThenTwoColumns)
{
    CCurveOverTimeFixture fixture(250, 40);
    std::vector<int> added;
    for (int tick = 0; tick < 6; ++tick)
        added.push_back(fixture.TickAfter(50));
    // A column lasts 20 ms here, so a tick is worth 2.5 columns. The running total is rounded, not
    // each tick: 2.5, 5, 7.5 and 10 become 3, 5, 8 and 10, which adds 3, 2, 3, 2 and never drifts.
    EXPECT_EQ(added, (std::vector<int>{3, 2, 3, 2, 3, 2}));
    EXPECT_EQ(fixture.drawer.GetWriteHead(), 15);
    EXPECT_EQ(fixture.drawer.GetGrid(), (std::pair<int, int>{250, 40}));
    // One sampled column per tick, the rest interpolated.
    EXPECT_EQ(fixture.probe->Inputs().size(), 6u * 40u);
}

TEST(CurveOverTimeColorMapDrawerTest, TheNewestColumnIsAtTheRightEdgeWithPositionZeroAtTheBottom)
{
    // With 41 rows the middle one, row 20, samples exactly 0.5.
    CCurveOverTimeFixture fixture(250, 41);
    fixture.slope = 1.0;
    fixture.TickAfter(50);
    const int head = fixture.drawer.GetWriteHead();
    EXPECT_EQ(fixture.Ring(head, 40), CurveMapGrey(0));
    EXPECT_EQ(fixture.Ring(head, 0), CurveMapGrey(255));
    // 0.5 × 255 is 127.5 and the expected level is 127, so the colour is cut down, not rounded up.
    EXPECT_EQ(fixture.Ring(head, 20), CurveMapGrey(127));
    // Columns past the head were never written.
    EXPECT_EQ(fixture.Ring(head + 1, 0), 0u);

    fixture.drawer.Draw(*fixture.target.surface);
    // Drawing turns the ring so that the head, column 3 in memory, lands on the last pixel column,
    // 249. Pixel column 100 stands for a time before the first tick and stays empty.
    EXPECT_EQ(fixture.target.Pixel(249, 0), CurveMapGrey(255));
    EXPECT_EQ(fixture.target.Pixel(249, 40), CurveMapGrey(0));
    EXPECT_EQ(fixture.target.Pixel(100, 0), 0u);
}

TEST(CurveOverTimeColorMapDrawerTest, ColumnsBetweenTwoTicksAreInterpolated)
{
    CCurveOverTimeFixture fixture(250, 10);
    fixture.TickAfter(50);
    ASSERT_EQ(fixture.drawer.GetWriteHead(), 3);
    fixture.level = 1.0;
    // The total goes from 2.5 to 5 columns, so this tick writes columns 4 and 5. Column 5 is the
    // new sample, column 4 lies halfway between 0 and 1 and gives 127, and column 3 keeps the old
    // value.
    ASSERT_EQ(fixture.TickAfter(50), 2);
    EXPECT_EQ(fixture.Ring(5, 0), CurveMapGrey(255));
    EXPECT_EQ(fixture.Ring(4, 0), CurveMapGrey(127));
    EXPECT_EQ(fixture.Ring(3, 0), CurveMapGrey(0));
}

TEST(CurveOverTimeColorMapDrawerTest, ADiscreteAxisGivesOneRowPerVisiblePosition)
{
    for (const int height : {30, 200})
    {
        CCurveOverTimeFixture fixture(250, height);
        // The count changes after the constructor has fitted the grid, so the tick must go by the
        // new row count. One sampled column then asks the probe for 12 inputs, whatever the height
        // in pixels.
        fixture.viewer.GetInputAxisConfig().SetPositionsCount(12);
        fixture.TickAfter(50);
        EXPECT_EQ(fixture.drawer.GetGrid().second, 12) << height;
        EXPECT_EQ(fixture.drawer.GetRing().GetSize().height, 12) << height;
        EXPECT_EQ(fixture.probe->Inputs().size(), 12u) << height;
    }
}

TEST(CurveOverTimeColorMapDrawerTest, VerticalPutsTheNewestRowAtTheBottomAndPositionZeroLeft)
{
    CCurveOverTimeFixture fixture(41, 250);
    fixture.slope = 1.0;
    // Time now runs down the 250 pixels of height and the position across the 41 of width, so the
    // Ring calls below take the position first and the head second.
    fixture.drawer.SetVertical(1);
    fixture.TickAfter(50);
    EXPECT_EQ(fixture.drawer.GetRing().GetSize(), (Core::C2DSize{41, 250}));
    const int head = fixture.drawer.GetWriteHead();
    EXPECT_EQ(fixture.Ring(0, head), CurveMapGrey(0));
    EXPECT_EQ(fixture.Ring(40, head), CurveMapGrey(255));
    fixture.drawer.Draw(*fixture.target.surface);
    EXPECT_EQ(fixture.target.Pixel(0, 249), CurveMapGrey(0));
    EXPECT_EQ(fixture.target.Pixel(40, 249), CurveMapGrey(255));
    EXPECT_EQ(fixture.target.Pixel(40, 100), 0u);
}

TEST(CurveOverTimeColorMapDrawerTest, PausingFreezesAndResumingStartsOverAtTheEdge)
{
    CCurveOverTimeFixture fixture(250, 10);
    fixture.TickAfter(50);
    fixture.TickAfter(50);
    const int written = fixture.CountWritten();
    fixture.drawer.SetPaused(true);
    EXPECT_TRUE(fixture.drawer.IsPaused());
    // Were the paused ticks still sampling, this new level would show up in the ring and the head
    // would leave column 5.
    fixture.level = 1.0;
    fixture.TickAfter(50);
    fixture.TickAfter(1000);
    EXPECT_EQ(fixture.drawer.GetWriteHead(), 5);
    EXPECT_EQ(fixture.CountWritten(), written);
    EXPECT_EQ(fixture.Ring(5, 0), CurveMapGrey(0));

    // Resuming clears the ring and restarts the time base. Otherwise the 1050 ms spent paused
    // would count as more than 50 columns at the next tick, drawn as a blend from the old level.
    fixture.drawer.SetPaused(false);
    EXPECT_FALSE(fixture.drawer.IsPaused());
    EXPECT_EQ(fixture.drawer.GetWriteHead(), -1);
    EXPECT_EQ(fixture.CountWritten(), 0);
    fixture.drawer.Draw(*fixture.target.surface);
    EXPECT_EQ(fixture.target.Pixel(249, 0), 0u);

    // 20 ms make one column at the edge.
    fixture.TickAfter(20);
    EXPECT_EQ(fixture.drawer.GetWriteHead(), 1);
    fixture.drawer.Draw(*fixture.target.surface);
    EXPECT_EQ(fixture.target.Pixel(249, 0), CurveMapGrey(255));
    EXPECT_EQ(fixture.target.Pixel(200, 0), 0u);
}

TEST(CurveOverTimeColorMapDrawerTest, ChangingDurationOrOrientationClears)
{
    for (const bool isDuration : {true, false})
    {
        // The square size gives 250 columns in either orientation, so the ring keeps its
        // dimensions and the clearing cannot come from a mere change of size.
        CCurveOverTimeFixture fixture(250, 250);
        fixture.TickAfter(50);
        ASSERT_GT(fixture.CountWritten(), 0);
        if (isDuration)
            fixture.drawer.SetDuration(2000);
        else
            fixture.drawer.SetVertical(1);
        EXPECT_EQ(fixture.drawer.GetWriteHead(), -1);
        EXPECT_EQ(fixture.CountWritten(), 0);
        // The new duration paces the columns: 2000 ms over 250 columns.
        if (isDuration)
        {
            // A column now lasts 2000 / 250 = 8 ms, so 40 ms make 5; at the former 20 ms they
            // would make 2.
            EXPECT_EQ(fixture.TickAfter(40), 5);
        }
    }
}

TEST(CurveOverTimeColorMapDrawerTest, AResizeRescalesThePictureAtTheNextTick)
{
    CCurveOverTimeFixture fixture(200, 10);
    fixture.level = 1.0;
    // 200 columns over 5000 ms are 25 ms each, so 40 ticks of 50 ms write 80 columns.
    for (int tick = 0; tick < 40; ++tick)
        fixture.TickAfter(50);
    ASSERT_EQ(fixture.drawer.GetWriteHead(), 80);
    // Setting the size leaves the ring as it is; the fit does the rescaling, halving both the
    // width and the head, 80 to 40. Column 20 then holds old picture, and column 80 lies past the
    // head.
    fixture.drawer.SetSize({100, 10});
    EXPECT_EQ(fixture.drawer.GetRing().GetSize().width, 200);
    fixture.drawer.FitToSize();
    EXPECT_EQ(fixture.drawer.GetRing().GetSize().width, 100);
    EXPECT_EQ(fixture.drawer.GetWriteHead(), 40);
    EXPECT_EQ(fixture.Ring(20, 5), CurveMapGrey(255));
    EXPECT_EQ(fixture.Ring(80, 5), 0u);
    // With 100 columns each lasts 50 ms, so a tick adds one where it added two before.
    EXPECT_EQ(fixture.TickAfter(50), 1);
}

TEST(CurveOverTimeColorMapDrawerTest, AStallLongerThanTheDurationRewritesTheRingOnce)
{
    CCurveOverTimeFixture fixture(250, 10);
    fixture.TickAfter(50);
    fixture.level = 1.0;
    fixture.probe->Inputs().clear();
    // 12000 ms are 600 columns, more than two turns of the ring. The probe is still asked for one
    // column of 10 rows, and the head ends at 603 % 250 = 103.
    fixture.TickAfter(12000);
    EXPECT_EQ(fixture.probe->Inputs().size(), 10u);
    EXPECT_EQ(fixture.drawer.GetWriteHead(), (3 + 600) % 250);
    EXPECT_EQ(fixture.CountWritten(), 250 * 10);
    // The oldest column is the first of the last turn: 351 of 600 columns towards the new value.
    EXPECT_EQ(fixture.Ring(fixture.drawer.GetWriteHead(), 0), CurveMapGrey(255));
    // The last turn covers steps 351 to 600 of the blend from 0 to 1, so its oldest column is 351
    // / 600 = 0.585, and 0.585 × 255 cut down is 149.
    EXPECT_EQ(fixture.Ring((fixture.drawer.GetWriteHead() + 1) % 250, 0), CurveMapGrey(149));
}

TEST(CurveOverTimeColorMapDrawerTest, NothingIsWrittenWithoutTwoSamplesOrADuration)
{
    // One column or one row is too few: both directions need at least two samples before anything
    // is written.
    for (const Core::C2DSize size : {Core::C2DSize{1, 40}, Core::C2DSize{250, 1}})
    {
        CCurveOverTimeFixture fixture(size.width, size.height);
        fixture.TickAfter(50);
        EXPECT_EQ(fixture.drawer.GetWriteHead(), -1);
    }
    CCurveOverTimeFixture fixture(250, 40);
    // Without a duration a column has no length in time, so the tick must leave before it samples
    // the curve.
    fixture.drawer.SetDuration(0);
    fixture.clock.AdvanceMs(50);
    fixture.drawer.Tick();
    EXPECT_EQ(fixture.drawer.GetWriteHead(), -1);
    EXPECT_TRUE(fixture.probe->Inputs().empty());
}

TEST(CurveOverTimeColorMapDrawerTest, SettingsNotifyAndExtraPixelsFollowTheZoom)
{
    CCurveOverTimeFixture fixture(300, 40);
    Testing::CEventCount settings(fixture.drawer.GetSettingsChangedEvent());
    Testing::CEventCount extra(fixture.drawer.GetExtraPixelsChangedEvent());
    fixture.drawer.SetLowColor({10, 20, 30});
    fixture.drawer.SetLowColor({10, 20, 30, 0});
    fixture.drawer.SetHighColor({200, 0, 0});
    fixture.drawer.SetAntiAlias(true);
    fixture.drawer.SetSampleRate(0.5f);
    fixture.drawer.SetSampleRate(std::nanf(""));
    // Six setter calls give four events, so a call that changes nothing stays silent. NaN does not
    // replace the rate of 0.5.
    EXPECT_EQ(settings.count, 4);
    EXPECT_EQ(fixture.drawer.GetSampleRate(), 0.5f);
    // The extra pixels are width × (zoom - 1): 300 at first, then 150 once the width is halved.
    // Both changes raise the event.
    fixture.viewer.GetInputAxisConfig().SetZoom(2.0);
    EXPECT_EQ(fixture.drawer.GetXExtraPixels(), 300.0);
    EXPECT_EQ(fixture.drawer.GetYExtraPixels(), 0.0);
    fixture.drawer.SetSize({150, 40});
    EXPECT_EQ(fixture.drawer.GetXExtraPixels(), 150.0);
    EXPECT_EQ(extra.count, 2);
}

TEST(GUICurveOverTimeColorMapTest, TicksOnTheWindowTimerAndStopsWhenDestroyed)
{
    auto* const probe = new CProbeFunction([](double x) { return 0.5 + 0.4 * std::sin(x * 6.0); });
    auto curve = MakeGraphCurve(probe, MakeRealAxis(0, 1, 0), MakeRealAxis(0, 1, 0));
    Corvex::Testing::CLightWidgetHarness harness({180, 120});
    ASSERT_TRUE(harness.IsShown());
    auto* const map = new CGUICurveOverTimeColorMap(harness.GetTimerProvider(), curve.get());
    EXPECT_FALSE(map->IsMouseSensitive());
    EXPECT_EQ(map->GetRefreshPeriod(), 50);
    map->GetDrawer().SetLowColor({0, 0, 160});
    map->GetDrawer().SetHighColor({255, 60, 0});
    map->GetDrawer().SetDuration(2000);
    map->GetDrawer().SetSize({160, 100});
    harness.AddWidget(*map, {10, 10}, false);
    for (int tick = 0; tick < 12; ++tick)
        harness.AdvanceClock(50);
    EXPECT_EQ(probe->Inputs().size(), 12u * 100u);
    // 600 ms of 2000 over 160 columns.
    EXPECT_EQ(map->GetDrawer().GetWriteHead(), 48);
    const auto image = harness.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(
        image.get(), "gui/param-widgets/curve-over-time-color-map.png", {8, 0.002}));

    // The widget leaves the harness before it is deleted, so the harness is not left with a
    // dangling widget.
    harness.RemoveWidget(*map);
    delete map;
    probe->Inputs().clear();
    // 200 ms are four refresh periods; a timer still running for the deleted map would have
    // sampled the probe, which outlives it.
    harness.AdvanceClock(200);
    EXPECT_TRUE(probe->Inputs().empty());
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets

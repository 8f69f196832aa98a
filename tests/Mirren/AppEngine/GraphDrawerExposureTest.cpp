// The graph values of a real grid drawer: the pixels its zoomed axes add, reported when the zoom
// or the size changes, and its subdivision counts; the pause of a real curve-over-time colour map,
// whose resumption starts over with an empty history.
#include "Mirren/AppEngine/GraphDrawerExposure.h"

#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/DataModel/GUIWidgets/CurveOverTimeColorMap.h"
#include "Mirren/DataModel/GUIWidgets/Grid.h"

#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"
#include "tests/Support/SteppedPerformanceCounter.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Mirren::AppEngine
{

// The axes are declared before the grid that is built from them, so they exist when it is
// constructed and, since members are destroyed in reverse order, are still there when it goes.
class GraphDrawerExposureTest : public Testing::PropertyExposureTestBase
{
protected:
    DataModel::Controls::CParamViewerConfig xAxis;
    DataModel::Controls::CParamViewerConfig yAxis;
    DataModel::GUIWidgets::CGridGraphics grid{xAxis, yAxis};
};

TEST_F(GraphDrawerExposureTest, AGridsExtraPixelsFollowItsZoomAndItsSize)
{
    // The ids come first, because a value is made only for an id the skin refers to.
    Refer({"grid.x_extra_pixels", "grid.y_extra_pixels", "grid.x_subdiv_count"});
    grid.SetSize({200, 100});
    ASSERT_TRUE(ExposeGridValues(*factory, grid, Attributes({{"id", "grid"}})));
    ConstParam* x = FindConstParam("grid.x_extra_pixels");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetValue(), 0.0);
    Testing::CExposureCountingCommand heard;
    x->GetValueChangedEvent().AddListener(heard);

    // The extra pixels are (zoom - 1) times the width: 1.5 * 200 = 300, then 1.5 * 300 = 450 after
    // the resize. The y axis keeps its zoom of 1 and so adds none.
    xAxis.SetZoom(2.5);
    EXPECT_EQ(x->GetValue(), 300.0);
    EXPECT_EQ(heard.runs, 1);
    grid.SetSize({300, 100});
    EXPECT_EQ(x->GetValue(), 450.0);
    EXPECT_EQ(heard.runs, 2);
    EXPECT_EQ(FindConstParam("grid.y_extra_pixels")->GetValue(), 0.0);
    // The listener is a local, while the value lives in the fixture's model, so it has to leave
    // before the test ends.
    x->GetValueChangedEvent().RemoveListener(heard);

    FindParam("grid.x_subdiv_count")->SetValue(3.0);
    EXPECT_EQ(grid.GetXSubdivCount(), 3);
}

TEST_F(GraphDrawerExposureTest, ACurveOverTimeMapPausesAndRestartsEmptyThroughItsValues)
{
    Refer({"map.paused", "map.x_extra_pixels"});
    Mirren::Testing::CSteppedPerformanceCounter clock;
    DataModel::Controls::CCurveViewer viewer;
    DataModel::GUIWidgets::CGUICurveOverTimeColorMapDrawer map(viewer, clock);
    map.SetSize({100, 20});
    ASSERT_TRUE(ExposeCurveOverTimeColorMapValues(*factory, map, Attributes({{"id", "map"}})));
    ASSERT_NE(FindConstParam("map.x_extra_pixels"), nullptr);
    Param* paused = FindParam("map.paused");
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->GetValue(), 0.0);
    EXPECT_EQ(TextOf(paused->GetInfo(), 0.0), "running");

    // One step while running has to move the write head to 0 or beyond, otherwise the comparison
    // during the pause would hold for a map that never wrote anything.
    clock.AdvanceMs(500);
    map.Tick();
    const int head = map.GetWriteHead();
    ASSERT_GE(head, 0);
    paused->SetValue(1.0);
    EXPECT_TRUE(map.IsPaused());
    // The same 500 ms that moved the head before must leave it alone now.
    clock.AdvanceMs(500);
    map.Tick();
    EXPECT_EQ(map.GetWriteHead(), head);

    paused->SetValue(0.0);
    EXPECT_FALSE(map.IsPaused());
    EXPECT_EQ(map.GetWriteHead(), -1);
    // Every 32-bit word of the ring is scanned, since a head of -1 alone would not show that the
    // old pixels were cleared.
    const auto* const words = static_cast<const std::uint32_t*>(map.GetRing().GetBits());
    ASSERT_NE(words, nullptr);
    const Core::C2DSize ring = map.GetRing().GetSize();
    int written = 0;
    for (int i = 0; i < ring.width * ring.height; ++i)
        written += words[i] != 0 ? 1 : 0;
    EXPECT_EQ(written, 0);
}

} // namespace Mirren::AppEngine

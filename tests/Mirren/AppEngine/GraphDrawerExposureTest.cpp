// The graph values of a real grid drawer: the pixels its zoomed axes add, reported when the zoom
// or the size changes, and its subdivision counts.
#include "Mirren/AppEngine/GraphDrawerExposure.h"

#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/DataModel/GUIWidgets/Grid.h"

#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::AppEngine
{

class GraphDrawerExposureTest : public Testing::PropertyExposureTestBase
{
protected:
    DataModel::Controls::CParamViewerConfig xAxis;
    DataModel::Controls::CParamViewerConfig yAxis;
    DataModel::GUIWidgets::CGridGraphics grid{xAxis, yAxis};
};

TEST_F(GraphDrawerExposureTest, AGridsExtraPixelsFollowItsZoomAndItsSize)
{
    Refer({"grid.x_extra_pixels", "grid.y_extra_pixels", "grid.x_subdiv_count"});
    grid.SetSize({200, 100});
    ASSERT_TRUE(ExposeGridValues(*factory, grid, Attributes({{"id", "grid"}})));
    ConstParam* x = FindConstParam("grid.x_extra_pixels");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->GetValue(), 0.0);
    Testing::CExposureCountingCommand heard;
    x->GetValueChangedEvent().AddListener(heard);

    xAxis.SetZoom(2.5);
    EXPECT_EQ(x->GetValue(), 300.0);
    EXPECT_EQ(heard.runs, 1);
    grid.SetSize({300, 100});
    EXPECT_EQ(x->GetValue(), 450.0);
    EXPECT_EQ(heard.runs, 2);
    EXPECT_EQ(FindConstParam("grid.y_extra_pixels")->GetValue(), 0.0);
    x->GetValueChangedEvent().RemoveListener(heard);

    FindParam("grid.x_subdiv_count")->SetValue(3.0);
    EXPECT_EQ(grid.GetXSubdivCount(), 3);
}

} // namespace Mirren::AppEngine

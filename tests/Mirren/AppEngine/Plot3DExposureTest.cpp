// The draw style of a 3D colour surface and the positions count of 3D curves as model values,
// on the real objects: ranges, texts, attributes applied first, and writes reaching the object.
#include "Mirren/AppEngine/Plot3DExposure.h"

#include "Mirren/DataModel/GUIWidgets/3DColorSurface.h"
#include "Mirren/DataModel/GUIWidgets/3DXYZCurves.h"

#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::AppEngine
{

// Checks the two 3D exposures in both directions on objects built without any scene around them.
// An attribute is applied to the object first, the value then takes its default from the object's
// state, and later writes go straight back to the object. Ids must be passed to Refer before the
// Expose call.
class Plot3DExposureTest : public Testing::PropertyExposureTestBase
{
};

TEST_F(Plot3DExposureTest, ADrawStyleRunsFromWireframeToSolid)
{
    DataModel::GUIWidgets::C3DColorSurface surface;
    // Fixes the starting style so that the default of 1 expected below comes from a known state.
    surface.SetDrawStyle(DataModel::GUIWidgets::C3DColorSurface::kWireframe);
    Refer({"s.draw_style"});
    ASSERT_TRUE(ExposeColorSurfaceDrawStyle(*factory, Attributes({{"id", "s"}}), surface));
    Param* const style = FindParam("s.draw_style");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetInfo().GetMin(), 1.0);
    EXPECT_EQ(style->GetInfo().GetMax(), 2.0);
    EXPECT_EQ(style->GetInfo().GetDefault(), 1.0);
    EXPECT_EQ(TextOf(style->GetInfo(), 1.0), "wireframe");
    EXPECT_EQ(TextOf(style->GetInfo(), 2.0), "solid");
    // 2 is both the upper end of the range and the solid style.
    style->SetValue(2.0);
    EXPECT_EQ(surface.GetDrawStyle(), DataModel::GUIWidgets::C3DColorSurface::kSolid);
}

TEST_F(Plot3DExposureTest, CurvesTakeTheirPositionsCountThenExposeIt)
{
    DataModel::GUIWidgets::C3DXYZCurves curves;
    Refer({"c.positions_count"});
    // The count of 64 reaches the curves before the value is described, which is why it is also
    // the default; positions_count.max sets only the upper limit.
    ASSERT_TRUE(ExposeXYZCurvesPositionsCount(
        *factory, Attributes({{"id", "c"}, {"positions_count", "64"}, {"positions_count.max", "100"}}),
        curves));
    EXPECT_EQ(curves.GetPositionsCount(), 64);
    Param* const count = FindParam("c.positions_count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->GetInfo().GetDefault(), 64.0);
    EXPECT_EQ(count->GetInfo().GetMax(), 100.0);
    EXPECT_EQ(count->GetInfo().GetType(), DataModel::Objects::kParamTypeInteger);
    count->SetValue(32.0);
    EXPECT_EQ(curves.GetPositionsCount(), 32);

    DataModel::GUIWidgets::C3DColorSurface surface;
    // "u.draw_style" was never referred to, so the call succeeds without creating a value.
    EXPECT_TRUE(ExposeColorSurfaceDrawStyle(*factory, Attributes({{"id", "u"}}), surface));
    EXPECT_EQ(FindParam("u.draw_style"), nullptr);
}

} // namespace Mirren::AppEngine

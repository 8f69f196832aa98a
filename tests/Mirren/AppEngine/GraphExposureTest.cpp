// The graph drawer values, over a drawer of the tests that has the operations of the graph
// drawers: which values exist, their descriptions and the attributes that change them, how a
// write reaches the drawer, and which changes are reported.
#include "Mirren/AppEngine/GraphExposure.h"

#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/Graphics/2DGraphicsBase.h"

#include "tests/Mirren/AppEngine/PropertyExposureTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace GraphExposureTestDetail
{

// The settings that the graph drawers share in a base of theirs: anti-aliasing and the style,
// redrawn on a change.
class CSettingsGraphDrawerBase : public Graphics::C2DGraphicsBase
{
public:
    // The numbers are what the style parameter reads and writes: 0 is shown as "Dots" and 1 as
    // "Curve".
    enum EGraphStyle : int32_t
    {
        kDots = 0,
        kCurve = 1,
    };

    void Draw(Graphics::IDrawSurface&) override {}
    [[nodiscard]] bool HitTest(const Core::C2DPoint&) override { return false; }
    [[nodiscard]] bool IsTransparent() override { return true; }

    [[nodiscard]] bool GetAntiAlias() const { return antiAliased; }
    void SetAntiAlias(bool isOn) { Store(antiAliased, isOn); }
    [[nodiscard]] EGraphStyle GetGraphStyle() const { return style; }
    // The cast also gives both arguments of Store the same type, which the deduction of its T
    // requires.
    void SetGraphStyle(int newStyle) { Store(style, static_cast<EGraphStyle>(newStyle)); }

protected:
    // Sets a member and asks for a redraw only if the value differs. The tests use this to tell a
    // write that reached the drawer with a new value from one that repeated the old: writing 4
    // over 4 leaves the redraw count as it was.
    template<typename T>
    void Store(T& member, T value)
    {
        if (member == value)
            return;
        member = value;
        InvalidateAll();
    }

private:
    bool antiAliased = false;
    EGraphStyle style = kCurve;
};

// A graph drawer's own settings, and extra pixels from the zoom of each axis.
class CSettingsGraphDrawer final : public CSettingsGraphDrawerBase
{
public:
    // Worked out from the current size on each call, so a resize shows at the next read without
    // any event: a zoom of 1.5 over a width of 200 gives 100, over 300 it gives 150. A zoom of 1
    // gives 0.
    [[nodiscard]] double GetXExtraPixels() const { return (xZoom - 1.0) * GetSize().width; }
    [[nodiscard]] double GetYExtraPixels() const { return (yZoom - 1.0) * GetSize().height; }
    [[nodiscard]] Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged; }
    // Both zooms are stored before the one event for the two axes is sent, so a listener that
    // reads either axis sees the new values. The event is sent even if neither zoom changed.
    void SetZoom(double x, double y)
    {
        xZoom = x;
        yZoom = y;
        extraPixelsChanged.Notify();
    }

    [[nodiscard]] int GetPositionsCount() const { return positionsCount; }
    void SetPositionsCount(int count) { Store(positionsCount, count); }
    [[nodiscard]] int GetXSubdivCount() const { return xSubdivisions; }
    void SetXSubdivCount(int count) { Store(xSubdivisions, count); }
    [[nodiscard]] int GetYSubdivCount() const { return ySubdivisions; }
    void SetYSubdivCount(int count) { Store(ySubdivisions, count); }
    [[nodiscard]] bool IsPaused() const { return paused; }
    void SetPaused(bool isPaused) { Store(paused, isPaused); }

private:
    double xZoom = 1.0;
    double yZoom = 1.0;
    Core::CEventProvider extraPixelsChanged;
    int positionsCount = 1024;
    int xSubdivisions = 4;
    int ySubdivisions = 2;
    bool paused = false;
};

// A double holds this value exactly, so the tests can compare it with EXPECT_EQ.
constexpr double kGraphTestLargestInt = std::numeric_limits<int32_t>::max();

} // namespace GraphExposureTestDetail

using namespace GraphExposureTestDetail;

class GraphExposureTest : public Testing::PropertyExposureTestBase
{
protected:
    // The size is set before the counter listens, so that the tests start from a redraw count of
    // 0.
    GraphExposureTest()
    {
        drawer.SetSize({200, 100});
        drawer.GetRedrawEvents().AddListener(redraws);
    }
    // The counter is declared after the drawer and therefore destroyed before it, so it has to be
    // taken off the drawer's events here, while both still exist.
    ~GraphExposureTest() override { drawer.GetRedrawEvents().RemoveListener(redraws); }

    CSettingsGraphDrawer drawer;
    Testing::CExposureRedrawCounter redraws;
};

TEST_F(GraphExposureTest, ExtraPixelsAreReadOnlyAndFollowTheDrawersEvent)
{
    Refer({"g.x_extra_pixels", "g.y_extra_pixels"});
    // Zooming before the exposure shows where the default comes from: it is the value at that
    // moment, (1.5 - 1) * 200 = 100.
    drawer.SetZoom(1.5, 1.0);
    ASSERT_TRUE(ExposeGraphExtraPixels(*factory, drawer, Attributes({{"id", "g"}})));
    // The value is registered as a constant parameter only, so the lookup for a writable one finds
    // nothing.
    EXPECT_EQ(FindParam("g.x_extra_pixels"), nullptr);
    ConstParam* x = FindConstParam("g.x_extra_pixels");
    ConstParam* y = FindConstParam("g.y_extra_pixels");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    const auto& info = x->GetInfo();
    EXPECT_STREQ(info.GetName(), "g.x_extra_pixels");
    EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeInteger);
    EXPECT_EQ(info.GetMin(), 0.0);
    EXPECT_EQ(info.GetMax(), kGraphTestLargestInt);
    EXPECT_EQ(info.GetDefault(), 100.0);
    EXPECT_EQ(y->GetValue(), 0.0);

    // The listener sits on y although only the x zoom changes: the drawer has a single event for
    // both axes, so y reports too, while its value stays 0.
    Testing::CExposureCountingCommand heard;
    y->GetValueChangedEvent().AddListener(heard);
    drawer.SetZoom(2.5, 1.0);
    EXPECT_EQ(heard.runs, 1);
    EXPECT_EQ(x->GetValue(), 300.0);
    // No zoom event is sent here. The value is right because it is read from the drawer each time:
    // 1.5 * 300 = 450.
    drawer.SetSize({300, 100});
    EXPECT_EQ(x->GetValue(), 450.0);
    y->GetValueChangedEvent().RemoveListener(heard);
}

TEST_F(GraphExposureTest, AntiAliasingSwitchesOnForAnyNonZeroValue)
{
    Refer({"g.anti_alias"});
    // The name attribute is taken over, but the maximum of 3 is not: an on/off value keeps its
    // range up to 1.
    ASSERT_TRUE(ExposeGraphAntiAlias(
        *factory, drawer,
        Attributes({{"id", "g"}, {"anti_alias.name", "Smooth"}, {"anti_alias.max", "3"}})));
    Param* antiAlias = FindParam("g.anti_alias");
    ASSERT_NE(antiAlias, nullptr);
    const auto& info = antiAlias->GetInfo();
    EXPECT_STREQ(info.GetName(), "Smooth");
    EXPECT_EQ(info.GetMax(), 1.0);
    EXPECT_EQ(info.GetType(), DataModel::Objects::kParamTypeBoolean);
    EXPECT_EQ(TextOf(info, 1.0), "On");

    // Any value other than 0 switches on; truncating 0.3 to an integer as the counts do would give
    // 0 and leave anti-aliasing off.
    antiAlias->SetValue(0.3);
    EXPECT_TRUE(drawer.GetAntiAlias());
    EXPECT_EQ(redraws.redraws, 1);
    antiAlias->SetValue(0.0);
    EXPECT_FALSE(drawer.GetAntiAlias());
    EXPECT_EQ(redraws.redraws, 2);
}

TEST_F(GraphExposureTest, TheGraphStyleIsWrittenTruncatedAndShownByName)
{
    Refer({"g.graph_style", "g.positions_count"});
    ASSERT_TRUE(ExposeXYCurvesStyleAndCount(
        *factory, drawer, Attributes({{"id", "g"}, {"positions_count.max", "4096"}})));
    Param* style = FindParam("g.graph_style");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetInfo().GetDefault(), 1.0);
    EXPECT_EQ(TextOf(style->GetInfo(), 0.0), "Dots");
    EXPECT_EQ(TextOf(style->GetInfo(), 1.0), "Curve");
    // Truncation makes 0.7 the style 0. Rounding would give 1, the style the drawer already has,
    // and the check would catch it.
    style->SetValue(0.7);
    EXPECT_EQ(drawer.GetGraphStyle(), CSettingsGraphDrawer::kDots);
    style->SetValue(1.0);
    EXPECT_EQ(drawer.GetGraphStyle(), CSettingsGraphDrawer::kCurve);

    Param* count = FindParam("g.positions_count");
    ASSERT_NE(count, nullptr);
    // The attribute replaces the upper limit only; the default is still the drawer's own count of
    // 1024.
    EXPECT_EQ(count->GetInfo().GetMax(), 4096.0);
    EXPECT_EQ(count->GetInfo().GetDefault(), 1024.0);
    count->SetValue(512.9);
    EXPECT_EQ(drawer.GetPositionsCount(), 512);
}

TEST_F(GraphExposureTest, CountsAndThePauseReachTheDrawerAndTellOfEveryWrite)
{
    Refer({"g.x_subdiv_count", "g.y_subdiv_count", "g.paused"});
    ASSERT_TRUE(ExposeGridSubdivisionCounts(
        *factory, drawer, Attributes({{"id", "g"}, {"y_subdiv_count.min", "1"}})));
    ASSERT_TRUE(ExposeColorMapPause(*factory, drawer, Attributes({{"id", "g"}})));
    Param* xCount = FindParam("g.x_subdiv_count");
    EXPECT_EQ(xCount->GetInfo().GetMax(), kGraphTestLargestInt);
    EXPECT_EQ(FindParam("g.y_subdiv_count")->GetInfo().GetMin(), 1.0);
    Testing::CExposureCountingCommand written;
    xCount->GetValueChangedEvent().AddListener(written);
    // The drawer already has 4 subdivisions. The parameter tells of both writes, but the drawer
    // redraws only for the second, hence two runs and one redraw.
    xCount->SetValue(4.0);
    xCount->SetValue(8.0);
    EXPECT_EQ(written.runs, 2);
    EXPECT_EQ(drawer.GetXSubdivCount(), 8);
    EXPECT_EQ(redraws.redraws, 1);

    Param* paused = FindParam("g.paused");
    EXPECT_EQ(TextOf(paused->GetInfo(), 1.0), "paused");
    paused->SetValue(1.0);
    EXPECT_TRUE(drawer.IsPaused());
    paused->SetValue(0.0);
    EXPECT_FALSE(drawer.IsPaused());
}

TEST_F(GraphExposureTest, UnreferencedOrAnonymousElementsGetNoValues)
{
    // Nothing has been referred to yet. Having no value to make is a success, not a failure, so
    // each call returns true and the model stays empty.
    const auto named = Attributes({{"id", "g"}});
    EXPECT_TRUE(ExposeGraphExtraPixels(*factory, drawer, named));
    EXPECT_TRUE(ExposeGraphAntiAlias(*factory, drawer, named));
    EXPECT_TRUE(ExposeXYCurvesStyleAndCount(*factory, drawer, named));
    EXPECT_TRUE(ObjectIds().empty());
    // With the wildcard, a missing reference can no longer be the reason that no value appears;
    // only the empty id is left.
    model->GetRequiredIds().Add("*");
    const auto anonymous = Attributes({{"id", ""}});
    EXPECT_TRUE(ExposeGridSubdivisionCounts(*factory, drawer, anonymous));
    EXPECT_TRUE(ExposeColorMapPause(*factory, drawer, anonymous));
    EXPECT_TRUE(ObjectIds().empty());
}

TEST_F(GraphExposureTest, ARefusedValueFailsTheResultButNotTheOthers)
{
    Refer({"g.graph_style", "g.positions_count"});
    // Takes the id of the style beforehand, so that registering the exposed style under it is
    // refused.
    ASSERT_TRUE(model->AddCaptureParam("g.graph_style", new DataModel::Objects::CCaptureParam(),
                                       &model->GetRequiredIds(), true));
    // The refusal is remembered in the result, yet the exposure goes on to the count. The layout
    // values behave differently and stop at the first refusal.
    EXPECT_FALSE(ExposeXYCurvesStyleAndCount(*factory, drawer, Attributes({{"id", "g"}})));
    EXPECT_NE(FindParam("g.positions_count"), nullptr);
}

} // namespace Mirren::AppEngine

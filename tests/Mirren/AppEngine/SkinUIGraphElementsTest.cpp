// The graph and scale elements through the builder: the style readers each element hands its
// drawer, defaults and pixel scaling, the bindings made when the model is linked, and the values
// the elements expose.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/GUIWidgets/ColorScale.h"
#include "Mirren/DataModel/GUIWidgets/CurveFrame.h"
#include "Mirren/DataModel/GUIWidgets/CurveGraph.h"
#include "Mirren/DataModel/GUIWidgets/CurveOverTimeColorMap.h"
#include "Mirren/DataModel/GUIWidgets/Grid.h"
#include "Mirren/DataModel/GUIWidgets/Ruler.h"
#include "Mirren/DataModel/GUIWidgets/SurfaceColorMap.h"
#include "Mirren/DataModel/GUIWidgets/XYCurvesGraph.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Graphics/TextDrawer.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Mirren::AppEngine
{
namespace
{

namespace GraphWidgets = DataModel::GUIWidgets;

// Builds one element at a time by calling the handler's start and end methods directly, without a
// parser. A test first names the ids it will look up, then builds the element, links where
// bindings matter, and reads the result from the widget's drawer or from the exposed parameters.
// The handler, model and log are shared by all builds of a test, so a test that links several
// cases in turn resets the handler between them.
class SkinUIGraphElementsTest : public ::testing::Test, protected Testing::CSkinUIBuilderTestBase
{
protected:
    // The model's objects get the test's log before any element is built, so that what they report
    // lands where the tests look for messages.
    SkinUIGraphElementsTest() { Model().GetObjects().SetMessageLog(&log); }
    // Unloading in the destructor body runs while the members of the test base, skinData among
    // them, still exist; they are destroyed only after this body.
    ~SkinUIGraphElementsTest() override { skinData.Unload(); }

    using CAttributes = Containers::IConstNamedAttributes;
    using CStart = bool (CSkinUIElementsHandler::*)(const CAttributes&);

    // The element's widget, left current by its start handler, then its end.
    template<typename TWidget>
    TWidget* BuildGraph(CStart start, const Containers::CNamedAttributes& attributes,
                        bool* result = nullptr)
    {
        // Start and end must balance: the depths noted here have to be back after the end handler,
        // or a later element would be built inside this one.
        const CSkinUIElementsHandler::CDepths before = handler.GetDepths();
        // The start handler's result is only passed on. The end handler runs whatever it is, so a
        // start that returns false must still leave a level to close.
        const bool isBuilt = (handler.*start)(attributes);
        if (result != nullptr)
            *result = isBuilt;
        // The widget has to be fetched before the end handler, while it is still the parent of the
        // current level. The cast gives null when the element made no widget or one of another
        // type, so callers assert the pointer before use.
        auto* const widget = dynamic_cast<TWidget*>(handler.GetCurrentLevel().lightParent);
        handler.OnWidgetEnd();
        // An EXPECT, since the fatal ASSERT macros can only be used in functions that return void.
        EXPECT_EQ(handler.GetDepths(), before);
        return widget;
    }

    // Makes the bindings that the elements asked for by id, so it is called after they have been
    // started and ended. It returns false when an id that is needed is missing, unknown or of the
    // wrong kind.
    bool LinkGraphs() { return handler.GetModelFactory().BuildModel(); }

    // Registers a capture parameter whose range ends at the given maximum, which is set before the
    // model sees it. The returned pointer lets a test compare addresses with what an element was
    // bound to. Tests that bind to its description refer to "gain.info" before calling this.
    DataModel::Objects::CCaptureParam* AddGraphParam(const char* id, double maximum)
    {
        auto* const param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(maximum);
        EXPECT_TRUE(Model().AddCaptureParam(id, param, nullptr, true));
        return param;
    }
};

// Names are compared with their case: "dash" gives 1 but "Dash" gives 0. An unknown name is no
// error; it falls back to the same 0 as "solid".
TEST_F(SkinUIGraphElementsTest, PenStylesMatchTheirNamesExactly)
{
    const std::pair<const char*, int> cases[] = {
        {"dash", 1}, {"dot", 2},  {"dash_dot", 3}, {"dash_dot_dot", 4},
        {"Dash", 0}, {"solid", 0}, {"", 0},
    };
    for (const auto& [text, style] : cases)
    {
        auto* const graph = BuildGraph<GraphWidgets::CGUICurveViewer>(
            &CSkinUIElementsHandler::StartCurveGraph, BuilderAttributes({{"pen_style", text}}));
        ASSERT_NE(graph, nullptr) << text;
        EXPECT_EQ(graph->GetCurveGraphics().GetPenStyle(), style) << text;
    }
    // Leaving the attribute out is a separate case from the empty text in the table, and must end
    // at 0 as well.
    auto* const plain = BuildGraph<GraphWidgets::CGUICurveViewer>(
        &CSkinUIElementsHandler::StartCurveGraph, BuilderAttributes({}));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetCurveGraphics().GetPenStyle(), 0);
}

// Both kinds of graph are built from the same attributes, which shows that they share the
// anti-aliasing readers but not the style names.
TEST_F(SkinUIGraphElementsTest, GraphStylesAndAntiAliasingFollowTheirReaders)
{
    struct CCase
    {
        CAttributeList values;
        int curveStyle;
        int xyStyle;
        bool isAntiAliased;
        int antiAliasMode;
    };
    // Each graph ignores the other's style names: "bargraph" gives 1 for the curve graph and 0 for
    // the XY graph, while "curve" gives 0 and 1. Only "0" and "false" turn anti-aliasing off, so
    // "no" leaves it on. Only the exact "fast" selects mode 4; "best", "Fast" and a missing
    // attribute all give 6.
    const CCase cases[] = {
        {{}, 0, 0, true, 6},
        {{{"graph_style", "bargraph"}}, 1, 0, true, 6},
        {{{"graph_style", "filled"}}, 2, 0, true, 6},
        {{{"graph_style", "curve"}}, 0, 1, true, 6},
        {{{"anti_alias", "0"}}, 0, 0, false, 6},
        {{{"anti_alias", "false"}}, 0, 0, false, 6},
        {{{"anti_alias", "no"}}, 0, 0, true, 6},
        {{{"anti_alias_mode", "fast"}}, 0, 0, true, 4},
        {{{"anti_alias_mode", "best"}}, 0, 0, true, 6},
        {{{"anti_alias_mode", "Fast"}}, 0, 0, true, 6},
    };
    for (const CCase& test : cases)
    {
        auto* const curve = BuildGraph<GraphWidgets::CGUICurveViewer>(
            &CSkinUIElementsHandler::StartCurveGraph, BuilderAttributes(test.values));
        // The curve graph has already been ended by its own build, so this one is its sibling and
        // not its child.
        auto* const xy = BuildGraph<GraphWidgets::CXYCurvesViewer>(
            &CSkinUIElementsHandler::StartXYCurvesGraph, BuilderAttributes(test.values));
        ASSERT_NE(curve, nullptr);
        ASSERT_NE(xy, nullptr);
        const GraphWidgets::CCurveGraphics& curveDrawer = curve->GetCurveGraphics();
        const GraphWidgets::CXYCurvesGraphics& xyDrawer = xy->GetXYCurvesGraphics();
        EXPECT_EQ(curveDrawer.GetGraphStyle(), test.curveStyle);
        EXPECT_EQ(xyDrawer.GetGraphStyle(), test.xyStyle);
        EXPECT_EQ(curveDrawer.GetAntiAlias(), test.isAntiAliased);
        EXPECT_EQ(xyDrawer.GetAntiAlias(), test.isAntiAliased);
        EXPECT_EQ(curveDrawer.GetAntiAliasMode(), test.antiAliasMode);
        EXPECT_EQ(xyDrawer.GetAntiAliasMode(), test.antiAliasMode);
    }
}

// A width of 1.5 at scaling 1.5 must come out as 2.25; rounded to whole pixels it would be 2.
TEST_F(SkinUIGraphElementsTest, LineWidthsAreScaledWithoutRounding)
{
    auto* const graph = BuildGraph<GraphWidgets::CGUICurveViewer>(
        &CSkinUIElementsHandler::StartCurveGraph,
        BuilderAttributes({{"scaling", "1.5"}, {"line_width", "1.5"}}));
    ASSERT_NE(graph, nullptr);
    EXPECT_DOUBLE_EQ(graph->GetCurveGraphics().GetLineWidth(), 2.25);
    // No width is given here, so 2.0 shows that the default of 1 is scaled as well.
    auto* const xy = BuildGraph<GraphWidgets::CXYCurvesViewer>(
        &CSkinUIElementsHandler::StartXYCurvesGraph, BuilderAttributes({{"scaling", "2"}}));
    ASSERT_NE(xy, nullptr);
    EXPECT_DOUBLE_EQ(xy->GetXYCurvesGraphics().GetLineWidth(), 2.0);
}

// A grid's origin and subdivision lines take the main colour and width as read, each width then
// scaled; a curve grid keeps its origin lines in the text colour.
TEST_F(SkinUIGraphElementsTest, GridLinesTakeTheMainColourAndWidthUnlessTheSkinSaysOtherwise)
{
    const Core::CColor green(0, 255, 0);
    const Core::CColor text(0x12, 0x34, 0x56);
    struct CCase
    {
        CAttributeList values;
        Core::CColor main;
        Core::CColor origin;
        Core::CColor subdivision;
        double width;
        double originWidth;
        double subdivisionWidth;
    };
    // In the second case the origin and subdivision widths inherit 2 as read and are scaled once,
    // 2 * 1.5 = 3; inheriting the scaled 3 would give 4.5. The third case has no main colour, so
    // all lines fall back to the text colour, and its own origin width gives 1 * 1.5 = 1.5. The
    // last case overrides both colours and only the subdivision width.
    const CCase cases[] = {
        {{{"color", "#00FF00"}}, green, green, green, 1.0, 1.0, 1.0},
        {{{"line_width", "2"}, {"scaling", "1.5"}, {"color", "#00FF00"}}, green, green, green,
         3.0, 3.0, 3.0},
        {{{"line_width", "2"}, {"origin_line_width", "1"}, {"scaling", "1.5"}}, text, text, text,
         3.0, 1.5, 3.0},
        {{{"color", "#00FF00"}, {"origin_color", "#0000FF"}, {"subdiv_color", "#FF0000"},
          {"subdiv_line_width", "0.5"}},
         green, Core::CColor(0, 0, 255), Core::CColor(255, 0, 0), 1.0, 1.0, 0.5},
    };
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        SCOPED_TRACE(index);
        CAttributeVector values(cases[index].values);
        // Added to every case, so the green results also prove that the main colour wins over the
        // text colour when both are present.
        values.push_back({"text_color", "#123456"});
        auto* const grid = BuildGraph<GraphWidgets::CGUIGrid>(&CSkinUIElementsHandler::StartGrid,
                                                              BuilderAttributes(values));
        ASSERT_NE(grid, nullptr);
        const GraphWidgets::CGridGraphics& drawer = grid->GetGridGraphics();
        EXPECT_EQ(drawer.GetColor(), cases[index].main);
        EXPECT_EQ(drawer.GetOriginColor(), cases[index].origin);
        EXPECT_EQ(drawer.GetSubdivColor(), cases[index].subdivision);
        EXPECT_DOUBLE_EQ(drawer.GetLineWidth(), cases[index].width);
        EXPECT_DOUBLE_EQ(drawer.GetOriginLineWidth(), cases[index].originWidth);
        EXPECT_DOUBLE_EQ(drawer.GetSubdivLineWidth(), cases[index].subdivisionWidth);
    }

    // The same two attributes on a plain grid would give green origin lines, as in the first case
    // above.
    auto* const curveGrid = BuildGraph<GraphWidgets::CGUICurveGridViewer>(
        &CSkinUIElementsHandler::StartCurveGrid,
        BuilderAttributes({{"color", "#00FF00"}, {"text_color", "#123456"}}));
    ASSERT_NE(curveGrid, nullptr);
    EXPECT_EQ(curveGrid->GetGridGraphics().GetColor(), green);
    EXPECT_EQ(curveGrid->GetGridGraphics().GetOriginColor(), text);
    EXPECT_EQ(curveGrid->GetGridGraphics().GetSubdivColor(), green);
}

// A ruler's margin is a pixel length scaled and rounded half away from zero, taken from the
// orientation's own margin before the common one; a curve scale takes its margin as read. The
// labels are centred only by "center" along the scale.
TEST_F(SkinUIGraphElementsTest, ScaleMarginsAndCentringFollowTheirElements)
{
    struct CCase
    {
        // A pointer to the start handler lets one table cover the ruler and both curve scales.
        CStart start;
        CAttributeList values;
        int margin;
        bool isCentered;
    };
    // For a ruler, 7 * 1.5 = 10.5 becomes 11. The vertical margin of 6 beats the common 4 only
    // when the ruler is vertical; a horizontal one keeps 4. Curve scales differ twice: 10 stays 10
    // whatever the scaling, and the common margin is ignored, giving 0. Centring follows the
    // alignment along the scale, so "text_v_align" has no effect on a horizontal ruler.
    const CCase cases[] = {
        {&CSkinUIElementsHandler::StartRuler, {}, 0, false},
        {&CSkinUIElementsHandler::StartRuler, {{"margin", "10"}, {"scaling", "2"}}, 20, false},
        {&CSkinUIElementsHandler::StartRuler, {{"h_margin", "7"}, {"scaling", "1.5"}}, 11, false},
        {&CSkinUIElementsHandler::StartRuler,
         {{"margin", "4"}, {"v_margin", "6"}, {"orientation", "vertical"}},
         6,
         false},
        {&CSkinUIElementsHandler::StartRuler, {{"margin", "4"}, {"v_margin", "6"}}, 4, false},
        {&CSkinUIElementsHandler::StartRuler, {{"text_h_align", "center"}}, 0, true},
        {&CSkinUIElementsHandler::StartRuler, {{"text_v_align", "center"}}, 0, false},
        {&CSkinUIElementsHandler::StartRuler,
         {{"orientation", "vertical"}, {"text_v_align", "center"}},
         0,
         true},
        {&CSkinUIElementsHandler::StartCurveXScale, {{"h_margin", "10"}, {"scaling", "2"}}, 10,
         false},
        {&CSkinUIElementsHandler::StartCurveXScale, {{"margin", "10"}}, 0, false},
        {&CSkinUIElementsHandler::StartCurveXScale, {{"text_h_align", "center"}}, 0, true},
        {&CSkinUIElementsHandler::StartCurveYScale, {{"v_margin", "10"}, {"scaling", "1.5"}}, 10,
         false},
        {&CSkinUIElementsHandler::StartCurveYScale, {{"text_v_align", "center"}}, 0, true},
    };
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        SCOPED_TRACE(index);
        // The steps of BuildGraph are repeated here because the widget type changes from case to
        // case.
        const CSkinUIElementsHandler::CDepths before = handler.GetDepths();
        (void)(handler.*cases[index].start)(BuilderAttributes(cases[index].values));
        // Rulers and curve scales are different widgets with the same drawer type. The pointer
        // stays null if the element made neither, and the assertion below then ends the test.
        GraphWidgets::CGUIRulerGraphics* drawer = nullptr;
        if (auto* const ruler = dynamic_cast<GraphWidgets::CGUIRuler*>(
                handler.GetCurrentLevel().lightParent))
            drawer = &ruler->GetRulerGraphics();
        else if (auto* const scale = dynamic_cast<GraphWidgets::CGUICurveRuler*>(
                     handler.GetCurrentLevel().lightParent))
            drawer = &scale->GetRulerGraphics();
        // The element is closed before the drawer is asserted, so the depth comparison is made
        // even when no drawer was found.
        handler.OnWidgetEnd();
        EXPECT_EQ(handler.GetDepths(), before);
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->GetMargin(), cases[index].margin);
        EXPECT_EQ(drawer->HasCenteredLabels(), cases[index].isCentered);
    }
}

// Defaults are read from elements without attributes; a second colour map then sets the same
// properties, so that a reader stuck on its default would show.
TEST_F(SkinUIGraphElementsTest, DrawingCountsAndDurationsHaveTheirDefaults)
{
    auto* const xy = BuildGraph<GraphWidgets::CXYCurvesViewer>(
        &CSkinUIElementsHandler::StartXYCurvesGraph, BuilderAttributes({}));
    ASSERT_NE(xy, nullptr);
    EXPECT_EQ(xy->GetXYCurvesGraphics().GetPositionsCount(), 1024);

    auto* const running = BuildGraph<GraphWidgets::CGUICurveOverTimeColorMap>(
        &CSkinUIElementsHandler::StartCurveOverTimeColorMap, BuilderAttributes({}));
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->GetDrawer().GetDuration(), 5000);
    EXPECT_FALSE(running->GetDrawer().IsPaused());
    EXPECT_EQ(running->GetDrawer().GetVertical(), 0);

    // The duration is taken as the number given, 250, in place of the default 5000. The vertical
    // flag is an integer, so it is compared with zero and not with one particular value.
    auto* const paused = BuildGraph<GraphWidgets::CGUICurveOverTimeColorMap>(
        &CSkinUIElementsHandler::StartCurveOverTimeColorMap,
        BuilderAttributes({{"paused", "1"}, {"duration_ms", "250"}, {"orientation", "vertical"}}));
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(paused->GetDrawer().GetDuration(), 250);
    EXPECT_TRUE(paused->GetDrawer().IsPaused());
    EXPECT_NE(paused->GetDrawer().GetVertical(), 0);
}

TEST_F(SkinUIGraphElementsTest, RulerLabelsAlignByOrientationUnlessTheSkinSaysOtherwise)
{
    struct CCase
    {
        CAttributeList values;
        int hAlign;
        int vAlign;
    };
    // Codes run from 0 for left or top to 2 for bottom, with 1 for a centred label. A horizontal
    // ruler starts from 1 and 0, a vertical one from 2 and 1, and an explicit attribute replaces
    // only its own direction: "left" on a vertical ruler gives 0 and keeps the vertical 1. Stating
    // "center" on a horizontal ruler repeats its default code, yet the margin test shows that only
    // the stated word sets the centred-labels flag.
    const CCase cases[] = {
        {{}, 1, 0},
        {{{"text_v_align", "bottom"}}, 1, 2},
        {{{"text_h_align", "center"}}, 1, 0},
        {{{"orientation", "vertical"}}, 2, 1},
        {{{"orientation", "vertical"}, {"text_h_align", "left"}}, 0, 1},
        {{{"orientation", "vertical"}, {"text_v_align", "top"}}, 2, 0},
    };
    for (const CCase& test : cases)
    {
        auto* const ruler = BuildGraph<GraphWidgets::CGUIRuler>(
            &CSkinUIElementsHandler::StartRuler, BuilderAttributes(test.values));
        ASSERT_NE(ruler, nullptr);
        const Graphics::CTextDrawer::TextFormat format =
            ruler->GetRulerGraphics().GetLabelDrawer().GetTextFormat();
        EXPECT_EQ(format.hAlign, test.hAlign);
        EXPECT_EQ(format.vAlign, test.vAlign);
    }
}

// The start result and the error log are both read, so a font parameter that was registered with a
// complaint fails the test even if it can be found afterwards.
TEST_F(SkinUIGraphElementsTest, ARulerExposesItsFontOnce)
{
    // Ids are referred to before the element starts, as in the other tests here that look up
    // exposed values.
    Refer({"r.font_size", "r.font_weight"});
    bool result = false;
    auto* const ruler = BuildGraph<GraphWidgets::CGUIRuler>(
        &CSkinUIElementsHandler::StartRuler, BuilderAttributes({{"id", "r"}}), &result);
    ASSERT_NE(ruler, nullptr);
    EXPECT_TRUE(result);
    EXPECT_TRUE(Messages(Core::kMessageTypeError).empty());
    EXPECT_NE(FindParam("r.font_size"), nullptr);
    EXPECT_NE(FindParam("r.font_weight"), nullptr);
    EXPECT_NE(ruler->GetRulerGraphics().GetFont(), nullptr);
}

// A curve graph draws its input across unless the skin says "vertical": an upright default
// swapped the axes of every graph that left the attribute out.
TEST_F(SkinUIGraphElementsTest, CurveGraphsLieFlatUnlessTheSkinSaysVertical)
{
    auto* const flat = BuildGraph<GraphWidgets::CGUICurveViewer>(
        &CSkinUIElementsHandler::StartCurveGraph, BuilderAttributes({}));
    auto* const upright = BuildGraph<GraphWidgets::CGUICurveViewer>(
        &CSkinUIElementsHandler::StartCurveGraph, BuilderAttributes({{"orientation", "vertical"}}));
    // An XY graph has one viewer for each axis, and neither may be turned by default.
    auto* const pair = BuildGraph<GraphWidgets::CXYCurvesViewer>(
        &CSkinUIElementsHandler::StartXYCurvesGraph, BuilderAttributes({}));
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(upright, nullptr);
    ASSERT_NE(pair, nullptr);
    EXPECT_FALSE(flat->GetViewer().IsVertical());
    EXPECT_TRUE(upright->GetViewer().IsVertical());
    EXPECT_FALSE(pair->GetXViewer().IsVertical());
    EXPECT_FALSE(pair->GetYViewer().IsVertical());
}

TEST_F(SkinUIGraphElementsTest, AGraphExposesItsExtraPixelsAtItsZoom)
{
    // These names are noted before either graph is built, since the graphs expose their values
    // while they are being built.
    Refer({"g.x_extra_pixels", "g.y_extra_pixels", "g.anti_alias", "z.x_extra_pixels"});
    auto* const plain = BuildGraph<GraphWidgets::CGUICurveViewer>(
        &CSkinUIElementsHandler::StartCurveGraph,
        BuilderAttributes({{"id", "g"}, {"width", "200"}, {"height", "50"}}));
    ASSERT_NE(plain, nullptr);
    ConstParam* const flat = FindConstParam("g.x_extra_pixels");
    ASSERT_NE(flat, nullptr);
    // Without a zoom the content is as wide as the graph, so nothing extends beyond it.
    EXPECT_EQ(flat->GetValue(), 0.0);
    ASSERT_NE(FindParam("g.anti_alias"), nullptr);
    // Anti-aliasing is on by default, and the exposed parameter shows that as 1.
    EXPECT_EQ(FindParam("g.anti_alias")->GetValue(), 1.0);

    auto* const zoomed = BuildGraph<GraphWidgets::CGUICurveViewer>(
        &CSkinUIElementsHandler::StartCurveGraph,
        BuilderAttributes({{"id", "z"}, {"width", "200"}, {"height", "50"}, {"x_zoom", "3"}}));
    ASSERT_NE(zoomed, nullptr);
    ConstParam* const wide = FindConstParam("z.x_extra_pixels");
    ASSERT_NE(wide, nullptr);
    // The extra pixels are the zoomed width less the visible one: 200 * 3 - 200 = 400.
    EXPECT_EQ(wide->GetValue(), 400.0);
    // The value follows the drawer's size.
    zoomed->GetCurveGraphics().SetSize({100, 50});
    // The parameter found earlier is read again without a new lookup: 100 * 3 - 100 = 200. A value
    // stored once at build time would still be 400.
    EXPECT_EQ(wide->GetValue(), 200.0);
}

// Leaving both axes unbound is allowed: it costs a warning, but neither the build nor the link
// fails. Naming an id that does not exist is different and fails the link, as the last test shows.
TEST_F(SkinUIGraphElementsTest, AGridWithoutParameterInformationWarnsAndStillLoads)
{
    bool result = false;
    auto* const grid = BuildGraph<GraphWidgets::CGUIGrid>(&CSkinUIElementsHandler::StartGrid,
                                                          BuilderAttributes({}), &result);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(result);
    // Only part of the message is compared, and any of the warnings may hold it, so other warnings
    // do not disturb the test.
    bool isWarned = false;
    for (const std::string& text : Messages(Core::kMessageTypeWarning))
        isWarned = isWarned ||
                   text.find(", not connected to any parameter information (x or y)") !=
                       std::string::npos;
    EXPECT_TRUE(isWarned);
    EXPECT_TRUE(LinkGraphs());
    EXPECT_TRUE(Messages(Core::kMessageTypeError).empty());
}

// Only an axis bound to a description draws its lines: the grid's axes are given descriptions
// of eleven positions after the link, and the picture shows whole columns only for a bound x,
// whole rows only for a bound y.
TEST_F(SkinUIGraphElementsTest, AGridDrawsTheLinesOfItsBoundAxesOnly)
{
    // The description's id is referred to before the parameter is added. The parameter is added
    // once, ahead of the loop, and stays available to the later cases after the handler is reset.
    Refer({"gain.info"});
    (void)AddGraphParam("gain", 10.0);
    struct CCase
    {
        CAttributeVector values;
        bool hasColumns;
        bool hasRows;
    };
    const CCase cases[] = {
        {{}, false, false},
        {{{"x_param_info_id", "gain.info"}}, true, false},
        {{{"y_param_info_id", "gain.info"}}, false, true},
        {{{"x_param_info_id", "gain.info"}, {"y_param_info_id", "gain.info"}}, true, true},
    };
    // Outlives every grid of the skin.
    static const DataModel::Objects::CParamInfo axis(DataModel::Objects::kParamTypeReal, 0.0,
                                                     10.0, 0.0);
    // With eleven positions there are ten gaps, so these sizes divide evenly: (101 - 1) / 10 = 10
    // pixels across and (51 - 1) / 10 = 5 pixels down.
    constexpr int kWidth = 101;
    constexpr int kHeight = 51;
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        SCOPED_TRACE(index);
        // Drops the previous case's grid from the handler, so that the link below concerns this
        // case alone.
        handler.Reset();
        log.Clear();
        CAttributeVector values = cases[index].values;
        // An explicit colour makes drawn pixels non-zero, which is how the scan below tells them
        // from the background.
        values.push_back({"color", "#FF0000"});
        auto* const grid = BuildGraph<GraphWidgets::CGUIGrid>(&CSkinUIElementsHandler::StartGrid,
                                                              BuilderAttributes(values));
        ASSERT_NE(grid, nullptr);
        // The link has to come before the descriptions are filled in below; what is drawn then
        // depends on the bindings the skin asked for.
        ASSERT_TRUE(LinkGraphs());
        // Every axis now has positions to draw, bound or not.
        for (DataModel::Controls::CParamViewerConfig* config :
             {&grid->GetXConfig(), &grid->GetYConfig()})
        {
            // A bound axis keeps the description of "gain"; only an unbound one gets the stand-by.
            // A missing set of lines can then not be put down to an axis without a description.
            if (config->GetParamInfo() == nullptr)
                config->SetParamInfo(&axis);
            config->SetPositionsCount(11);
        }
        GraphWidgets::CGridGraphics& drawer = grid->GetGridGraphics();
        // The drawer is given the size of the image, so that a line across the grid also spans the
        // whole picture.
        drawer.SetSize({kWidth, kHeight});
        Graphics::Testing::CImageTarget target(kWidth, kHeight);
        drawer.Draw(*target.surface);
        bool hasColumn = false;
        // A column counts only if every pixel from top to bottom is drawn. When only rows are
        // drawn, a column soon meets a gap between two of them and is rejected at that pixel. The
        // search stops at the first whole column.
        for (int x = 0; x < kWidth && !hasColumn; ++x)
        {
            bool isWhole = true;
            for (int y = 0; y < kHeight && isWhole; ++y)
                isWhole = target.Pixel(x, y) != 0u;
            hasColumn = isWhole;
        }
        bool hasRow = false;
        // The same search with the axes exchanged: vertical lines alone leave gaps in each row, so
        // only a real horizontal line passes.
        for (int y = 0; y < kHeight && !hasRow; ++y)
        {
            bool isWhole = true;
            for (int x = 0; x < kWidth && isWhole; ++x)
                isWhole = target.Pixel(x, y) != 0u;
            hasRow = isWhole;
        }
        EXPECT_EQ(hasColumn, cases[index].hasColumns);
        EXPECT_EQ(hasRow, cases[index].hasRows);
    }
}

// One bound axis is enough to avoid the warning, and the other one may stay without a description
// after the link.
TEST_F(SkinUIGraphElementsTest, AGridBoundToADescriptionLinks)
{
    Refer({"grid.x_subdiv_count", "gain.info"});
    DataModel::Objects::CCaptureParam* const gain = AddGraphParam("gain", 10.0);
    auto* const grid = BuildGraph<GraphWidgets::CGUIGrid>(
        &CSkinUIElementsHandler::StartGrid,
        BuilderAttributes(
            {{"id", "grid"}, {"y_param_info_id", "gain.info"}, {"x_subdiv_count", "4"}}));
    ASSERT_NE(grid, nullptr);
    // Read before the link, because the warning about an unconnected grid is given while the
    // element is built.
    EXPECT_TRUE(Messages(Core::kMessageTypeWarning).empty());
    EXPECT_TRUE(LinkGraphs());
    // Addresses are compared: the axis must refer to the parameter's own description and not to a
    // copy of it.
    EXPECT_EQ(grid->GetYConfig().GetParamInfo(), &gain->GetInfo());
    EXPECT_EQ(grid->GetXConfig().GetParamInfo(), nullptr);
    EXPECT_EQ(grid->GetGridGraphics().GetXSubdivCount(), 4);
    Param* const subdivisions = FindParam("grid.x_subdiv_count");
    ASSERT_NE(subdivisions, nullptr);
    // The subdivision count reaches both the drawer and the exposed parameter, which holds it as a
    // real number.
    EXPECT_EQ(subdivisions->GetValue(), 4.0);
}

TEST_F(SkinUIGraphElementsTest, AMissingOrWrongBindingFailsTheLink)
{
    (void)AddGraphParam("gain", 1.0);
    struct CCase
    {
        CStart start;
        CAttributeList values;
    };
    // The cases fail in three ways: no id at all, an id that nothing has, and "gain", which exists
    // but is neither a curve nor a surface. The grid appears only with an unknown id, since it is
    // the one element here that may go without a binding.
    const CCase cases[] = {
        {&CSkinUIElementsHandler::StartCurveGraph, {}},
        {&CSkinUIElementsHandler::StartCurveGraph, {{"curve_id", "nothing"}}},
        {&CSkinUIElementsHandler::StartCurveGraph, {{"curve_id", "gain"}}},
        {&CSkinUIElementsHandler::StartXYCurvesGraph, {}},
        {&CSkinUIElementsHandler::StartCurveOverTimeColorMap, {}},
        {&CSkinUIElementsHandler::StartSurfaceColorMap, {{"surface_id", "gain"}}},
        {&CSkinUIElementsHandler::StartCurveGrid, {}},
        {&CSkinUIElementsHandler::StartRuler, {}},
        {&CSkinUIElementsHandler::StartRuler, {{"param_info_id", "nothing"}}},
        {&CSkinUIElementsHandler::StartColorScale, {}},
        {&CSkinUIElementsHandler::StartCurveXScale, {}},
        {&CSkinUIElementsHandler::StartCurveYScale, {}},
        {&CSkinUIElementsHandler::StartGrid, {{"x_param_info_id", "nothing"}}},
    };
    for (size_t index = 0; index < std::size(cases); ++index)
    {
        // Without the reset, a failed binding from an earlier case could make this link fail for
        // the wrong reason.
        handler.Reset();
        // The log is emptied too, so that the error found below belongs to this case.
        log.Clear();
        bool result = false;
        // The start result is not looked at; what counts is that the levels balance and that the
        // link reports the failure.
        const CSkinUIElementsHandler::CDepths before = handler.GetDepths();
        (void)(handler.*cases[index].start)(BuilderAttributes(cases[index].values));
        handler.OnWidgetEnd();
        EXPECT_EQ(handler.GetDepths(), before) << index;
        result = LinkGraphs();
        EXPECT_FALSE(result) << index;
        // A false result alone is not enough: the failure must also be logged as an error.
        EXPECT_FALSE(Messages(Core::kMessageTypeError).empty()) << index;
    }
    // The same handler still links a grid that needs no binding.
    handler.Reset();
    log.Clear();
    (void)BuildGraph<GraphWidgets::CGUIGrid>(&CSkinUIElementsHandler::StartGrid,
                                             BuilderAttributes({}));
    // Failed links must leave nothing behind that a reset does not remove, so an unbound grid
    // links again on the same handler.
    EXPECT_TRUE(LinkGraphs());
}

} // namespace
} // namespace Mirren::AppEngine

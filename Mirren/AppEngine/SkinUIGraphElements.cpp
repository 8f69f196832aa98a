// The graph and scale elements of a skin: read-only views of model curves, surfaces and parameter
// ranges (curve graphs, colour maps, grids) and the scales drawn around them (rulers, colour
// scales, curve scales). Each is built, configured from its attributes in a fixed order, bound to
// the model when it is linked, and added as a light widget owned by the skin.
#include "Mirren/AppEngine/FontExposure.h"
#include "Mirren/AppEngine/GraphDrawerExposure.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Color.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/GUIWidgets/ColorScale.h"
#include "Mirren/DataModel/GUIWidgets/CurveFrame.h"
#include "Mirren/DataModel/GUIWidgets/CurveGraph.h"
#include "Mirren/DataModel/GUIWidgets/CurveOverTimeColorMap.h"
#include "Mirren/DataModel/GUIWidgets/Grid.h"
#include "Mirren/DataModel/GUIWidgets/Ruler.h"
#include "Mirren/DataModel/GUIWidgets/SurfaceColorMap.h"
#include "Mirren/DataModel/GUIWidgets/XYCurvesGraph.h"
#include "Mirren/Graphics/SharedFont.h"
#include "Mirren/Graphics/TextDrawer.h"

#include <cstdint>

namespace Mirren::AppEngine
{

namespace
{

namespace GraphElementWidgets = DataModel::GUIWidgets;

// Cairo's antialias modes as the graph drawers take them.
constexpr int kGraphAntiAliasFast = 4;
constexpr int kGraphAntiAliasBest = 6;

// The first component comes from the lowest byte: 0x00332211 gives CColor(0x11, 0x22, 0x33). The
// top byte is ignored.
Core::CColor GraphElementsColorFromRGB(uint32_t rgb)
{
    return Core::CColor(uint8_t(rgb & 0xff), uint8_t((rgb >> 8) & 0xff),
                        uint8_t((rgb >> 16) & 0xff));
}

// Defaults for low_color and high_color, so a colour map or colour scale that names neither runs
// from black to white.
const Core::CColor kGraphElementsBlack(0, 0, 0);
const Core::CColor kGraphElementsWhite(255, 255, 255);

// The colour, pen, graph style, anti-aliasing and line width of a curve drawer.
void ApplyGraphDrawerStyle(GraphElementWidgets::CGraphDrawerBase& drawer,
                           const Containers::IConstNamedAttributes& attributes,
                           const Core::CColor& textColor, int graphStyle)
{
    // The caller passes the text colour current at the element, so a curve without its own colour
    // matches the text around it.
    drawer.SetColor(attributes.GetColorValue("color", textColor));
    drawer.SetPenStyle(CSkinUIElementsHandler::ReadPenStyle(attributes, "pen_style"));
    drawer.SetGraphStyle(graphStyle);
    drawer.SetAntiAlias(!attributes.IsFalse("anti_alias"));
    // Only "fast" selects the cheaper mode; another value, even a misspelt one, gives the best
    // mode.
    drawer.SetAntiAliasMode(attributes.IsValue("anti_alias_mode", "fast") ? kGraphAntiAliasFast
                                                                          : kGraphAntiAliasBest);
}

// The labels of a ruler or curve scale: the margin, centring and the current font.
void ApplyRulerLabelPlacement(GraphElementWidgets::CGUIRulerGraphics& graphics, int margin, bool isCentered,
                              const Graphics::IFont& font)
{
    // The margin is used as given, in whole pixels. Pixel scaling, where wanted, is the caller's
    // job: StartRuler scales and rounds first, StartCurveScale does not.
    graphics.SetMargin(margin);
    graphics.SetCenteredLabels(isCentered);
    graphics.SetFont(font);
}

} // namespace

// Shows the pattern the other elements here follow. The text state is pushed first because the
// default colour is read from it. The widget is then created, given its connect command,
// configured, sized, and handed to AddLightWidget. A failed step only lowers the result; there is
// no early return once the widget exists, so it always reaches the skin that will own it.
bool CSkinUIElementsHandler::StartCurveGraph(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const graph = new GraphElementWidgets::CGUICurveViewer();
    // The command receives the address of the viewer inside the graph, so the graph must still
    // exist when the model is linked.
    AddConnectCommand("curve_id", &graph->GetViewer(), attributes, nullptr);
    bool result = ApplyCurveAxesAttributes(graph->GetViewer(), attributes, "");
    GraphElementWidgets::CCurveGraphics& drawer = graph->GetCurveGraphics();
    ApplyGraphDrawerStyle(drawer, attributes, GraphElementsColorFromRGB(GetCurrentTextColor()),
                          ReadGraphStyle(attributes, "graph_style"));
    drawer.SetSampleRate(attributes.GetFloatValue("sample_rate", 1.0f));
    // Set here because ApplyGraphDrawerStyle leaves the width alone. It is scaled to device
    // pixels: a line_width of 2 at a pixel scale of 1.5 draws 3 wide.
    drawer.SetLineWidth(attributes.GetFloatValue("line_width", 1.0f) * GetPixelScaleFactor());
    ApplyWidgetSize(*graph, attributes);
    // The call stands to the left of && so that it runs even when an earlier step has failed.
    // Swapping the operands would skip it after the first failure.
    result = ExposeCurveGraphValues(modelFactory, drawer, attributes) && result;
    return AddLightWidget(graph, attributes, false, true, true, true, true) && result;
}

// Plots one curve against another, so it holds two viewers, each with its own connect command and
// axis attributes. The prefixes keep them apart: "x_" and "y_" for the bindings, "x_curve." and
// "y_curve." for the axes.
bool CSkinUIElementsHandler::StartXYCurvesGraph(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const graph = new GraphElementWidgets::CXYCurvesViewer(nullptr, nullptr);
    AddConnectCommand("curve_id", &graph->GetXViewer(), attributes, "x_");
    AddConnectCommand("curve_id", &graph->GetYViewer(), attributes, "y_");
    bool result = ApplyCurveAxesAttributes(graph->GetXViewer(), attributes, "x_curve.");
    result = ApplyCurveAxesAttributes(graph->GetYViewer(), attributes, "y_curve.") && result;
    GraphElementWidgets::CXYCurvesGraphics& drawer = graph->GetXYCurvesGraphics();
    // This drawer has its own style values, so ReadGraphStyle is not used. Anything but "curve"
    // draws dots, which makes dots the default.
    const int graphStyle = attributes.IsValue("graph_style", "curve")
                               ? GraphElementWidgets::CXYCurvesGraphics::kCurve
                               : GraphElementWidgets::CXYCurvesGraphics::kDots;
    ApplyGraphDrawerStyle(drawer, attributes, GraphElementsColorFromRGB(GetCurrentTextColor()),
                          graphStyle);
    drawer.SetLineWidth(attributes.GetFloatValue("line_width", 1.0f) * GetPixelScaleFactor());
    // The count is passed on as read, without a range check here; 1024 applies when the attribute
    // is absent.
    drawer.SetPositionsCount(attributes.GetIntValue("positions_count", 1024));
    ApplyWidgetSize(*graph, attributes);
    result = ExposeXYCurvesGraphValues(modelFactory, drawer, attributes) && result;
    return AddLightWidget(graph, attributes, false, true, true, true, true) && result;
}

// Draws the history of a curve as colours, which needs a timer. The input axis is configured from
// the "y_" attributes and the value axis from the "z_" ones, instead of the common
// ApplyCurveAxesAttributes.
bool CSkinUIElementsHandler::StartCurveOverTimeColorMap(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    // The timers belong to the model. They are looked up before the widget is created because its
    // constructor takes a reference, and because leaving at this point abandons no allocated
    // widget.
    System::ITimerProvider* const timers = modelFactory.GetModel()->GetTimerProvider();
    if (timers == nullptr)
    {
        Report("no timer provider available, cannot draw a curve over time.");
        return false;
    }
    auto* const map = new GraphElementWidgets::CGUICurveOverTimeColorMap(*timers);
    AddConnectCommand("curve_id", &map->GetViewer(), attributes, nullptr);
    bool result =
        ApplyParamControlAttributes(map->GetViewer().GetInputAxisConfig(), attributes, "y_", 0);
    result =
        ApplyParamControlAttributes(map->GetViewer().GetValueAxisConfig(), attributes, "z_", 0) &&
        result;
    GraphElementWidgets::CGUICurveOverTimeColorMapDrawer& drawer = map->GetDrawer();
    drawer.SetLowColor(attributes.GetColorValue("low_color", kGraphElementsBlack));
    drawer.SetHighColor(attributes.GetColorValue("high_color", kGraphElementsWhite));
    drawer.SetAntiAlias(!attributes.IsFalse("anti_alias"));
    drawer.SetVertical(attributes.IsValue("orientation", "vertical") ? 1 : 0);
    // The time span is in milliseconds, five seconds unless the skin says otherwise.
    drawer.SetDuration(attributes.GetIntValue("duration_ms", 5000));
    drawer.SetPaused(attributes.IsTrue("paused"));
    drawer.SetSampleRate(attributes.GetFloatValue("sample_rate", 1.0f));
    ApplyWidgetSize(*map, attributes);
    result = ExposeCurveOverTimeColorMapValues(modelFactory, drawer, attributes) && result;
    return AddLightWidget(map, attributes, false, true, true, true, true) && result;
}

// Binds to a surface through surface_id rather than to a curve, and configures its three axes in
// one call with an empty prefix. Otherwise it goes through the same steps as the curve elements.
bool CSkinUIElementsHandler::StartSurfaceColorMap(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const map = new GraphElementWidgets::CGUISurfaceColorMap();
    AddConnectCommand("surface_id", &map->GetViewer(), attributes, nullptr);
    bool result = ApplyXYZParamControlAttributes(map->GetViewer(), attributes, "");
    GraphElementWidgets::CGUISurfaceColorMapDrawer& drawer = map->GetDrawer();
    drawer.SetLowColor(attributes.GetColorValue("low_color", kGraphElementsBlack));
    drawer.SetHighColor(attributes.GetColorValue("high_color", kGraphElementsWhite));
    drawer.SetAntiAlias(!attributes.IsFalse("anti_alias"));
    // Horizontal is the default: only the exact value "vertical" turns the map.
    drawer.SetVertical(attributes.IsValue("orientation", "vertical") ? 1 : 0);
    drawer.SetSampleRate(attributes.GetFloatValue("sample_rate", 1.0f));
    ApplyWidgetSize(*map, attributes);
    result = ExposeSurfaceColorMapValues(modelFactory, drawer, attributes) && result;
    return AddLightWidget(map, attributes, false, true, true, true, true) && result;
}

// Draws lines over parameter ranges, without a curve. Either axis may be missing: with
// x_param_info_id alone the x side is bound and configured, and the y lines are switched off.
bool CSkinUIElementsHandler::StartGrid(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const grid = new GraphElementWidgets::CGUIGrid(nullptr, nullptr);
    GraphElementWidgets::CGridGraphics& drawer = grid->GetGridGraphics();
    bool result = true;
    // Only the presence of the attribute is tested here, so an id that names nothing in the model
    // still counts as an axis.
    const bool hasX = attributes.GetValue("x_param_info_id") != nullptr;
    const bool hasY = attributes.GetValue("y_param_info_id") != nullptr;
    if (hasX)
    {
        BindParamInfo(&grid->GetXConfig(), attributes, "x_");
        result = ApplyParamControlAttributes(grid->GetXConfig(), attributes, "x_", 0) && result;
    }
    else
        drawer.SetShowXLines(false);
    if (hasY)
    {
        BindParamInfo(&grid->GetYConfig(), attributes, "y_");
        result = ApplyParamControlAttributes(grid->GetYConfig(), attributes, "y_", 0) && result;
    }
    else
        drawer.SetShowYLines(false);
    // A grid with neither axis is reported but still built, and the result stays true, so the skin
    // goes on loading. The message starts with the current file, or with nothing when the parser
    // cannot name one.
    if (!hasX && !hasY && log != nullptr)
    {
        const char* const source = parser != nullptr ? parser->GetCurrentFile() : nullptr;
        Core::CCharString text(source != nullptr ? source : "");
        text.Append(", not connected to any parameter information (x or y)");
        log->Log(Core::kMessageTypeWarning, text.c_str(), Core::kMessageLevelEssential);
    }

    const double scale = GetPixelScaleFactor();
    const Core::CColor color =
        attributes.GetColorValue("color", GraphElementsColorFromRGB(GetCurrentTextColor()));
    // Kept unscaled because it is also the fallback for the origin and subdivision widths, which
    // are scaled on their own. With line_width 2 and a pixel scale of 1.5 all three come to 3; a
    // fallback already scaled would give 4.5.
    const double lineWidth = attributes.GetFloatValue("line_width", 1.0f);
    drawer.SetColor(color);
    drawer.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
    drawer.SetLineWidth(lineWidth * scale);
    // The origin and subdivision colours fall back to the grid's colour, which itself falls back
    // to the text colour. Setting "color" alone therefore recolours the whole grid.
    drawer.SetOriginColor(attributes.GetColorValue("origin_color", color));
    drawer.SetOriginPenStyle(ReadPenStyle(attributes, "origin_pen_style"));
    drawer.SetOriginLineWidth(
        attributes.GetFloatValue("origin_line_width", static_cast<float>(lineWidth)) * scale);
    drawer.SetSubdivColor(attributes.GetColorValue("subdiv_color", color));
    drawer.SetSubdivPenStyle(ReadPenStyle(attributes, "subdiv_pen_style"));
    drawer.SetSubdivLineWidth(
        attributes.GetFloatValue("subdiv_line_width", static_cast<float>(lineWidth)) * scale);
    // Zero is the default count for both axes, so subdivisions have to be asked for.
    drawer.SetXSubdivCount(attributes.GetIntValue("x_subdiv_count", 0));
    drawer.SetYSubdivCount(attributes.GetIntValue("y_subdiv_count", 0));
    ApplyWidgetSize(*grid, attributes);
    result = ExposeGridValues(modelFactory, drawer, attributes) && result;
    return AddLightWidget(grid, attributes, false, true, true, true, true) && result;
}

// The grid that goes with a curve: its axes come from the curve named by curve_id and from the
// common axis attributes, not from parameter information as in StartGrid. It reads no line widths,
// so the drawer keeps its own.
bool CSkinUIElementsHandler::StartCurveGrid(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const grid = new GraphElementWidgets::CGUICurveGridViewer(nullptr);
    AddConnectCommand("curve_id", &grid->GetViewer(), attributes, nullptr);
    bool result = ApplyCurveAxesAttributes(grid->GetViewer(), attributes, "");
    GraphElementWidgets::CGridGraphics& drawer = grid->GetGridGraphics();
    const Core::CColor textColor = GraphElementsColorFromRGB(GetCurrentTextColor());
    // The origin falls back to the text colour here, not to "color" as in StartGrid. A curve grid
    // given only a "color" keeps its origin line in the text colour, while its subdivisions follow
    // the new one.
    drawer.SetOriginColor(attributes.GetColorValue("origin_color", textColor));
    drawer.SetOriginPenStyle(ReadPenStyle(attributes, "origin_pen_style"));
    const Core::CColor color = attributes.GetColorValue("color", textColor);
    drawer.SetColor(color);
    drawer.SetPenStyle(ReadPenStyle(attributes, "pen_style"));
    drawer.SetSubdivColor(attributes.GetColorValue("subdiv_color", color));
    drawer.SetSubdivPenStyle(ReadPenStyle(attributes, "subdiv_pen_style"));
    drawer.SetXSubdivCount(attributes.GetIntValue("x_subdiv_count", 0));
    drawer.SetYSubdivCount(attributes.GetIntValue("y_subdiv_count", 0));
    ApplyWidgetSize(*grid, attributes);
    result = ExposeCurveGridValues(modelFactory, drawer, attributes) && result;
    return AddLightWidget(grid, attributes, false, true, true, true, true) && result;
}

// Builds a scale with labels for one parameter range. The order matters: the converter, text
// attributes, alignment and font are set before the height is fitted to a label, and the size
// attributes come after that. This element differs from the others here in passing false as
// AddLightWidget's second flag, and calls ExposeFont itself.
bool CSkinUIElementsHandler::StartRuler(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const ruler = new GraphElementWidgets::CGUIRuler(nullptr);
    BindParamInfo(&ruler->GetConfig(), attributes, nullptr);
    bool result = ApplyParamControlAttributes(ruler->GetConfig(), attributes, "", 0);
    GraphElementWidgets::CGUIRulerGraphics& graphics = ruler->GetRulerGraphics();
    // Configures the converter behind the labels, which turns the parameter's values into text.
    result = modelFactory.ReadDataToText(graphics.GetLabelViewer().GetConverter(), attributes,
                                         nullptr) &&
             result;
    // The ruler exposes its font once, through its graphics, below.
    Graphics::CTextDrawer& labels = graphics.GetLabelDrawer();
    result = ApplyTextDrawerAttributes(labels, attributes, false) && result;
    graphics.SetColor(
        attributes.GetColorValue("color", GraphElementsColorFromRGB(GetCurrentTextColor())));

    const bool isVertical = attributes.IsValue("orientation", "vertical");
    graphics.SetVertical(isVertical ? 1 : 0);
    // The format is a copy: it is read after the text attributes were applied, adjusted, and has
    // to be written back with SetTextFormat to take effect.
    Graphics::CTextDrawer::TextFormat format = labels.GetTextFormat();
    if (!isVertical && attributes.GetValue("text_v_align") == nullptr)
        format.vAlign = 0;
    // These two defaults concern the direction across the ruler, vertical alignment for a
    // horizontal ruler and horizontal alignment for a vertical one. An alignment written in the
    // skin is kept.
    if (isVertical && attributes.GetValue("text_h_align") == nullptr)
        format.hAlign = 2;
    labels.SetTextFormat(format);

    // The general margin is the fallback for the one that matches the orientation. With margin 4
    // and h_margin 6, a horizontal ruler uses 6 and a vertical one without v_margin uses 4.
    const int margin = attributes.GetIntValue("margin", 0);
    const char* const marginName = isVertical ? "v_margin" : "h_margin";
    const int pixels = attributes.GetIntValue(marginName, margin);
    const double scaled = pixels * GetPixelScaleFactor();
    // Centring looks at the alignment along the ruler, the opposite direction from the defaults
    // above: text_h_align for a horizontal ruler, text_v_align for a vertical one.
    const char* const alignName = isVertical ? "text_v_align" : "text_h_align";
    // The cast truncates towards zero, so half is added away from zero first to round to the
    // nearest pixel. A margin of 3 at a scale of 1.5 is 4.5 and becomes 5; a margin of -3 becomes
    // -5.
    ApplyRulerLabelPlacement(graphics,
                             static_cast<int>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5),
                             attributes.IsValue(alignName, "center"), GetCurrentFont());
    // A ruler without a height of its own is as high as a label.
    graphics.FitHeightToLabel();
    // Applied after the fit, so a height given in the skin replaces the fitted one.
    ApplyWidgetSize(*ruler, attributes);
    result = AddLightWidget(ruler, attributes, false, false, true, true, true) && result;
    // ExposeFont is called before the earlier result is looked at, so the font is exposed even if
    // a previous step failed.
    return ExposeFont(modelFactory, GetPixelScaleFactor(), attributes.GetValue("id"), attributes,
                      graphics) &&
           result;
}

// Draws a colour ramp for one parameter range. Unlike the graphs and maps above, it exposes no
// drawer values of its own to the model, so the result depends only on the parameter attributes
// and on adding the widget.
bool CSkinUIElementsHandler::StartColorScale(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const scale = new GraphElementWidgets::CGUIColorScaleViewer(nullptr);
    BindParamInfo(&scale->GetConfig(), attributes, nullptr);
    const bool result = ApplyParamControlAttributes(scale->GetConfig(), attributes, "", 0);
    GraphElementWidgets::CColorScaleGraphics& graphics = scale->GetScaleGraphics();
    graphics.SetLowColor(attributes.GetColorValue("low_color", kGraphElementsBlack));
    graphics.SetHighColor(attributes.GetColorValue("high_color", kGraphElementsWhite));
    graphics.SetVertical(attributes.IsValue("orientation", "vertical") ? 1 : 0);
    ApplyWidgetSize(*scale, attributes);
    return AddLightWidget(scale, attributes, false, true, true, true, true) && result;
}

// Common body of the two curve scales. The caller passes a newly created widget and gives it up:
// it goes to AddLightWidget at the end, and no path returns before that. isXScale only picks the
// attribute names, h_margin and text_h_align for X, v_margin and text_v_align for Y. There is no
// fallback to a plain "margin" as in StartRuler.
bool CSkinUIElementsHandler::StartCurveScale(GraphElementWidgets::CGUICurveRuler* scale,
                                             const CAttributes& attributes, bool isXScale)
{
    PushTextState(attributes, false);
    AddConnectCommand("curve_id", &scale->GetViewer(), attributes, nullptr);
    bool result = ApplyCurveAxesAttributes(scale->GetViewer(), attributes, "");
    GraphElementWidgets::CGUIRulerGraphics& graphics = scale->GetRulerGraphics();
    // Run before the earlier result is tested, so the labels get their converter even when the
    // axis attributes were faulty.
    result = modelFactory.ReadDataToText(graphics.GetLabelViewer().GetConverter(), attributes,
                                         nullptr) &&
             result;
    graphics.SetColor(
        attributes.GetColorValue("color", GraphElementsColorFromRGB(GetCurrentTextColor())));
    // Taken as read: a curve scale's margin follows no pixel scale.
    ApplyRulerLabelPlacement(
        graphics, attributes.GetIntValue(isXScale ? "h_margin" : "v_margin", 0),
        attributes.IsValue(isXScale ? "text_h_align" : "text_v_align", "center"),
        GetCurrentFont());
    ApplyWidgetSize(*scale, attributes);
    return AddLightWidget(scale, attributes, false, true, true, true, true) && result;
}

// The direction is fixed by the widget class created here, and no orientation attribute is read.
// The class and the flag must agree, or the scale would take its margin and centring from the
// other direction's attributes.
bool CSkinUIElementsHandler::StartCurveXScale(const CAttributes& attributes)
{
    return StartCurveScale(new GraphElementWidgets::CGUIXCurveRuler(nullptr), attributes, true);
}

bool CSkinUIElementsHandler::StartCurveYScale(const CAttributes& attributes)
{
    return StartCurveScale(new GraphElementWidgets::CGUIYCurveRuler(nullptr), attributes, false);
}

} // namespace Mirren::AppEngine

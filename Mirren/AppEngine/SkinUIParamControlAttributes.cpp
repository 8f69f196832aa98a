// The attributes of the parameter controls that knobs, sliders, buttons, meters, pads, graphs and
// 3D views own: how the parameter's value maps to positions on each axis, and the control's
// values that a skin reads and writes by id.
#include "Mirren/AppEngine/ParamWidgetExposure.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/Controls/ParamControlInterfaces.h"
#include "Mirren/DataModel/Controls/SurfaceViewer.h"
#include "Mirren/DataModel/ResponseCurve.h"

#include <algorithm>

namespace Mirren::AppEngine
{

namespace
{

// prefix + name; a null prefix is empty.
Core::CCharString ParamControlAttributeName(const char* prefix, const char* name)
{
    // "x_" and "zoom" give "x_zoom", while a null or empty prefix leaves "zoom".
    Core::CCharString text(prefix != nullptr ? prefix : "");
    text.Append(name);
    return text;
}

} // namespace

// Sets up the mapping from attributes alone and exposes nothing to the skin, which lets the menu
// buttons use it for their display configuration. ApplyParamControlAttributes adds the exposure.
bool CSkinUIElementsHandler::ApplyParamControlSettings(
    DataModel::Controls::IParamViewerConfig& control, const CAttributes& attributes,
    const char* prefix, int minimumPositions)
{
    // The returned string is a temporary, so a c_str() taken from it is valid only until the end
    // of the statement that uses it and must not be kept.
    const auto name = [prefix](const char* attribute) {
        return ParamControlAttributeName(prefix, attribute);
    };
    // Here -1 means that no count was given. With a minimum of 0 the control is then left alone;
    // with a minimum of 2, a missing count gives 2 and a count of 5 stays 5.
    const int positions = attributes.GetIntValue(name("positions_count").c_str(), -1);
    if (positions != -1 || minimumPositions != 0)
        control.SetPositionsCount(std::max(positions, minimumPositions));
    control.SetResponseCurve(
        DataModel::ReadResponseCurve(attributes, name("response_curve").c_str()));
    // The one step here that reports failure; the settings after it are still applied before its
    // result is returned.
    const bool result = modelFactory.SetupReverse(control, attributes, prefix);
    // From here on the setters run even when the attribute is missing, so a default such as zoom
    // 1.0 or offset 0.0 replaces what the control held.
    control.SetZoom(attributes.GetDoubleValue(name("zoom").c_str(), 1.0));
    control.SetOffset(attributes.GetDoubleValue(name("offset").c_str(), 0.0));
    control.EnablePositionsZoom(attributes.IsTrue(name("enable_positions_zoom").c_str()));
    control.SetPositionsZoomBaseFactor(
        attributes.GetIntValue(name("positions_zoom_base_factor").c_str(), 1));
    control.SetMaxPositionsZoom(attributes.GetIntValue(name("max_positions_zoom").c_str(), -1));
    control.SetLogScale(attributes.IsValue(name("scale").c_str(), "log"));
    // On unless the skin says false, whereas the positions zoom above is off unless the skin says
    // true.
    control.SetUseParameterCurve(!attributes.IsFalse(name("use_parameter_curve").c_str()));
    return result;
}

bool CSkinUIElementsHandler::ApplyParamControlAttributes(
    DataModel::Controls::IParamViewerConfig& control, const CAttributes& attributes,
    const char* prefix, int minimumPositions)
{
    // The control is configured before its values are exposed. Both results are stored before they
    // are combined, so a failed setting does not skip the exposure.
    const bool isSet = ApplyParamControlSettings(control, attributes, prefix, minimumPositions);
    // Values only for an element with an id, each when the skin refers to it.
    const bool isExposed = ExposeViewerConfigValues(modelFactory, attributes, prefix, control);
    return isSet && isExposed;
}

// For controls that change the parameter, not just show it: adds the fine ratio, the gesture
// notifications and the control's state to the shared viewer attributes.
bool CSkinUIElementsHandler::ApplyParamWidgetAttributes(DataModel::Controls::CParamControl& control,
                                                        const CAttributes& attributes,
                                                        const char* prefix, int minimumPositions)
{
    bool result = ApplyParamControlAttributes(control, attributes, prefix, minimumPositions);
    control.SetFineRatio(attributes.GetIntValue(
        ParamControlAttributeName(prefix, "fine_ratio").c_str(),
        DataModel::Controls::CParamControl::kDefaultFineRatio));
    // The skin hears of a gesture before the control's own values do, and of its end after them.
    Core::IConstCapture* const capture = &control;
    if (skinUI != nullptr)
        skinUI->AddBeginCaptureSource(capture);
    result = ExposeControlState(control, attributes, prefix) && result;
    // The null test is made twice because ExposeControlState has to run between the two
    // registrations, and has to run without a skin UI too.
    if (skinUI != nullptr)
        skinUI->AddEndCaptureSource(capture);
    return result;
}

// A meter only shows its parameter, so it gets the viewer settings and its value, with no fine
// ratio and no gesture capture.
bool CSkinUIElementsHandler::ApplyMeterAttributes(DataModel::Controls::IParamViewer& meter,
                                                  const CAttributes& attributes)
{
    const bool result = ApplyParamControlAttributes(meter, attributes, "", 0);
    return ExposeParamViewerValue(modelFactory, attributes, meter) && result;
}

// Prefixes nest: with an outer prefix "a_", the x axis reads its zoom from "a_x_zoom"; with an
// empty one, from "x_zoom".
bool CSkinUIElementsHandler::ApplyXYZParamControlAttributes(
    DataModel::Controls::ISurfaceViewer& view, const CAttributes& attributes, const char* prefix)
{
    // The joined prefix is a temporary that lives until the call returns. Keeping each axis's
    // result in its own variable means y and z are configured even when x fails.
    const bool x = ApplyParamControlAttributes(
        view.GetXAxisConfig(), attributes, ParamControlAttributeName(prefix, "x_").c_str(), 0);
    const bool y = ApplyParamControlAttributes(
        view.GetYAxisConfig(), attributes, ParamControlAttributeName(prefix, "y_").c_str(), 0);
    const bool z = ApplyParamControlAttributes(
        view.GetZAxisConfig(), attributes, ParamControlAttributeName(prefix, "z_").c_str(), 0);
    return x && y && z;
}

bool CSkinUIElementsHandler::ApplyCurveAxesAttributes(DataModel::Controls::ICurveViewer& view,
                                                      const CAttributes& attributes,
                                                      const char* prefix)
{
    // The input axis reads the "x_" attributes and the value axis the "y_" ones, whichever way the
    // curve is turned.
    const bool x = ApplyParamControlAttributes(
        view.GetInputAxisConfig(), attributes, ParamControlAttributeName(prefix, "x_").c_str(), 0);
    const bool y = ApplyParamControlAttributes(
        view.GetValueAxisConfig(), attributes, ParamControlAttributeName(prefix, "y_").c_str(), 0);
    // Sets the orientation from the element's unprefixed "orientation", then its value.
    const bool orientation = ExposeCurveOrientation(modelFactory, attributes, prefix, view);
    return x && y && orientation;
}

} // namespace Mirren::AppEngine

// The pad elements of a skin that drive several parameters from one surface: the plain x/y pad
// that follows the pointer and the rectangle selector that sets positions, zooms and offsets.
// Each axis has its own control, bound when its id attribute is present and configured under its
// own prefix.
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Color.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/GUIWidgets/GUIParamMouseCoordinates.h"
#include "Mirren/DataModel/GUIWidgets/GUIXYZoomSelector.h"
#include "Mirren/DataModel/GUIWidgets/XYZoomSelectorGraphics.h"

namespace Mirren::AppEngine
{

namespace
{

struct CPadAxis
{
    const char* prefix;
    DataModel::Controls::CParamControl& control;
};

bool IsPadAxisNamed(const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
    Core::CCharString name(prefix);
    name.Append("param_id");
    return attributes.GetValue(name.c_str()) != nullptr;
}

} // namespace

void CSkinUIElementsHandler::ReportPadNotConnected(const char* axes) const
{
    if (log == nullptr)
        return;
    Core::CCharString message(parser != nullptr ? parser->GetCurrentElementName() : nullptr);
    message.Append(", not connected to any parameter (");
    message.Append(axes);
    message.Append(")");
    log->Log(Core::kMessageTypeWarning, message.c_str(), Core::kMessageLevelEssential);
}

bool CSkinUIElementsHandler::StartXYParamPad(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const pad = new DataModel::GUIWidgets::CGUIParamMouseCoordinates(nullptr, nullptr);
    const CPadAxis axes[] = {{"x_", pad->GetXBinding()}, {"y_", pad->GetYBinding()}};
    bool isConnected = false;
    for (const CPadAxis& axis : axes)
    {
        if (!IsPadAxisNamed(attributes, axis.prefix))
            continue;
        isConnected = true;
        AddConnectCommand("param_id", &axis.control, attributes, axis.prefix);
    }
    if (!isConnected)
        ReportPadNotConnected("x or y");
    bool result = true;
    for (const CPadAxis& axis : axes)
        result = ApplyParamWidgetAttributes(axis.control, attributes, axis.prefix, 0) && result;
    ApplyWidgetSize(*pad, attributes);
    return AddLightWidget(pad, attributes, true, true, true, true, true) && result;
}

bool CSkinUIElementsHandler::StartXYZoomSelectPad(const CAttributes& attributes)
{
    PushTextState(attributes, false);
    auto* const selector = new DataModel::GUIWidgets::CGUIXYZoomSelector(
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const CPadAxis axes[] = {
        {"x_", selector->GetXBinding()},           {"y_", selector->GetYBinding()},
        {"x_zoom_", selector->GetXZoomBinding()},  {"y_zoom_", selector->GetYZoomBinding()},
        {"x_offset_", selector->GetXOffsetBinding()}, {"y_offset_", selector->GetYOffsetBinding()},
    };
    for (const CPadAxis& axis : axes)
    {
        if (IsPadAxisNamed(attributes, axis.prefix))
            AddConnectCommand("param_id", &axis.control, attributes, axis.prefix);
    }
    selector->GetDrawer().SetFrameColor(
        attributes.GetColorValue("color", Core::CColor(255, 255, 255)));
    selector->GetMouseControl().SetResetModifierKey(ReadResetModifierKey(attributes));
    bool result = true;
    for (const CPadAxis& axis : axes)
        result = ApplyParamWidgetAttributes(axis.control, attributes, axis.prefix, 0) && result;
    ApplyWidgetSize(*selector, attributes);
    return AddLightWidget(selector, attributes, true, true, true, true, true) && result;
}

} // namespace Mirren::AppEngine

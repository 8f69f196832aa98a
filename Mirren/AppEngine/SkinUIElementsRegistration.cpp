// The element table of the UI builder: which start and end handler each UI element has in the
// full pass, in registration order, and the custom widgets the application adds. Parse thread.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUICustomWidgetEntry.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Command.h"

#include <cstring>

namespace Mirren::AppEngine
{

namespace
{

// The elements whose start is the model factory's creator in the UI part too.
bool IsRecordedByModelFactory(const char* name)
{
    return std::strcmp(name, "COLLECTION") == 0 || std::strcmp(name, "FOREACH") == 0;
}

} // namespace

void CSkinUIElementsHandler::RegisterElementHandlers()
{
    if (parser == nullptr)
        return;
    modelFactory.RegisterElementHandlers();

    using H = CSkinUIElementsHandler;
    using StartMember = bool (H::*)(const Containers::IConstNamedAttributes&);
    using EndMember = bool (H::*)();
    struct CElementEntry
    {
        const char* name;
        // The element's creator; an element without one is not registered, nor is its end.
        StartMember start;
        EndMember end;
    };
    // Registration order. A creator goes into its element's row; the end handler is registered
    // only together with it, since an end without its start would pop the parent's levels.
    // COLLECTION and FOREACH start with the model factory's own creators, registered above,
    // which record the content: their rows carry the UI's end alone, which replaces the model
    // factory's so that the items are built as UI.
    static const CElementEntry kElements[] = {
        {"LOAD_FONT", &H::StartLoadFont, nullptr},
        {"COLUMN", &H::StartColumn, &H::OnCellEnd},
        {"ROW", &H::StartRow, &H::OnCellEnd},
        {"CELL", &H::StartCell, &H::OnCellEnd},
        {"LAYER_STACK", &H::StartLayerStack, &H::OnCellEnd},
        {"TABLE", &H::StartTable, &H::OnTableEnd},
        {"TABLE_ROW", &H::StartTableRow, &H::OnTableRowEnd},
        {"IMAGE_GROUP_BOX", &H::StartImageGroupBox, &H::OnWidgetEnd},
        {"WINDOW", &H::StartWindow, &H::OnWindowEnd},
        {"WIDGET", &H::StartWidget, &H::OnWidgetEnd},
        {"CANVAS", &H::StartCanvas, &H::OnWidgetEnd},
        {"TAVML_WINDOW", &H::StartSubSkinWindow, &H::OnWindowEnd},
        {"TAVML_WIDGET", &H::StartSubSkinWidget, &H::OnWidgetEnd},
        {"svg", &H::StartSvg, &H::OnSvgEnd},
        {"TEXT", &H::StartText, &H::OnWidgetEnd},
        {"TEXT_FIELD", &H::StartTextField, &H::OnWidgetEnd},
        {"TEXT_EDIT_BOX", &H::StartTextEditBox, &H::OnWidgetEnd},
        {"IMAGE", &H::StartImage, &H::OnWidgetEnd},
        {"IMAGE_PARAM_BUTTON", &H::StartImageParamButton, &H::OnWidgetEnd},
        {"IMAGE_PARAM_TOGGLE_SWITCH", &H::StartImageParamToggleSwitch, &H::OnWidgetEnd},
        {"INVISIBLE_PARAM_TOGGLE_SWITCH", &H::StartInvisibleParamToggleSwitch, &H::OnWidgetEnd},
        {"IMAGE_PARAM_SLIDER", &H::StartImageParamSlider, &H::OnWidgetEnd},
        {"INVISIBLE_PARAM_SLIDER", &H::StartInvisibleParamSlider, &H::OnWidgetEnd},
        {"IMAGE_PARAM_METER", &H::StartImageParamMeter, &H::OnWidgetEnd},
        {"IMAGE_PARAM_LINEAR_METER", &H::StartImageParamLinearMeter, &H::OnWidgetEnd},
        {"IMAGE_PARAM_KNOB", &H::StartImageParamKnob, &H::OnWidgetEnd},
        {"INVISIBLE_PARAM_KNOB", &H::StartInvisibleParamKnob, &H::OnWidgetEnd},
        {"IMAGE_PARAM_MENU_BUTTON", &H::StartImageParamMenuButton, &H::OnWidgetEnd},
        {"INVISIBLE_PARAM_MENU_BUTTON", &H::StartInvisibleParamMenuButton, &H::OnWidgetEnd},
        {"XYZ_PARAM_SCRATCH_PAD", &H::StartXYZParamScratchPad, &H::OnWidgetEnd},
        {"XYZ_IMAGE_PARAM_JOYSTICK", &H::StartXYZImageParamJoystick, &H::OnWidgetEnd},
        {"XYZ_PARAM_CLICK_PAD", &H::StartXYZParamClickPad, &H::OnWidgetEnd},
        {"XY_PARAM_PAD", &H::StartXYParamPad, &H::OnWidgetEnd},
        {"XY_ZOOM_SELECT_PAD", &H::StartXYZoomSelectPad, &H::OnWidgetEnd},
        {"PARAM_TEXT", &H::StartParamText, &H::OnWidgetEnd},
        {"PARAM_TEXT_EDIT_BOX", &H::StartParamTextEditBox, &H::OnWidgetEnd},
        {"INVISIBLE_PARAM_BUTTON", &H::StartInvisibleParamButton, &H::OnWidgetEnd},
        {"PARAM_TEXT_CONTROL", &H::StartParamTextControl, &H::OnWidgetEnd},
        {"PARAM_TOOLTIP", &H::StartParamTooltip, &H::OnPassiveEnd},
        {"TOOLTIP", &H::StartTooltip, &H::OnPassiveEnd},
        {"RULER", &H::StartRuler, &H::OnWidgetEnd},
        {"COLOR_SCALE", &H::StartColorScale, &H::OnWidgetEnd},
        {"GRID", &H::StartGrid, &H::OnWidgetEnd},
        {"CURVE_GRAPH", &H::StartCurveGraph, &H::OnWidgetEnd},
        {"XY_CURVES_GRAPH", &H::StartXYCurvesGraph, &H::OnWidgetEnd},
        {"CURVE_GRID", &H::StartCurveGrid, &H::OnWidgetEnd},
        {"CURVE_XSCALE", &H::StartCurveXScale, &H::OnWidgetEnd},
        {"CURVE_YSCALE", &H::StartCurveYScale, &H::OnWidgetEnd},
        {"CURVE_OVER_TIME_COLOR_MAP", &H::StartCurveOverTimeColorMap, &H::OnWidgetEnd},
        {"SURFACE_COLORMAP_2DPLOT", &H::StartSurfaceColorMap, &H::OnWidgetEnd},
        {"IMAGE_ACTION_BUTTON", &H::StartImageActionButton, &H::OnWidgetEnd},
        {"INVISIBLE_ACTION_BUTTON", &H::StartInvisibleActionButton, &H::OnWidgetEnd},
        {"POPUP_MENU", &H::StartPopupMenu, &H::OnPopupMenuEnd},
        {"MENU_ITEM", &H::StartMenuItem, &H::OnMenuItemEnd},
        {"MENU_SEPARATOR", &H::StartMenuSeparator, nullptr},
        {"FILE_SELECT_MENU", &H::StartFileSelectMenu, &H::OnMenuItemEnd},
        {"VIEW_3D", &H::StartView3D, &H::OnView3DEnd},
        {"XY_CURVES_3D", &H::StartXYCurves3D, &H::On3DObjectEnd},
        {"COLOR_SURFACE_3D", &H::StartColorSurface3D, &H::On3DObjectEnd},
        {"GRID_3D", &H::StartGrid3D, &H::On3DObjectEnd},
        {"GL_OBJECT_3D", &H::StartGLObject3D, &H::On3DObjectEnd},
        {"COLLECTION", nullptr, &H::OnCollectionEnd},
        {"FOREACH", nullptr, &H::OnForEachEnd},
        {"SYSTEM_PARAM_CHECKBOX", &H::StartSystemParamCheckBox, &H::OnWidgetEnd},
        {"SYSTEM_PARAM_DROPDOWN_LIST", &H::StartSystemParamDropDownList, &H::OnWidgetEnd},
        {"SYSTEM_ACTION_BUTTON", &H::StartSystemActionButton, &H::OnWidgetEnd},
    };
    for (const CElementEntry& element : kElements)
    {
        if (element.start == nullptr)
        {
            if (element.end != nullptr && IsRecordedByModelFactory(element.name))
                (void)parser->RegisterMemberEndHandler(element.name, this, element.end);
            continue;
        }
        (void)parser->RegisterMemberStartHandler(element.name, this, element.start);
        if (element.end != nullptr)
            (void)parser->RegisterMemberEndHandler(element.name, this, element.end);
    }
    RegisterCustomWidgets(false);
}

void CSkinUIElementsHandler::RegisterPreParseHandlers()
{
    if (parser == nullptr)
        return;
    modelFactory.RegisterPreParseHandlers();
    RegisterUIPreParseHandlers();
    RegisterCustomWidgets(true);
}

void CSkinUIElementsHandler::RegisterCustomWidgets(bool isPrePass)
{
    if (customWidgetBuilder == nullptr)
        return;
    for (const auto& entry : customWidgets)
    {
        // The new handlers are bound before the old ones go: registering under the same name
        // deletes the commands that still point at the old ones.
        auto handlers = std::make_unique<CCustomWidgetParser>(entry->factory, *customWidgetBuilder);
        const char* const name = entry->record.name.c_str();
        if (isPrePass)
        {
            (void)parser->RegisterMemberStartHandler(name, handlers.get(),
                                                     &CCustomWidgetParser::PreParseElement);
            parser->UnregisterElementEndHandler(name);
        }
        else
        {
            (void)parser->RegisterMemberStartHandler(name, handlers.get(),
                                                     &CCustomWidgetParser::ParseElement);
            (void)parser->RegisterMemberEndHandler(name, this,
                                                   &CSkinUIElementsHandler::OnWidgetEnd);
        }
        entry->handlers = std::move(handlers);
    }
}

bool CSkinUIElementsHandler::AddCustomWidget(const char* name, ICustomWidgetFactory* factory,
                                             bool owned)
{
    if (factory == nullptr)
        return true;
    customWidgets.push_back(std::make_unique<CCustomWidgetEntry>(this, name, factory, owned));
    return true;
}

} // namespace Mirren::AppEngine

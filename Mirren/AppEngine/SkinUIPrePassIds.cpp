// The pre-pass of the UI elements: each handler only records the ids that its element refers to,
// so that the model builds the objects and sub-objects the skin uses, and creates nothing.
#include "Mirren/AppEngine/SkinModelExposure.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"

namespace Mirren::AppEngine
{

namespace
{

using Containers::IConstNamedAttributes;

// The drag and drop ids: the sources, the targets and, with targets, "alive" and the lists of
// dropped file names and paths.
void RecordDragDropIds(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    // Sources are recorded before the check for targets, so an element that can only be dragged
    // from still has its ids noted.
    factory.AddIdList(attributes.GetValue("drag_source_ids"), nullptr);
    const char* const targets = attributes.GetValue("drop_target_ids");
    // Without drop targets nothing can be dropped, so "alive" is not required and the two
    // dropped-file lists are ignored even if the skin gives them.
    if (targets == nullptr)
        return;
    factory.AddIdList(targets, nullptr);
    // A single fixed id and not an attribute's list, so it goes straight into the required set. If
    // there is no such set, only this step is skipped.
    if (ISkinModelExposure* const required = factory.GetRequiredIds(); required != nullptr)
        required->Add("alive");
    factory.AddIdList(attributes.GetValue("dropped_file_name_string_ids"), nullptr);
    factory.AddIdList(attributes.GetValue("dropped_file_path_string_ids"), nullptr);
}

// name after each prefix, whole texts.
void RecordPrefixedIds(CSkinModelFactory& factory, const IConstNamedAttributes& attributes,
                       const char* name, int prefixCount)
{
    // prefixCount is not checked against the table, so it must not exceed 3; the callers pass 2 or
    // 3.
    static constexpr const char* kAxisPrefixes[] = {"x_", "y_", "z_"};
    for (int index = 0; index < prefixCount; ++index)
    {
        // Built afresh each round so that the prefixes do not pile up. For "curve_id" and a count
        // of 2 the attributes are x_curve_id and y_curve_id.
        Core::CCharString attribute(kAxisPrefixes[index]);
        attribute.Append(name);
        factory.RequireAttribute(attributes, attribute.c_str());
    }
}

} // namespace

// The shared step of the handlers that take drag and drop ids: it records those first, then
// requires the attributes in names. The list must end with a null entry; a null list means that
// there are only drag and drop ids.
void CSkinUIElementsHandler::ExposePrePassIds(const CAttributes& attributes,
                                              const char* const* names)
{
    RecordDragDropIds(modelFactory, attributes);
    // The first test covers a missing list, the second finds its end. A list without the closing
    // null would be read past its last entry.
    for (; names != nullptr && *names != nullptr; ++names)
        modelFactory.RequireAttribute(attributes, *names);
}

// Serves elements with no id attribute of their own to record, hence the null list.
bool CSkinUIElementsHandler::OnPrePassDragDrop(const CAttributes& attributes)
{
    ExposePrePassIds(attributes, nullptr);
    return true;
}

// The closing null in the table is what stops the loop in ExposePrePassIds; keep it last when
// adding a name.
bool CSkinUIElementsHandler::OnPrePassStringId(const CAttributes& attributes)
{
    static constexpr const char* kNames[] = {"string_id", nullptr};
    ExposePrePassIds(attributes, kNames);
    return true;
}

// Used for elements tied to one parameter. Those with one parameter per axis go through
// OnPrePassPad, which looks for prefixed names.
bool CSkinUIElementsHandler::OnPrePassParamId(const CAttributes& attributes)
{
    static constexpr const char* kNames[] = {"param_id", nullptr};
    ExposePrePassIds(attributes, kNames);
    return true;
}

// Reads param_info_id and not param_id, so a scale or ruler that carries only param_id gets
// nothing recorded for it here.
bool CSkinUIElementsHandler::OnPrePassParamInfoId(const CAttributes& attributes)
{
    static constexpr const char* kNames[] = {"param_info_id", nullptr};
    ExposePrePassIds(attributes, kNames);
    return true;
}

// Takes the single unprefixed curve_id; elements with separate x and y curves use
// OnPrePassCurveList.
bool CSkinUIElementsHandler::OnPrePassCurveId(const CAttributes& attributes)
{
    static constexpr const char* kNames[] = {"curve_id", nullptr};
    ExposePrePassIds(attributes, kNames);
    return true;
}

bool CSkinUIElementsHandler::OnPrePassSurfaceId(const CAttributes& attributes)
{
    static constexpr const char* kNames[] = {"surface_id", nullptr};
    ExposePrePassIds(attributes, kNames);
    return true;
}

// A menu button can refer to three parameters, and each must be recorded here for the model to
// build it.
bool CSkinUIElementsHandler::OnPrePassMenuButton(const CAttributes& attributes)
{
    static constexpr const char* kNames[] = {"param_id", "display_param_info_id",
                                             "max_param_id", nullptr};
    ExposePrePassIds(attributes, kNames);
    return true;
}

// The three action buttons share this list. OnPrePassMenuItem repeats the same names, so a new
// action attribute may have to be added in both.
bool CSkinUIElementsHandler::OnPrePassActionIds(const CAttributes& attributes)
{
    static constexpr const char* kNames[] = {"action_id", "action", "right_click_action_id",
                                             nullptr};
    ExposePrePassIds(attributes, kNames);
    return true;
}

// Records what an action button does and, in a separate call, the parameter named by
// checked_param_id.
bool CSkinUIElementsHandler::OnPrePassMenuItem(const CAttributes& attributes)
{
    static constexpr const char* kNames[] = {"action_id", "action", "right_click_action_id",
                                             nullptr};
    ExposePrePassIds(attributes, kNames);
    modelFactory.RequireAttribute(attributes, "checked_param_id");
    return true;
}

// Calls the factory directly and not through ExposePrePassIds, so drag and drop ids on this
// element are not recorded.
bool CSkinUIElementsHandler::OnPrePassFileSelectMenu(const CAttributes& attributes)
{
    modelFactory.RequireAttribute(attributes, "file_path_string_id");
    modelFactory.RequireAttribute(attributes, "file_name_string_id");
    return true;
}

// Two prefixes only: x_curve_id and y_curve_id are looked up, and a z_curve_id would be passed
// over.
bool CSkinUIElementsHandler::OnPrePassCurveList(const CAttributes& attributes)
{
    RecordPrefixedIds(modelFactory, attributes, "curve_id", 2);
    return true;
}

// Serves both GRID and GRID_3D, so z_param_info_id is looked up for the flat grid as well.
bool CSkinUIElementsHandler::OnPrePassGrid(const CAttributes& attributes)
{
    RecordPrefixedIds(modelFactory, attributes, "param_info_id", 3);
    return true;
}

// Looks up x_param_id, y_param_id and z_param_id for each pad type, XY_PARAM_PAD included.
bool CSkinUIElementsHandler::OnPrePassPad(const CAttributes& attributes)
{
    RecordPrefixedIds(modelFactory, attributes, "param_id", 3);
    return true;
}

bool CSkinUIElementsHandler::OnPrePassZoomPad(const CAttributes& attributes)
{
    // This table has no closing null because the loop below knows the array's size. It must not be
    // passed to ExposePrePassIds as it stands.
    static constexpr const char* kNames[] = {"x_param_id",        "y_param_id",
                                             "x_zoom_param_id",   "y_zoom_param_id",
                                             "x_offset_param_id", "y_offset_param_id"};
    for (const char* const name : kNames)
        modelFactory.RequireAttribute(attributes, name);
    return true;
}

// Has to build its ids, as the skin names only the view and not the six values of its viewpoint.
// They are needed only when persistent_viewpoint is true.
bool CSkinUIElementsHandler::OnPrePassView3D(const CAttributes& attributes)
{
    const char* const id = attributes.GetValue("id");
    ISkinModelExposure* const required = modelFactory.GetRequiredIds();
    // The null test on id comes before its first character is read. A view without an id, or one
    // that does not keep its viewpoint, needs nothing recorded, and that counts as success.
    if (id == nullptr || *id == 0 || !attributes.IsTrue("persistent_viewpoint") ||
        required == nullptr)
        return true;
    static constexpr const char* kSuffixes[] = {".transform.tx", ".transform.ty", ".transform.tz",
                                                ".transform.rx", ".transform.ry", ".transform.rz"};
    for (const char* const suffix : kSuffixes)
    {
        // A view with id "main" yields "main.transform.tx" through "main.transform.rz", six ids in
        // all. They are finished ids and not attribute names, so they go to the required set
        // directly.
        Core::CCharString transformId(id);
        transformId.Append(suffix);
        required->Add(transformId.c_str());
    }
    return true;
}

bool CSkinUIElementsHandler::OnPrePassRequires(const CAttributes& attributes)
{
    // As the model's scripts: required, and exposed to scripts.
    const char* const required = attributes.GetValue("requires");
    // The same list is added twice because required and exposed ids are kept apart: a null second
    // argument means the required ones, and the next call names the exposed ones.
    modelFactory.AddIdList(required, nullptr);
    modelFactory.AddIdList(required, modelFactory.GetExposedIds());
    return true;
}

// Combines two handlers. The first result can be dropped because OnPrePassRequires returns true in
// every case.
bool CSkinUIElementsHandler::OnPrePassCanvas(const CAttributes& attributes)
{
    OnPrePassRequires(attributes);
    return OnPrePassDragDrop(attributes);
}

// Ties each element name to the member that records its ids. An element left out of the table gets
// no handler from here, so the ids it refers to would not be recorded by this pass.
void CSkinUIElementsHandler::RegisterUIPreParseHandlers()
{
    using Handler = bool (CSkinUIElementsHandler::*)(const CAttributes&);
    // Holds a member function pointer, so the table can be constexpr and shared, while the object
    // is supplied only at registration.
    struct CEntry
    {
        const char* element;
        Handler handler;
    };
    using H = CSkinUIElementsHandler;
    // In the order of the element table.
    static constexpr CEntry kEntries[] = {
        {"TAVML_WIDGET", &H::OnPrePassSubSkinWidget},
        {"TAVML_WINDOW", &H::OnPrePassSubSkinWindow},
        {"IMAGE_GROUP_BOX", &H::OnPrePassDragDrop},
        {"WINDOW", &H::OnPrePassDragDrop},
        {"WIDGET", &H::OnPrePassDragDrop},
        {"svg", &H::OnPrePassDragDrop},
        {"IMAGE", &H::OnPrePassDragDrop},
        {"CANVAS", &H::OnPrePassCanvas},
        {"TEXT", &H::OnPrePassStringId},
        {"TEXT_FIELD", &H::OnPrePassStringId},
        {"TEXT_EDIT_BOX", &H::OnPrePassStringId},
        {"TOOLTIP", &H::OnPrePassStringId},
        {"IMAGE_PARAM_BUTTON", &H::OnPrePassParamId},
        {"IMAGE_PARAM_TOGGLE_SWITCH", &H::OnPrePassParamId},
        {"INVISIBLE_PARAM_TOGGLE_SWITCH", &H::OnPrePassParamId},
        {"IMAGE_PARAM_SLIDER", &H::OnPrePassParamId},
        {"INVISIBLE_PARAM_SLIDER", &H::OnPrePassParamId},
        {"IMAGE_PARAM_METER", &H::OnPrePassParamId},
        {"IMAGE_PARAM_LINEAR_METER", &H::OnPrePassParamId},
        {"IMAGE_PARAM_KNOB", &H::OnPrePassParamId},
        {"INVISIBLE_PARAM_KNOB", &H::OnPrePassParamId},
        {"IMAGE_PARAM_MENU_BUTTON", &H::OnPrePassMenuButton},
        {"INVISIBLE_PARAM_MENU_BUTTON", &H::OnPrePassMenuButton},
        {"PARAM_TEXT", &H::OnPrePassParamId},
        {"PARAM_TEXT_EDIT_BOX", &H::OnPrePassParamId},
        {"INVISIBLE_PARAM_BUTTON", &H::OnPrePassParamId},
        {"PARAM_TEXT_CONTROL", &H::OnPrePassParamId},
        {"PARAM_TOOLTIP", &H::OnPrePassParamId},
        {"SYSTEM_PARAM_CHECKBOX", &H::OnPrePassParamId},
        {"SYSTEM_PARAM_DROPDOWN_LIST", &H::OnPrePassParamId},
        {"XYZ_PARAM_SCRATCH_PAD", &H::OnPrePassPad},
        {"XYZ_IMAGE_PARAM_JOYSTICK", &H::OnPrePassPad},
        {"XYZ_PARAM_CLICK_PAD", &H::OnPrePassPad},
        {"XY_PARAM_PAD", &H::OnPrePassPad},
        {"XY_ZOOM_SELECT_PAD", &H::OnPrePassZoomPad},
        {"COLOR_SCALE", &H::OnPrePassParamInfoId},
        {"RULER", &H::OnPrePassParamInfoId},
        {"GRID", &H::OnPrePassGrid},
        {"GRID_3D", &H::OnPrePassGrid},
        {"CURVE_GRAPH", &H::OnPrePassCurveId},
        {"XY_CURVES_GRAPH", &H::OnPrePassCurveList},
        {"CURVE_GRID", &H::OnPrePassCurveId},
        {"CURVE_XSCALE", &H::OnPrePassCurveId},
        {"CURVE_YSCALE", &H::OnPrePassCurveId},
        {"CURVE_OVER_TIME_COLOR_MAP", &H::OnPrePassCurveId},
        {"SURFACE_COLORMAP_2DPLOT", &H::OnPrePassSurfaceId},
        {"COLOR_SURFACE_3D", &H::OnPrePassSurfaceId},
        {"IMAGE_ACTION_BUTTON", &H::OnPrePassActionIds},
        {"INVISIBLE_ACTION_BUTTON", &H::OnPrePassActionIds},
        {"SYSTEM_ACTION_BUTTON", &H::OnPrePassActionIds},
        {"MENU_ITEM", &H::OnPrePassMenuItem},
        {"FILE_SELECT_MENU", &H::OnPrePassFileSelectMenu},
        {"XY_CURVES_3D", &H::OnPrePassCurveList},
        {"VIEW_3D", &H::OnPrePassView3D},
        {"GL_OBJECT_3D", &H::OnPrePassRequires},
    };
    // With no parser there is nothing to register with, and the function ends without reporting an
    // error.
    if (parser == nullptr)
        return;
    // Every entry is registered with this object as the target, so the handler must stay alive for
    // as long as the parser may call it.
    for (const CEntry& entry : kEntries)
        (void)parser->RegisterMemberStartHandler(entry.element, this, entry.handler);
}

} // namespace Mirren::AppEngine

// Binding the controls and viewers of a skin to the model objects they name: each binding is
// queued when its element is read and runs when the model is linked, after every object exists;
// the control's own values ("value", "capturing", "pushed") as skin model objects; and the
// readers of the enumerated drawing attributes.
#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/ExposedValueIds.h"
#include "Mirren/AppEngine/ParamWidgetExposure.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinUI.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/AppEngine/WidgetExposure.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Disconnect.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/CoreUtilities/EventProviderMux.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/Controls/ActionControl.h"
#include "Mirren/DataModel/Controls/CurveViewer.h"
#include "Mirren/DataModel/Controls/ParamControl.h"
#include "Mirren/DataModel/Controls/ParamTextControl.h"
#include "Mirren/DataModel/Controls/ParamTextViewer.h"
#include "Mirren/DataModel/Controls/ParamViewer.h"
#include "Mirren/DataModel/Controls/ParamViewerConfig.h"
#include "Mirren/DataModel/Controls/StringControl.h"
#include "Mirren/DataModel/Controls/StringViewer.h"
#include "Mirren/DataModel/Controls/SurfaceViewer.h"
#include "Mirren/DataModel/ModelObjectWrappers.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

#include <memory>

namespace Mirren::AppEngine
{

namespace
{

using Containers::IConstNamedAttributes;
using namespace DataModel::Controls;

// Hands a binding's target its disconnection when the skin is disconnected; owned by the skin.
class CBindingDisconnect final : public Core::IDisconnect
{
public:
    // The target is borrowed and may be null; it has to outlive the skin connection that holds
    // this object.
    explicit CBindingDisconnect(Core::IDisconnect* target) : target(target) {}
    void Disconnect() override
    {
        // Needed because the queueing functions register a disconnection even when they were given
        // no target.
        if (target != nullptr)
            target->Disconnect();
    }

private:
    Core::IDisconnect* target;
};

// Hands the description found under the id to the viewer configuration.
class CParamInfoBinding final : public virtual Core::TIReturnCommand<bool>
{
public:
    // The id is copied because the command runs at link time, long after the element that supplied
    // the text was read. The dictionary and the configuration are only borrowed and must still
    // exist then.
    CParamInfoBinding(const IConstAppObjectsDictionary* dictionary, CParamViewerConfig* config,
                      const char* id)
        : dictionary(dictionary), config(config), id(ConnectDetails::CopyText(id))
    {
    }

    bool Execute() override
    {
        const auto* const found =
            dictionary->GetTypedObject<DataModel::Objects::IConstParamInfo>(id.get(), true);
        // When nothing is found under the id, the configuration is left as it was and the command
        // reports failure.
        if (found == nullptr)
            return false;
        config->SetParamInfo(found);
        return true;
    }

private:
    const IConstAppObjectsDictionary* dictionary;
    CParamViewerConfig* config;
    std::unique_ptr<char[]> id;
};

// prefix + baseName; for "action_id", prefix + "action" when the element has that attribute.
Core::CCharString BindingAttributeName(const IConstNamedAttributes& attributes,
                                       const char* baseName, const char* prefix)
{
    Core::CCharString name(prefix != nullptr ? prefix : "");
    // With prefix "left_", an element that has "left_action" yields that name; otherwise the
    // result is "left_action_id". Presence alone decides, so an empty "left_action" still wins
    // over a filled "left_action_id".
    if (Core::CCharString(baseName) == "action_id")
    {
        Core::CCharString action(name);
        action.Append("action");
        if (attributes.GetValue(action.c_str()) != nullptr)
            return action;
    }
    // Reached for the other base names too, which have no short form: "param_id" with a null
    // prefix stays "param_id".
    name.Append(baseName);
    return name;
}

// The id text of a binding: an absent attribute binds the empty id, which the lookup reports as
// a missing object.
const char* BindingId(const IConstNamedAttributes& attributes, const Core::CCharString& name)
{
    const char* const id = attributes.GetValue(name.c_str());
    return id != nullptr ? id : "";
}

// Queues the binding of target (a null one binds nothing) and hands its disconnection to the
// skin UI.
template<typename Target, typename Interface>
void QueueSkinBinding(CSkinModelFactory& factory, ISkinUI* skinUI, const char* baseName,
                      Target* target, void (Target::*connect)(Interface*),
                      const IConstNamedAttributes& attributes, const char* prefix)
{
    // The name and id are worked out now, while the element's attributes are at hand; only the
    // lookup of the object waits for the link.
    const Core::CCharString name = BindingAttributeName(attributes, baseName, prefix);
    if (target != nullptr)
        factory.AddLinkCommand(new TConnectCommand<Target, Interface>(
            factory.GetObjects(), target, connect, BindingId(attributes, name), true));
    // Registered whether or not a command was queued; for a null target the disconnection does
    // nothing. Without a skin UI there is nobody to hand it to, and the binding is still queued.
    if (skinUI != nullptr)
        skinUI->AddConnection(new CBindingDisconnect(target));
}

} // namespace

// Each overload differs only in the type of the target and the interface its Connect takes.
// Controls that edit get the writable Param, while the viewers get a Const form. Naming both
// template arguments fixes the type of the member pointer, which also selects the right Connect
// should there be several.
void CSkinUIElementsHandler::AddConnectCommand(const char* baseName, CParamControl* target,
                                               const CAttributes& attributes, const char* prefix)
{
    QueueSkinBinding<CParamControl, Param>(modelFactory, skinUI, baseName, target,
                                           &CParamControl::Connect, attributes, prefix);
}

void CSkinUIElementsHandler::AddConnectCommand(const char* baseName, CParamTextControl* target,
                                               const CAttributes& attributes, const char* prefix)
{
    QueueSkinBinding<CParamTextControl, Param>(modelFactory, skinUI, baseName, target,
                                               &CParamTextControl::Connect, attributes, prefix);
}

void CSkinUIElementsHandler::AddConnectCommand(const char* baseName, CStringControl* target,
                                               const CAttributes& attributes, const char* prefix)
{
    QueueSkinBinding<CStringControl, String>(modelFactory, skinUI, baseName, target,
                                             &CStringControl::Connect, attributes, prefix);
}

void CSkinUIElementsHandler::AddConnectCommand(const char* baseName, CSurfaceViewer* target,
                                               const CAttributes& attributes, const char* prefix)
{
    QueueSkinBinding<CSurfaceViewer, ConstSurface>(modelFactory, skinUI, baseName, target,
                                                   &CSurfaceViewer::Connect, attributes, prefix);
}

void CSkinUIElementsHandler::AddConnectCommand(const char* baseName, CCurveViewer* target,
                                               const CAttributes& attributes, const char* prefix)
{
    QueueSkinBinding<CCurveViewer, ConstCurve>(modelFactory, skinUI, baseName, target,
                                               &CCurveViewer::Connect, attributes, prefix);
}

// Takes ConstParam, so a viewer can share a "param_id" with a control that edits the same
// parameter, as the drop-down list does.
void CSkinUIElementsHandler::AddConnectCommand(const char* baseName, CParamTextViewer* target,
                                               const CAttributes& attributes, const char* prefix)
{
    QueueSkinBinding<CParamTextViewer, ConstParam>(modelFactory, skinUI, baseName, target,
                                                   &CParamTextViewer::Connect, attributes, prefix);
}

void CSkinUIElementsHandler::AddConnectCommand(const char* baseName, CParamViewer* target,
                                               const CAttributes& attributes, const char* prefix)
{
    QueueSkinBinding<CParamViewer, ConstParam>(modelFactory, skinUI, baseName, target,
                                               &CParamViewer::Connect, attributes, prefix);
}

void CSkinUIElementsHandler::AddConnectCommand(const char* baseName, CStringViewer* target,
                                               const CAttributes& attributes, const char* prefix)
{
    QueueSkinBinding<CStringViewer, ConstString>(modelFactory, skinUI, baseName, target,
                                                 &CStringViewer::Connect, attributes, prefix);
}

// The overload for which the short "action" spelling matters: callers pass "action_id" as the base
// name and BindingAttributeName chooses between the two. The action is taken through its const
// interface.
void CSkinUIElementsHandler::AddConnectCommand(const char* baseName, CActionControl* target,
                                               const CAttributes& attributes, const char* prefix)
{
    QueueSkinBinding<CActionControl, DataModel::Objects::IConstAction>(
        modelFactory, skinUI, baseName, target, &CActionControl::Connect, attributes, prefix);
}

// Goes beside QueueSkinBinding because the target receives a description through SetParamInfo
// rather than a model object through Connect. A null configuration queues no command, but its
// empty disconnection is still registered.
void CSkinUIElementsHandler::BindParamInfo(CParamViewerConfig* config,
                                           const CAttributes& attributes, const char* prefix)
{
    const Core::CCharString name = BindingAttributeName(attributes, "param_info_id", prefix);
    if (config != nullptr)
        modelFactory.AddLinkCommand(new CParamInfoBinding(modelFactory.GetObjects(), config,
                                                          BindingId(attributes, name)));
    if (skinUI != nullptr)
        skinUI->AddConnection(new CBindingDisconnect(config));
}

// Publishes up to two skin model objects for one control: its value, and whether it is being
// captured. A failure in one does not keep the other from being tried.
bool CSkinUIElementsHandler::ExposeControlState(CParamControl& control,
                                                const CAttributes& attributes, const char* prefix)
{
    const char* const id = attributes.GetValue("id");
    // Exposed objects are named after the element, so one without an id has nothing to publish,
    // and that counts as success.
    if (id == nullptr || *id == 0)
        return true;
    bool result = ExposeParamControlValue(modelFactory, attributes, prefix, control);

    // For id "gain" the name is "gain.capturing"; with prefix "x_" it becomes "gain.x_capturing".
    Core::CCharString capturingId(id);
    capturingId.Append(".");
    capturingId.Append(prefix != nullptr ? prefix : "");
    capturingId.Append("capturing");
    // Nothing is built for a state that the skin does not refer to; the result is then that of the
    // value alone.
    if (!IsExposedValueReferred(modelFactory, capturingId))
        return result;
    ISkinModel& model = *modelFactory.GetModel();
    DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0,
                                        capturingId.c_str());
    // The attributes may fill in the description, but the range, default and type are set again
    // right after, so the state stays a boolean from 0 to 1 whatever was read. A failed read still
    // lets the object be added and only shows in the result.
    const bool isRead = modelFactory.ReadSubObjectInfo(info, attributes, "value");
    info.SetMin(0.0);
    info.SetMax(1.0);
    info.SetDefault(0.0);
    info.SetType(DataModel::Objects::kParamTypeBoolean);
    // Joins the two capture events into one provider, so the wrapper hears of a change both when a
    // capture begins and when it ends.
    auto* const watcher = new CoreUtilities::CEventProviderMux(&control.GetBeginCaptureEvent(),
                                                               &control.GetEndCaptureEvent());
    // Kept by the model before the value that reads through it, so that it goes after it.
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(
        watcher));
    // The conversion to the interface gives the wrapper an object of the type that the IsCaptured
    // member pointer belongs to.
    Core::IConstCapture* const capture = &control;
    auto* const wrapper =
        DataModel::CreateConstCaptureValueWrapper<DataModel::CCaptureStateWrapper>(
            capture, info, &Core::IConstCapture::IsCaptured, watcher, nullptr);
    // Stands first in the chain so that the object is added even when an earlier step has failed.
    result = model.AddConstParam(capturingId.c_str(), wrapper, modelFactory.GetRequiredIds(),
                                 true) &&
             isRead && result;
    return result;
}

bool CSkinUIElementsHandler::ExposePushedState(DataModel::GUIWidgets::CPushableWidgetState& state,
                                               const CAttributes& attributes)
{
    // The namespace has to be spelled out: inside the class the plain name finds this member,
    // which hides the free function of the same name.
    return AppEngine::ExposePushedState(modelFactory, state, attributes);
}

// Gives 1 for "dash", 2 for "dot", 3 for "dash_dot" and 4 for "dash_dot_dot". An attribute that
// matches none of them gives 0 and is not reported as an error.
int CSkinUIElementsHandler::ReadPenStyle(const CAttributes& attributes, const char* name)
{
    static constexpr const char* kStyles[] = {"dash", "dot", "dash_dot", "dash_dot_dot"};
    for (int index = 0; index < 4; ++index)
        if (attributes.IsValue(name, kStyles[index]))
            return index + 1;
    return 0;
}

// Gives 1 for "bargraph", 2 for "filled" and 0 for anything else, again without reporting an
// unknown word.
int CSkinUIElementsHandler::ReadGraphStyle(const CAttributes& attributes, const char* name)
{
    if (attributes.IsValue(name, "bargraph"))
        return 1;
    if (attributes.IsValue(name, "filled"))
        return 2;
    return 0;
}

// The prefix lets one element carry several styles: with "grid_" the attribute read is
// "grid_draw_style". Unlike the two readers above, the fallback is the highest value, 2, while 0
// means "points".
int CSkinUIElementsHandler::Read3DDrawStyle(const CAttributes& attributes, const char* prefix)
{
    Core::CCharString name(prefix != nullptr ? prefix : "");
    name.Append("draw_style");
    if (attributes.IsValue(name.c_str(), "points"))
        return 0;
    if (attributes.IsValue(name.c_str(), "wireframe"))
        return 1;
    return 2;
}

// Builds a bit set in which the lowest bit is set in every case, and each further kind of import
// stays on unless its attribute is false. With nothing turned off the result is 1 + 2 + 4 + 8 =
// 15; with only "import_templates" false it is 11; with all three false it is 1.
int CSkinUIElementsHandler::ReadImportFlags(const CAttributes& attributes)
{
    int flags = 1;
    if (!attributes.IsFalse("import_variables"))
        flags |= 2;
    if (!attributes.IsFalse("import_templates"))
        flags |= 4;
    if (!attributes.IsFalse("import_defines"))
        flags |= 8;
    return flags;
}

} // namespace Mirren::AppEngine

/*
 * Acts on each touch that the shared learning base reports, in two variants. The base's Bind calls
 * BindOwnObjects for the objects looked up here, and OnParameterTouched then writes to them
 * between the engine's begin and end capture actions. One variant writes the slot and parameter
 * index to two parameters; the other copies a mapping table out of a property, adds a target to
 * one row and sets the copy back. The object pointers hold only between Bind and Unbind.
 */
#include "Mirren/Audio/PluginHost/PluginParamLearnActions.h"

#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Audio/PluginHost/SlotActionAttributes.h"
#include "Mirren/Audio/PluginHost/SlotActionFactoryMaker.h"
#include "Mirren/Audio/PluginHost/SlotParameterMapping.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <memory>

namespace Mirren::Audio::PluginHost
{

// ---- learn ----

CLearnPluginParameterAction::CLearnPluginParameterAction(
    const Containers::IConstNamedAttributes& attributes)
    : CPluginParamLearningAction(attributes),
      slotIndexParamId(ReadSlotActionText(attributes, "plugin_index_param_id")),
      paramIndexParamId(ReadSlotActionText(attributes, "param_index_param_id"))
{
}

CLearnPluginParameterAction::~CLearnPluginParameterAction()
{
    // Unbinding has to happen here, while the overrides still exist: the base destructor cannot
    // reach ForgetOwnObjects, and a learner still running after this body would call a pure
    // virtual OnParameterTouched.
    Unbind();
}

bool CLearnPluginParameterAction::BindOwnObjects(AppEngine::IAppModelConnect& connector)
{
    slotIndexParam = FindWritableParam(connector, slotIndexParamId);
    paramIndexParam = FindWritableParam(connector, paramIndexParamId);
    // A missing slot index parameter does not fail the bind; OnParameterTouched skips it.
    return paramIndexParam != nullptr;
}

void CLearnPluginParameterAction::ForgetOwnObjects()
{
    slotIndexParam = nullptr;
    paramIndexParam = nullptr;
}

void CLearnPluginParameterAction::OnParameterTouched(int32_t index)
{
    RunGuiBeginCapture();
    // The slot goes first, so whoever reacts to the parameter index already finds the matching
    // slot.
    if (slotIndexParam != nullptr)
        SetInGesture(*slotIndexParam, GetSlotIndex());
    if (paramIndexParam != nullptr)
        SetInGesture(*paramIndexParam, index);
    RunGuiEndCapture();
}

// ---- assign ----

CAssignPluginParametersAction::CAssignPluginParametersAction(
    const Containers::IConstNamedAttributes& attributes)
    : CPluginParamLearningAction(attributes),
      mappingPropertyId(ReadSlotActionText(attributes, "param_mapping_property_id")),
      learnOnceParamId(ReadSlotActionText(attributes, "learn_once_param_id")),
      mappedParameterIndex(attributes.GetStrictIntValue("mapped_parameter_index", -1))
{
}

CAssignPluginParametersAction::~CAssignPluginParametersAction()
{
    Unbind();
}

bool CAssignPluginParametersAction::BindOwnObjects(AppEngine::IAppModelConnect& connector)
{
    mappingProperty = FindWritableProperty(connector, mappingPropertyId);
    // The id is optional, so an empty one is not looked up and causes no message about a missing
    // object.
    if (!learnOnceParamId.IsEmpty())
        learnOnceParam = FindReadOnlyParam(connector, learnOnceParamId);
    return mappingProperty != nullptr;
}

void CAssignPluginParametersAction::ForgetOwnObjects()
{
    mappingProperty = nullptr;
    learnOnceParam = nullptr;
}

void CAssignPluginParametersAction::OnParameterTouched(int32_t index)
{
    // Execute clears the flag before it drops the learners; a touch arriving in between ends here.
    if (!IsLearning())
        return;
    RunGuiBeginCapture();
    if (mappingProperty != nullptr)
    {
        const auto* const held = static_cast<const CParamsMappingTable*>(
            mappingProperty->GetValue().GetInterface(CParamsMappingTable::kClassId));
        // The held table is const, so the change is made on a copy. A property holding another
        // kind of value starts from an empty table.
        CParamsMappingTable table =
            held != nullptr ? CParamsMappingTable(*held) : CParamsMappingTable();
        mappingProperty->BeginCapture();
        // An entry beyond the table's limit is never reached: nothing is added.
        const bool hasEntry = mappedParameterIndex < table.GetRowsCount() ||
                              (mappedParameterIndex < CParamsMappingTable::kMaxRows &&
                               table.SetRowsCount(mappedParameterIndex + 1));
        // With entry 3 and a table of 2 rows, the copy is first grown to 4 rows. If AddTarget then
        // returns false, the grown copy is discarded and the property keeps its value.
        if (hasEntry && table.AddTarget(mappedParameterIndex, GetSlotIndex(), index))
            mappingProperty->SetValue(table);
        mappingProperty->EndCapture();
    }
    // Execute is a toggle, and the check at the top found learning on, so this switches it off,
    // still inside the global gesture.
    if (learnOnceParam != nullptr &&
        learnOnceParam->GetValue() == learnOnceParam->GetInfo().GetMax())
        Execute();
    RunGuiEndCapture();
}

AppEngine::ICustomAction* CAssignPluginParametersActionFactory::CreateAction(
    const Containers::IConstNamedAttributes& attributes)
{
    // The constructor parses the attribute, so the action is made before the check; on failure the
    // unique_ptr deletes it. Entry 0 is accepted.
    auto action = std::make_unique<CAssignPluginParametersAction>(attributes);
    if (action->GetMappedParameterIndex() >= 0)
        return action.release();
    if (Core::IMessageLog* const log = GetLog())
        log->Log(Core::kMessageTypeError,
                 "cannot create action: mapped_parameter_index attribute should be a valid "
                 "positive integer value",
                 Core::kMessageLevelEssential);
    return nullptr;
}

// ---- registration with the plug-in editors ----

namespace
{

// The constant exists for its initializer, which registers both factories during static
// initialization without an explicit call.
const bool kParamLearnActionsRegistered = []
{
    Plugin::SetHostedSlotActionType("PluginHost::TogglePluginParamLearn",
                                    &MakeSlotActionFactory<CLearnPluginParameterActionFactory>);
    Plugin::SetHostedSlotActionType("PluginHost::TogglePluginParamsAssign",
                                    &MakeSlotActionFactory<CAssignPluginParametersActionFactory>);
    return true;
}();

} // namespace

} // namespace Mirren::Audio::PluginHost

// The skin actions that learn hosted parameters by touch, offered by the plug-in editors as
// "PluginHost::TogglePluginParamLearn" (the touched parameter's slot and index go to two skin
// parameters) and "PluginHost::TogglePluginParamsAssign" (the touched parameter becomes a target
// of one entry of a parameter mapping table, so the skin control behind the entry drives it).
#pragma once

#include "Mirren/Audio/PluginHost/PluginParamLearning.h"

namespace Mirren::Audio::PluginHost
{

// Attributes besides the common ones: "plugin_index_param_id" and "param_index_param_id", the
// writable parameters that receive the slot index and the touched parameter's index. Learns
// until it is run again.
class CLearnPluginParameterAction final : public CPluginParamLearningAction
{
public:
    explicit CLearnPluginParameterAction(const Containers::IConstNamedAttributes& attributes);
    ~CLearnPluginParameterAction() override;

protected:
    // Whether the parameter of "param_index_param_id" was found.
    bool BindOwnObjects(AppEngine::IAppModelConnect& connector) override;
    void ForgetOwnObjects() override;
    // Writes the slot index and index, each in its own gesture, inside one global gesture.
    void OnParameterTouched(int32_t index) override;

private:
    const Core::CCharString slotIndexParamId;
    const Core::CCharString paramIndexParamId;
    HostedParameter* slotIndexParam = nullptr;
    HostedParameter* paramIndexParam = nullptr;
};

// Attributes besides the common ones: "param_mapping_property_id" (a writable custom property
// holding the mapping table), "mapped_parameter_index" (the table's entry that receives the
// targets; the whole text a decimal number, else "true" 1 and "false" 0) and
// "learn_once_param_id" (optional, read-only: at its maximum the action switches itself off
// after the first touch).
class CAssignPluginParametersAction final : public CPluginParamLearningAction
{
public:
    explicit CAssignPluginParametersAction(const Containers::IConstNamedAttributes& attributes);
    ~CAssignPluginParametersAction() override;

    // -1 when the attribute is absent or not a number.
    [[nodiscard]] int32_t GetMappedParameterIndex() const noexcept { return mappedParameterIndex; }

protected:
    // Whether the mapping property was found.
    bool BindOwnObjects(AppEngine::IAppModelConnect& connector) override;
    void ForgetOwnObjects() override;
    // While learning, adds the target (slot index, index, 0, 1) to the entry, growing the table
    // to reach it, unless the entry has it already; all inside one global gesture.
    void OnParameterTouched(int32_t index) override;

private:
    using MappingProperty =
        DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                   DataModel::Objects::IConstCustomPropertyInfo>;
    using LearnOnceParam =
        DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;

    const Core::CCharString mappingPropertyId;
    const Core::CCharString learnOnceParamId;
    const int32_t mappedParameterIndex;
    MappingProperty* mappingProperty = nullptr;
    LearnOnceParam* learnOnceParam = nullptr;
};

class CLearnPluginParameterActionFactory final : public AppEngine::CBaseCustomActionFactory
{
public:
    [[nodiscard]] AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CLearnPluginParameterActionFactory();
    }
    [[nodiscard]] AppEngine::ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        return new CLearnPluginParameterAction(attributes);
    }
};

class CAssignPluginParametersActionFactory final : public AppEngine::CBaseCustomActionFactory
{
public:
    [[nodiscard]] AppEngine::ICustomActionFactory* Clone() const override
    {
        return new CAssignPluginParametersActionFactory();
    }
    // Null, with an error in the factory's log, for a negative "mapped_parameter_index".
    [[nodiscard]] AppEngine::ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

} // namespace Mirren::Audio::PluginHost

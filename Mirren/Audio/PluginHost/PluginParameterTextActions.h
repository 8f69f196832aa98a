// Skin actions that show and edit the parameters of the plug-in in a slot with ordinary skin
// controls: the list of the parameters' names, the text a chosen parameter shows at a position,
// and a typed text read back into a position. The plug-in editors offer them as
// "PluginHost::ListPluginParameters", "PluginHost::PluginParameterPositionToString" and
// "PluginHost::PluginParameterStringToPosition".
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TICaptureObject;
template<typename T, typename Info>
class TIConstCaptureObject;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{
class IConstCustomPropertyInfo;
class IConstParamInfo;
class IConstStringInfo;
class IDynamicPropertyValue;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::PluginHost
{

namespace ParameterTextObjects
{
using SlotProperty =
    DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                    DataModel::Objects::IConstCustomPropertyInfo>;
using ConstParam = DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>;
using Param = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;
using String = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
} // namespace ParameterTextObjects

// Attributes "plugin_property_id", "params_list_string_id", "sync" ("true" or "1"). Runs write
// the names of the slot's plug-in parameters, ';'-separated (a ';' inside a name becomes a
// blank), or "" for an empty slot. GUI thread only.
class CListPluginParametersAction final : public AppEngine::CBaseCustomAction
{
public:
    explicit CListPluginParametersAction(const Containers::IConstNamedAttributes& attributes);
    CListPluginParametersAction(const CListPluginParametersAction&) = delete;
    CListPluginParametersAction& operator=(const CListPluginParametersAction&) = delete;
    ~CListPluginParametersAction() override;

    bool Bind(AppEngine::IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

private:
    void OnSlotChanged();

    Core::CCharString pluginPropertyId;
    Core::CCharString listStringId;
    bool sync = false;
    ParameterTextObjects::SlotProperty* slotProperty = nullptr;
    ParameterTextObjects::String* listString = nullptr;
    Core::TCommand<CListPluginParametersAction> slotChanged;
};

// Attributes "plugin_property_id", "param_index_param_id", "param_position_param_id",
// "param_value_string_id", "sync". The index is the index parameter rounded half away from
// zero. GUI thread only.
class CPluginParameterValueToStringAction final : public AppEngine::CBaseCustomAction
{
public:
    explicit CPluginParameterValueToStringAction(
        const Containers::IConstNamedAttributes& attributes);
    CPluginParameterValueToStringAction(const CPluginParameterValueToStringAction&) = delete;
    CPluginParameterValueToStringAction& operator=(const CPluginParameterValueToStringAction&) =
        delete;
    ~CPluginParameterValueToStringAction() override;

    bool Bind(AppEngine::IAppModelConnect* connector) override;
    void Unbind() override;
    // Writes the chosen parameter's text at the position ("" for an index out of range); an
    // empty slot changes nothing.
    void Execute() override;

private:
    void OnChanged();

    Core::CCharString pluginPropertyId;
    Core::CCharString indexParamId;
    Core::CCharString positionParamId;
    Core::CCharString valueStringId;
    bool sync = false;
    bool isBusy = false;
    ParameterTextObjects::SlotProperty* slotProperty = nullptr;
    ParameterTextObjects::ConstParam* indexParam = nullptr;
    ParameterTextObjects::ConstParam* positionParam = nullptr;
    ParameterTextObjects::String* valueString = nullptr;
    Core::TCommand<CPluginParameterValueToStringAction> changed;
};

// The same attributes. Reads the value string with the chosen parameter's converter and moves
// the position parameter there; a rejected text moves nothing. With "sync" the string is then
// rewritten from the position, and editing the string is one gesture on the position.
class CPluginParameterStringToValueAction final : public AppEngine::CBaseCustomAction
{
public:
    explicit CPluginParameterStringToValueAction(
        const Containers::IConstNamedAttributes& attributes);
    CPluginParameterStringToValueAction(const CPluginParameterStringToValueAction&) = delete;
    CPluginParameterStringToValueAction& operator=(const CPluginParameterStringToValueAction&) =
        delete;
    ~CPluginParameterStringToValueAction() override;

    bool Bind(AppEngine::IAppModelConnect* connector) override;
    void Unbind() override;
    void Execute() override;

private:
    void OnChanged();
    void OnGestureBegin();
    void OnGestureEnd();

    Core::CCharString pluginPropertyId;
    Core::CCharString indexParamId;
    Core::CCharString positionParamId;
    Core::CCharString valueStringId;
    bool sync = false;
    bool isBusy = false;
    bool followsGestures = false;
    ParameterTextObjects::SlotProperty* slotProperty = nullptr;
    ParameterTextObjects::ConstParam* indexParam = nullptr;
    ParameterTextObjects::Param* positionParam = nullptr;
    ParameterTextObjects::String* valueString = nullptr;
    Core::TCommand<CPluginParameterStringToValueAction> changed;
    Core::TCommand<CPluginParameterStringToValueAction> gestureBegin;
    Core::TCommand<CPluginParameterStringToValueAction> gestureEnd;
};

// The factories: each creates its action from the element's attributes.
template<class Action>
class TPluginParameterTextActionFactory final : public AppEngine::CBaseCustomActionFactory
{
public:
    [[nodiscard]] AppEngine::ICustomActionFactory* Clone() const override
    {
        return new TPluginParameterTextActionFactory();
    }
    [[nodiscard]] AppEngine::ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        return new Action(attributes);
    }
};

using CListPluginParametersActionFactory =
    TPluginParameterTextActionFactory<CListPluginParametersAction>;
using CPluginParameterValueToStringActionFactory =
    TPluginParameterTextActionFactory<CPluginParameterValueToStringAction>;
using CPluginParameterStringToValueActionFactory =
    TPluginParameterTextActionFactory<CPluginParameterStringToValueAction>;

} // namespace Mirren::Audio::PluginHost

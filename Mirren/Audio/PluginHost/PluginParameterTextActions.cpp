/*
 * Connects a hosted plug-in's parameters to ordinary skin objects through three actions. Each
 * action looks up its objects by id in Bind, adds its listeners there, and drops both in Unbind,
 * which its destructor also calls. Execute does the work on demand; with sync it also runs at the
 * end of Bind and after each listened change. The two conversion actions exchange a position
 * between parameters, since the skin parameter and the plug-in parameter may map positions to
 * values differently. An Unbind has to come before a repeated Bind, because Bind overwrites the
 * pointers without removing listeners.
 */
#include "Mirren/Audio/PluginHost/PluginParameterTextActions.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/PluginGUI/HostedSlotActionTypes.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/SlotActionAttributes.h"
#include "Mirren/Audio/PluginHost/SlotActionFactoryMaker.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/StringInfo.h"

#include <cmath>
#include <memory>
#include <string>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr const char* kParameterTextTypeWord = "object";

// Gives null when the object isn't found, so callers test every result before using it.
template<class T>
T* FindParameterTextObject(AppEngine::IAppModelConnect& connector, const Core::CCharString& id,
                           Core::IMessageLog* log)
{
    return AppEngine::FindConnectedObject<T>(connector, id.c_str(), log, kParameterTextTypeWord);
}

// The parameters of the slot's plug-in, or null when any step of the chain yields nothing.
Plugin::IAudioProcessor::Parameters*
FindSlotParameters(const ParameterTextObjects::SlotProperty& slot)
{
    // The cast depends on the interface asked for: what answers to kClassId is taken to be a
    // CAudioPluginPropertyValue. A value of another kind gives null, which the next test catches.
    const auto* const value = static_cast<const CAudioPluginPropertyValue*>(
        slot.GetValue().GetInterface(CAudioPluginPropertyValue::kClassId));
    if (value == nullptr || value->GetPluginReference() == nullptr)
        return nullptr;
    Plugin::IAudioProcessor* const processor = value->GetPluginReference()->GetAudioProcessor();
    return processor != nullptr ? processor->GetParameters() : nullptr;
}

// The index parameter's value rounded half away from zero; -1 when out of [0, count).
int SelectParameterIndex(double value, int count)
{
    // With count 3, 1.5 gives 2, 2.5 rounds to 3 and gives -1, and -0.4 rounds to negative zero,
    // which still counts as index 0.
    const double rounded = std::round(value);
    // Written as a negated comparison so that NaN is refused too. The range is checked while the
    // number is still a double, because converting one that does not fit an int is undefined.
    if (!(rounded >= 0.0) || rounded >= static_cast<double>(count))
        return -1;
    return static_cast<int>(rounded);
}

// The parameter's text of the position: its text, a blank and the unit when it has one; "" when
// the converter gives no text.
std::string ParameterTextAt(const DataModel::Objects::IConstParamInfo& info, double position)
{
    const DataModel::Objects::IParamValueToText* const converter = info.GetValueToText();
    if (converter == nullptr)
        return {};
    const DataModel::Objects::IParamPositionMapper* const mapper = info.GetPositionMapper();
    // The converter works on values in the plug-in parameter's own range, so the position goes
    // through that parameter's mapper first. Without a mapper, position and value are the same
    // number.
    const double value = mapper != nullptr ? mapper->PositionToValue(position) : position;
    char* text = nullptr;
    // Success is judged by the pointer alone: text starts as null and stays so when the converter
    // writes nothing.
    converter->ValueToText(value, &text);
    if (text == nullptr)
        return {};
    // The converter hands over an array that must be freed with delete[]. Taking ownership before
    // the string is built frees it even if that allocation throws.
    const std::unique_ptr<char[]> owned(text);
    std::string result(owned.get());
    const char* const unit = info.GetUnit();
    if (unit != nullptr && unit[0] != '\0')
        result.append(" ").append(unit);
    return result;
}

// The inverse of what ParameterTextAt does, but with the skin parameter's mapper. If that maps 0
// to 100 linearly, a value of 50 becomes position 0.5, which a plug-in parameter running linearly
// from 0 to 200 then shows as 100.
double ValueToOwnPosition(const ParameterTextObjects::ConstParam& param, double value)
{
    const DataModel::Objects::IParamPositionMapper* const mapper =
        param.GetInfo().GetPositionMapper();
    return mapper != nullptr ? mapper->ValueToPosition(value) : value;
}

void SetParameterTextString(ParameterTextObjects::String& string, const std::string& text)
{
    string.SetValue(text.c_str());
}

} // namespace

// ---- list ----

CListPluginParametersAction::CListPluginParametersAction(
    const Containers::IConstNamedAttributes& attributes)
    : pluginPropertyId(ReadSlotActionText(attributes, "plugin_property_id")),
      listStringId(ReadSlotActionText(attributes, "params_list_string_id")),
      sync(ReadSlotActionSwitch(attributes, "sync")),
      slotChanged(this, &CListPluginParametersAction::OnSlotChanged)
{
}

// The listener is a member holding a pointer to this action, so it must leave the slot's event
// before the members go.
CListPluginParametersAction::~CListPluginParametersAction()
{
    Unbind();
}

// A false result does not undo the binding: if only the string is missing, the slot's listener
// stays added until Unbind.
bool CListPluginParametersAction::Bind(AppEngine::IAppModelConnect* connector)
{
    if (connector == nullptr)
        return false;
    slotProperty = FindParameterTextObject<ParameterTextObjects::SlotProperty>(
        *connector, pluginPropertyId, GetLog());
    if (slotProperty != nullptr)
        slotProperty->GetValueChangedEvent().AddListener(slotChanged);
    listString =
        FindParameterTextObject<ParameterTextObjects::String>(*connector, listStringId, GetLog());
    if (slotProperty == nullptr)
        return false;
    // Fills the list at once, since no change event may come for a plug-in that is already in the
    // slot.
    if (sync)
        Execute();
    return listString != nullptr;
}

// Can be called repeatedly or without a Bind, because null pointers mark what was never found or
// is already released.
void CListPluginParametersAction::Unbind()
{
    if (slotProperty != nullptr)
        slotProperty->GetValueChangedEvent().RemoveListener(slotChanged);
    slotProperty = nullptr;
    listString = nullptr;
}

void CListPluginParametersAction::OnSlotChanged()
{
    if (listString != nullptr && sync)
        Execute();
}

// Entry n of the text belongs to parameter index n, counted from zero, which is the numbering the
// other two actions use for their index parameter.
void CListPluginParametersAction::Execute()
{
    if (slotProperty == nullptr || listString == nullptr)
        return;
    std::string text;
    if (Plugin::IAudioProcessor::Parameters* const parameters = FindSlotParameters(*slotProperty))
    {
        for (int index = 0; index < parameters->GetCount(); ++index)
        {
            if (index > 0)
                text.push_back(';');
            const char* const name = parameters->GetAt(index).GetInfo().GetName();
            // Replacing the separator inside names keeps the entries aligned with the indices:
            // "Gain" and "A;B" give "Gain;A B". A null name adds an empty entry rather than being
            // skipped, for the same reason.
            for (const char* each = name != nullptr ? name : ""; *each != '\0'; ++each)
                text.push_back(*each == ';' ? ' ' : *each);
        }
    }
    SetParameterTextString(*listString, text);
}

// ---- position to string ----

CPluginParameterValueToStringAction::CPluginParameterValueToStringAction(
    const Containers::IConstNamedAttributes& attributes)
    : pluginPropertyId(ReadSlotActionText(attributes, "plugin_property_id")),
      indexParamId(ReadSlotActionText(attributes, "param_index_param_id")),
      positionParamId(ReadSlotActionText(attributes, "param_position_param_id")),
      valueStringId(ReadSlotActionText(attributes, "param_value_string_id")),
      sync(ReadSlotActionSwitch(attributes, "sync")),
      changed(this, &CPluginParameterValueToStringAction::OnChanged)
{
}

CPluginParameterValueToStringAction::~CPluginParameterValueToStringAction()
{
    Unbind();
}

// Listens to the slot, the index and the position, since each of them can change the text. The
// string is only written, so it gets no listener. Objects that were found stay bound even when
// another is missing and the result is false.
bool CPluginParameterValueToStringAction::Bind(AppEngine::IAppModelConnect* connector)
{
    if (connector == nullptr)
        return false;
    Core::IMessageLog* const log = GetLog();
    slotProperty = FindParameterTextObject<ParameterTextObjects::SlotProperty>(
        *connector, pluginPropertyId, log);
    indexParam =
        FindParameterTextObject<ParameterTextObjects::ConstParam>(*connector, indexParamId, log);
    positionParam =
        FindParameterTextObject<ParameterTextObjects::ConstParam>(*connector, positionParamId, log);
    if (slotProperty != nullptr)
        slotProperty->GetValueChangedEvent().AddListener(changed);
    if (indexParam != nullptr)
        indexParam->GetValueChangedEvent().AddListener(changed);
    if (positionParam != nullptr)
        positionParam->GetValueChangedEvent().AddListener(changed);
    valueString =
        FindParameterTextObject<ParameterTextObjects::String>(*connector, valueStringId, log);
    // Does nothing unless all four objects were found, as Execute checks them itself.
    if (sync)
        Execute();
    return slotProperty != nullptr && indexParam != nullptr && positionParam != nullptr &&
        valueString != nullptr;
}

void CPluginParameterValueToStringAction::Unbind()
{
    if (slotProperty != nullptr)
        slotProperty->GetValueChangedEvent().RemoveListener(changed);
    if (indexParam != nullptr)
        indexParam->GetValueChangedEvent().RemoveListener(changed);
    if (positionParam != nullptr)
        positionParam->GetValueChangedEvent().RemoveListener(changed);
    // Cleared only after the listeners are removed, since the removals need these pointers. From
    // here on Execute returns at once.
    slotProperty = nullptr;
    indexParam = nullptr;
    positionParam = nullptr;
    valueString = nullptr;
}

void CPluginParameterValueToStringAction::OnChanged()
{
    if (sync)
        Execute();
}

void CPluginParameterValueToStringAction::Execute()
{
    if (isBusy || slotProperty == nullptr || indexParam == nullptr || positionParam == nullptr ||
        valueString == nullptr)
        return;
    // Writing the string can set off listeners that lead back here; the flag turns such a nested
    // call into a no-op.
    isBusy = true;
    if (Plugin::IAudioProcessor::Parameters* const parameters = FindSlotParameters(*slotProperty))
    {
        const int index = SelectParameterIndex(indexParam->GetValue(), parameters->GetCount());
        std::string text;
        // An index of -1 leaves text empty, so a stale text is cleared instead of staying beside
        // an index that selects nothing.
        if (index >= 0)
            text = ParameterTextAt(parameters->GetAt(index).GetInfo(),
                                   ValueToOwnPosition(*positionParam, positionParam->GetValue()));
        SetParameterTextString(*valueString, text);
    }
    isBusy = false;
}

// ---- string to position ----

CPluginParameterStringToValueAction::CPluginParameterStringToValueAction(
    const Containers::IConstNamedAttributes& attributes)
    : pluginPropertyId(ReadSlotActionText(attributes, "plugin_property_id")),
      indexParamId(ReadSlotActionText(attributes, "param_index_param_id")),
      positionParamId(ReadSlotActionText(attributes, "param_position_param_id")),
      valueStringId(ReadSlotActionText(attributes, "param_value_string_id")),
      sync(ReadSlotActionSwitch(attributes, "sync")),
      changed(this, &CPluginParameterStringToValueAction::OnChanged),
      gestureBegin(this, &CPluginParameterStringToValueAction::OnGestureBegin),
      gestureEnd(this, &CPluginParameterStringToValueAction::OnGestureEnd)
{
}

CPluginParameterStringToValueAction::~CPluginParameterStringToValueAction()
{
    Unbind();
}

// Unlike the opposite action, this one listens to the string and not to the position: moving the
// position by other means does not rewrite the text through this action.
bool CPluginParameterStringToValueAction::Bind(AppEngine::IAppModelConnect* connector)
{
    if (connector == nullptr)
        return false;
    Core::IMessageLog* const log = GetLog();
    slotProperty = FindParameterTextObject<ParameterTextObjects::SlotProperty>(
        *connector, pluginPropertyId, log);
    if (slotProperty != nullptr)
        slotProperty->GetValueChangedEvent().AddListener(changed);
    indexParam =
        FindParameterTextObject<ParameterTextObjects::ConstParam>(*connector, indexParamId, log);
    if (indexParam != nullptr)
        indexParam->GetValueChangedEvent().AddListener(changed);
    positionParam =
        FindParameterTextObject<ParameterTextObjects::Param>(*connector, positionParamId, log);
    valueString =
        FindParameterTextObject<ParameterTextObjects::String>(*connector, valueStringId, log);
    if (valueString != nullptr)
    {
        valueString->GetValueChangedEvent().AddListener(changed);
        // Gestures are forwarded only with sync, because only then does editing the string move
        // the position by itself.
        if (sync)
        {
            valueString->GetBeginCaptureEvent().AddListener(gestureBegin);
            valueString->GetEndCaptureEvent().AddListener(gestureEnd);
            // Remembers that the capture listeners were added, so that Unbind removes exactly
            // those.
            followsGestures = true;
        }
    }
    // Reads the text already in the string, so binding with sync can move the position parameter
    // at once.
    if (sync)
        Execute();
    return slotProperty != nullptr && indexParam != nullptr && positionParam != nullptr &&
        valueString != nullptr;
}

void CPluginParameterStringToValueAction::Unbind()
{
    if (slotProperty != nullptr)
        slotProperty->GetValueChangedEvent().RemoveListener(changed);
    if (indexParam != nullptr)
        indexParam->GetValueChangedEvent().RemoveListener(changed);
    if (valueString != nullptr)
    {
        valueString->GetValueChangedEvent().RemoveListener(changed);
        if (followsGestures)
        {
            valueString->GetBeginCaptureEvent().RemoveListener(gestureBegin);
            valueString->GetEndCaptureEvent().RemoveListener(gestureEnd);
        }
    }
    followsGestures = false;
    slotProperty = nullptr;
    indexParam = nullptr;
    positionParam = nullptr;
    valueString = nullptr;
}

void CPluginParameterStringToValueAction::OnChanged()
{
    if (sync)
        Execute();
}

// Opens a capture on the position when one begins on the string, so the changes made while editing
// fall inside one gesture. OnGestureEnd closes it.
void CPluginParameterStringToValueAction::OnGestureBegin()
{
    if (positionParam != nullptr)
        positionParam->BeginCapture();
}

void CPluginParameterStringToValueAction::OnGestureEnd()
{
    if (positionParam != nullptr)
        positionParam->EndCapture();
}

// Goes from text to plug-in value to position to skin parameter value, then with sync back again
// to text.
void CPluginParameterStringToValueAction::Execute()
{
    if (isBusy || slotProperty == nullptr || indexParam == nullptr || positionParam == nullptr ||
        valueString == nullptr)
        return;
    // Both SetValue calls below can notify listeners, and this action listens to the string
    // itself. The flag stops its own rewrite from being parsed as new input.
    isBusy = true;
    Plugin::IAudioProcessor::Parameters* const parameters = FindSlotParameters(*slotProperty);
    // No parameters and an index out of range both end as -1. Neither the position nor the string
    // is touched then, whereas the opposite action writes "" for a bad index.
    const int index =
        parameters != nullptr ? SelectParameterIndex(indexParam->GetValue(), parameters->GetCount())
                              : -1;
    if (index >= 0)
    {
        const DataModel::Objects::IConstParamInfo& info = parameters->GetAt(index).GetInfo();
        const DataModel::Objects::IParamValueToText* const converter = info.GetValueToText();
        double value = 0.0;
        // The value is used only when the converter accepts the text.
        if (converter != nullptr && converter->TextToValue(valueString->GetValue(), &value))
        {
            const DataModel::Objects::IParamPositionMapper* const mapper =
                info.GetPositionMapper();
            // Two mappers are involved: the plug-in's turns the value into a position, and the
            // skin parameter's turns that into its own value. With linear ranges of 0 to 200 and 0
            // to 100, a parsed 50 becomes position 0.25 and is set as 25.
            const double position = mapper != nullptr ? mapper->ValueToPosition(value) : value;
            const DataModel::Objects::IParamPositionMapper* const ownMapper =
                positionParam->GetInfo().GetPositionMapper();
            positionParam->SetValue(ownMapper != nullptr ? ownMapper->PositionToValue(position)
                                                         : position);
        }
        // Runs for rejected text as well, which puts back the text of the unmoved position. The
        // position is read from the parameter again, so the string shows what it really holds
        // after SetValue.
        if (sync)
            SetParameterTextString(
                *valueString,
                ParameterTextAt(info, ValueToOwnPosition(*positionParam, positionParam->GetValue())));
    }
    isBusy = false;
}

// ---- registration with the plug-in editors ----

namespace
{

// The constant exists for its initialiser, which registers the actions during static
// initialisation. The registered names say Position where the classes say Value, so match them by
// the factory given here and not by name.
const bool kParameterTextActionsRegistered = []
{
    Plugin::SetHostedSlotActionType(
        "PluginHost::ListPluginParameters",
        &MakeSlotActionFactory<CListPluginParametersActionFactory>);
    Plugin::SetHostedSlotActionType(
        "PluginHost::PluginParameterPositionToString",
        &MakeSlotActionFactory<CPluginParameterValueToStringActionFactory>);
    Plugin::SetHostedSlotActionType(
        "PluginHost::PluginParameterStringToPosition",
        &MakeSlotActionFactory<CPluginParameterStringToValueActionFactory>);
    return true;
}();

} // namespace

} // namespace Mirren::Audio::PluginHost

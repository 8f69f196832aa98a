// The plug-in's MIDI controller settings as skin values behind refresh-timer proxies. Not RT:
// GUI thread only.
#include "Mirren/Audio/PluginGUI/MIDICCExposure.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/DataModel/CaptureParamTimerProxy.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/PluginSettingWrappers.h"

#include <cstdio>
#include <string>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::EMIDICCValue;

struct CMIDICCExposedValue
{
    EMIDICCValue value;
    const char* suffix;
    const char* nameSuffix;
};

// The name suffixes begin with a space because they are joined directly to the parameter's name:
// "Cutoff" becomes "Cutoff CC".
constexpr CMIDICCExposedValue kMIDICCExposedValues[] = {
    {EMIDICCValue::Channel, "channel", " Channel"},
    {EMIDICCValue::Number, "cc", " CC"},
    {EMIDICCValue::Min, "min", " min"},
    {EMIDICCValue::Max, "max", " max"},
    {EMIDICCValue::MIDIEnabled, "enabled", " Enabled"},
};

// For example, output 3 with the suffix "cc" gives "midi.output3.cc". With a 32-bit index the
// prefix takes at most 24 bytes including its terminator, so the buffer does not cut it.
std::string MIDICCValueId(bool isOutput, int index, const char* suffix)
{
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, isOutput ? "midi.output%d." : "midi.input%d.", index);
    return std::string(prefix) + suffix;
}

} // namespace

bool ExposeMIDICCSetting(AppEngine::ISkinModel& model, bool isOutput, int index,
                         IMIDICCSetting& setting,
                         const DataModel::Objects::IConstParamInfo& controlled)
{
    bool result = true;
    // A null name becomes an empty text, since a std::string cannot be built from null.
    const char* const parameterName = controlled.GetName() != nullptr ? controlled.GetName() : "";
    for (const CMIDICCExposedValue& exposed : kMIDICCExposedValues)
    {
        const std::string id = MIDICCValueId(isOutput, index, exposed.suffix);
        // A value the skin does not refer to gets no wrapper and no proxy, and does not make the
        // result false.
        if (!model.GetRequiredIds().IsExposed(id.c_str()))
            continue;
        DataModel::Objects::CParamInfo info =
            DataModel::DescribeMIDICCValue(exposed.value, controlled, 0);
        info.SetName((std::string(parameterName) + exposed.nameSuffix).c_str());
        // Min and max get no converter here and keep the text conversion that came with their
        // description.
        if (exposed.value == EMIDICCValue::Channel || exposed.value == EMIDICCValue::Number)
            info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"),
                                true);
        else if (exposed.value == EMIDICCValue::MIDIEnabled)
            info.SetValueToText(new DataModel::Objects::CEnumToText("Off;On", 0, false), true);
        // The wrapper goes to the model through an adapter that destroys it, while the proxy made
        // below works over the same wrapper.
        DataModel::IParamObject* const wrapper = DataModel::CreateMIDICCValueWrapper(
            setting, exposed.value, info, &setting.GetChangedEvent());
        (void)model.AddOwnedObject(
            new CoreUtilities::TDestroyAdapter<DataModel::IParamObject>(wrapper));
        auto* const proxy =
            new DataModel::Objects::CCaptureParamTimerProxy(wrapper, model.GetTimerProvider());
        // The registration stands left of && so that it still runs after an earlier one failed;
        // with result first, one failure would skip the remaining values.
        result =
            model.AddParamTimerProxy(id.c_str(), proxy, &model.GetRequiredIds(), true) && result;
    }
    return result;
}

} // namespace Mirren::Audio::Plugin

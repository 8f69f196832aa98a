// The self plug-in: every query answers from the running plug-in's internals, and its bypass is
// the plug-in's own "Bypass" parameter, so a slot and the plug-in's GUI move the same switch.
#include "Mirren/Audio/Plugin/AudioPluginCoreWrapper.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::Audio::Plugin
{

namespace
{
// The comparison is strictly greater: 0.5 itself is not bypassed, 0.51 is. SetBypass writes 1.0 or
// 0.0, clear of the limit on either side.
constexpr double kBypassThreshold = 0.5;
} // namespace

// Detaching the processor gives up the parameters only. The queries go on using the internals,
// which must therefore outlive the wrapper.
CAudioPluginCoreWrapper::CAudioPluginCoreWrapper(CAudioPluginInternalsBase& internals,
                                                 InputParamValues* inputs)
    : internals(internals), processor(internals, inputs)
{
}

CAudioPluginCoreWrapper::~CAudioPluginCoreWrapper() = default;

const DSP::IConstFilterProductInfo* CAudioPluginCoreWrapper::GetProductInfo() const
{
    // Same precedence as in the GUI connections record, so a slot and the editor are given the
    // same product info.
    if (const DSP::CFilterProductInfo* own = internals.GetProductInfo())
        return own;
    const DSP::IFilter* core = internals.GetCore();
    return core != nullptr ? core->GetProductInfo() : nullptr;
}

Containers::IVector<IPreset>* CAudioPluginCoreWrapper::GetFactoryPresets()
{
    return &internals.GetPresets().GetFactoryPresets();
}

IPresetsManager* CAudioPluginCoreWrapper::GetPresetsManager()
{
    return &internals.GetPresets();
}

bool CAudioPluginCoreWrapper::Serialize(Serialization::IWriteDataStream& stream) const
{
    return internals.Serialize(stream);
}

bool CAudioPluginCoreWrapper::DeSerialize(Serialization::IReadDataStream& stream)
{
    // Acts on the running plug-in itself: a state loaded through a slot replaces the plug-in's own
    // state, not that of a copy.
    return internals.DeSerialize(stream);
}

CAudioPluginCoreWrapper::CAudioProcessor::CAudioProcessor(CAudioPluginInternalsBase& internals,
                                                          InputParamValues* inputs)
    : internals(internals), inputs(inputs)
{
    // With no parameters there is nothing to follow, and the flag then moves only through
    // SetBypass.
    if (inputs == nullptr || inputs->GetCount() == 0)
        return;
    // The bypass is found by position, here and in the methods below, so the adapter must list it
    // as the first input parameter.
    auto& bypass = inputs->GetAt(0);
    // Stored before the listener is added, so taking over the starting value notifies nobody.
    bypassed.store(bypass.GetValue() > kBypassThreshold);
    bypass.GetValueChangedEvent().AddListener(bypassListener);
}

CAudioPluginCoreWrapper::CAudioProcessor::~CAudioProcessor()
{
    Detach();
}

void CAudioPluginCoreWrapper::CAudioProcessor::Detach() noexcept
{
    if (inputs != nullptr && inputs->GetCount() > 0)
        inputs->GetAt(0).GetValueChangedEvent().RemoveListener(bypassListener);
    // Makes a second call, such as the destructor's, do nothing, and stops SetBypass and
    // SetInputParamValue from writing to parameters that may be gone. SetBypass still keeps its
    // flag and notifies.
    inputs = nullptr;
}

const DSP::IIOConfiguration* CAudioPluginCoreWrapper::CAudioProcessor::GetIOConfiguration() const
    noexcept
{
    const DSP::IFilter* core = internals.GetCore();
    return core != nullptr ? core->GetIOConfiguration() : nullptr;
}

const DSP::IProcessInfo* CAudioPluginCoreWrapper::CAudioProcessor::GetProcessInfo() const noexcept
{
    const DSP::IFilter* core = internals.GetCore();
    return core != nullptr ? core->GetProcessInfo() : nullptr;
}

int32_t CAudioPluginCoreWrapper::CAudioProcessor::GetTailLength() const noexcept
{
    const DSP::IFilter* core = internals.GetCore();
    // Without a core the tail is 0, as is the latency below, while the configuration queries above
    // answer null.
    return core != nullptr ? core->GetTailLength() : 0;
}

int32_t CAudioPluginCoreWrapper::CAudioProcessor::GetLatency() const noexcept
{
    const DSP::IFilter* core = internals.GetCore();
    return core != nullptr ? core->GetLatency() : 0;
}

// RT: the running plug-in is processed by its own host.
void CAudioPluginCoreWrapper::CAudioProcessor::Process(const DSP::CProcessContext&) noexcept {}

void CAudioPluginCoreWrapper::CAudioProcessor::SetBypass(bool isBypassed)
{
    // Going from off to on, the exchange returns false and stores true; the parameter becomes 1.0,
    // its listener finds true already there, and only the test at the end notifies. Storing the
    // flag after the parameter would make the listener notify as well.
    const bool wasBypassed = bypassed.exchange(isBypassed);
    // The listener sees the flag already stored and stays silent: one notification per change.
    if (inputs != nullptr && inputs->GetCount() > 0)
        inputs->GetAt(0).SetValue(isBypassed ? 1.0 : 0.0);
    if (wasBypassed != isBypassed)
        bypassChanged.Notify();
}

IAudioProcessor::InputStrings* CAudioPluginCoreWrapper::CAudioProcessor::GetInputStrings()
{
    // Taken from the connections record, so before the first connection the answer is that of an
    // empty record.
    return internals.GetGUIConnections().GetInputStrings();
}

void CAudioPluginCoreWrapper::CAudioProcessor::SetInputParamValue(int index, double value)
{
    // An index out of range is ignored. Index 0 is the bypass, so writing it here also reaches the
    // flag through the listener.
    if (inputs != nullptr && index >= 0 && index < inputs->GetCount())
        inputs->GetAt(index).SetValue(value);
}

void CAudioPluginCoreWrapper::CAudioProcessor::OnBypassParamChanged()
{
    // Needs no null check: the listener is added only when parameter 0 exists and is removed
    // before inputs is cleared. A move from 0.3 to 0.4 notifies nobody, one from 0.4 to 0.6 does
    // so once.
    const bool isBypassed = inputs->GetAt(0).GetValue() > kBypassThreshold;
    if (bypassed.exchange(isBypassed) != isBypassed)
        bypassChanged.Notify();
}

} // namespace Mirren::Audio::Plugin

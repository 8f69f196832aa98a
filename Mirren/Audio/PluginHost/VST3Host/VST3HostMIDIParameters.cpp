// MIDI controllers and program changes turned into parameter points for a hosted VST3 plug-in.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostMIDIParameters.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <algorithm>
#include <iterator>

namespace Mirren::Audio::VST3Host
{
namespace
{
using Steinberg::kResultOk;
using Steinberg::int32;
using Steinberg::Vst::ParameterInfo;

// Turns MIDI controller, pitch bend, channel pressure and program change messages into normalized
// parameter points for a hosted plug-in. Build must run first: it queries the controller for its
// MIDI mapping and finds which parameter takes the program changes of each channel. AddPoints then
// decodes one event and sends it either through the mapping, asked anew for every event bus, or
// through the stored program change index. Clear returns everything to the empty state, in which
// no point is added.
constexpr double kDataRange = 127.0;
// The largest 14-bit value, (127 << 7) | 127.
constexpr double kBendRange = 16383.0;

bool AddPoint(Steinberg::Vst::IParameterChanges& changes, Steinberg::Vst::ParamID id,
              int32 sampleOffset, double value) noexcept
{
    // Receives the queue's index first and is then reused for the point's index; neither is needed
    // afterwards.
    int32 index = 0;
    Steinberg::Vst::IParamValueQueue* queue = changes.addParameterData(id, index);
    return queue != nullptr && queue->addPoint(sampleOffset, value, index) == kResultOk;
}
} // namespace

CVST3HostMIDIParameters::~CVST3HostMIDIParameters()
{
    Clear();
}

void CVST3HostMIDIParameters::Clear()
{
    // Only the mapping holds a reference, obtained from queryInterface in Build. The controller is
    // borrowed and merely forgotten, so it must outlive its use here.
    if (mapping != nullptr)
        mapping->release();
    mapping = nullptr;
    controller = nullptr;
    eventBuses = 0;
    bypassIndex = -1;
    // -1 stands for a channel without a program change parameter.
    std::fill(std::begin(programChangeIndices), std::end(programChangeIndices), -1);
}

void CVST3HostMIDIParameters::Build(Steinberg::Vst::IEditController* editController,
                                    int32_t eventInputBuses)
{
    // Releases the mapping of an earlier Build, whose reference would otherwise be lost when the
    // pointer is overwritten.
    Clear();
    controller = editController;
    if (controller == nullptr)
        return;
    eventBuses = std::max(eventInputBuses, 0);
    void* found = nullptr;
    // The mapping is optional: without it, controllers, bend and pressure add no points, while
    // program changes still work.
    if (controller->queryInterface(Steinberg::Vst::IMidiMapping::iid, &found) == kResultOk)
        mapping = static_cast<Steinberg::Vst::IMidiMapping*>(found);
    FindProgramChangeParameters();
}

void CVST3HostMIDIParameters::FindProgramChangeParameters()
{
    Steinberg::Vst::UnitID channelUnits[kChannelsCount] = {};
    // Tells a channel really assigned to unit 0 from one whose entry is merely still zero; without
    // it, unassigned channels would match parameters of unit 0.
    bool isChannelAssigned[kChannelsCount] = {};
    void* found = nullptr;
    if (controller->queryInterface(Steinberg::Vst::IUnitInfo::iid, &found) == kResultOk)
    {
        auto* units = static_cast<Steinberg::Vst::IUnitInfo*>(found);
        for (int channel = 0; channel < kChannelsCount; ++channel)
        {
            isChannelAssigned[channel] =
                units->getUnitByBus(Steinberg::Vst::kEvent, Steinberg::Vst::kInput, 0, channel,
                                    channelUnits[channel]) == kResultOk;
        }
        // The unit ids are already copied into the array, so the interface is not needed for the
        // parameter scan.
        units->release();
    }
    const int32 count = controller->getParameterCount();
    for (int32 index = 0; index < count; ++index)
    {
        ParameterInfo info{};
        if (controller->getParameterInfo(index, info) != kResultOk)
            continue;
        // If several parameters carry the bypass flag, the last one is kept.
        if ((info.flags & ParameterInfo::kIsBypass) != 0)
            bypassIndex = index;
        if ((info.flags & ParameterInfo::kIsProgramChange) == 0)
            continue;
        for (int channel = 0; channel < kChannelsCount; ++channel)
        {
            // Each program change parameter goes to the first channel of its unit that has none
            // yet. With channels 0 and 1 both in unit 5, the first such parameter of unit 5 serves
            // channel 0 and the second serves channel 1.
            if (programChangeIndices[channel] == -1 && isChannelAssigned[channel] &&
                channelUnits[channel] == info.unitId)
            {
                programChangeIndices[channel] = index;
                break;
            }
        }
    }
}

int32_t CVST3HostMIDIParameters::GetProgramChangeIndex(int channel) const noexcept
{
    // A channel outside the table gets the same -1 as a channel without a parameter.
    return channel >= 0 && channel < kChannelsCount ? programChangeIndices[channel] : -1;
}

bool CVST3HostMIDIParameters::AddPoints(const MIDI::IConstMIDIEvent& event, int32_t sampleOffset,
                                        Steinberg::Vst::IParameterChanges& changes) const noexcept
{
    const uint8_t* bytes = event.GetData();
    if (bytes == nullptr || event.GetSize() < 2)
        return false;
    // The low four bits of the status byte are the channel and the high four the message kind:
    // 0xB3 is a controller change on channel 3, counted from 0.
    const int channel = bytes[0] & 0x0F;
    const uint8_t data1 = bytes[1] & 0x7F;
    const uint8_t data2 = bytes[2] & 0x7F;
    switch (bytes[0] & 0xF0)
    {
    case 0xB0:
        // A data value of 64 becomes 64 / 127, about 0.504. The true that follows says that the
        // message is of a kind handled here, whether or not a parameter was mapped to it.
        AddMappedPoints(channel, data1, data2 / kDataRange, sampleOffset, changes);
        return true;
    // The first data byte holds the low seven bits. The centre position, bytes 0 and 64, gives
    // 8192 / 16383, just above 0.5.
    case 0xE0:
        // (bend + 8192) / 16383 with the bend signed from -8192: the 14-bit value over 16383.
        AddMappedPoints(channel, Steinberg::Vst::kPitchBend, ((data2 << 7) | data1) / kBendRange,
                        sampleOffset, changes);
        return true;
    case 0xD0:
        AddMappedPoints(channel, Steinberg::Vst::kAfterTouch, data1 / kDataRange, sampleOffset,
                        changes);
        return true;
    case 0xC0:
        AddProgramPoint(channel, data1, sampleOffset, changes);
        return true;
    // Other messages, notes among them, add no point and are reported back as not handled.
    default:
        return false;
    }
}

bool CVST3HostMIDIParameters::AddMappedPoints(int channel, int controllerNumber, double value,
                                              int32_t sampleOffset,
                                              Steinberg::Vst::IParameterChanges& changes) const
    noexcept
{
    if (mapping == nullptr)
        return false;
    bool isAdded = false;
    // The same controller may be assigned on several event buses, so the search goes on after a
    // match and every assigned parameter gets its point.
    for (int32 bus = 0; bus < eventBuses; ++bus)
    {
        Steinberg::Vst::ParamID id = 0;
        if (mapping->getMidiControllerAssignment(
                bus, static_cast<Steinberg::int16>(channel),
                static_cast<Steinberg::Vst::CtrlNumber>(controllerNumber), id) == kResultOk)
            isAdded = AddPoint(changes, id, sampleOffset, value) || isAdded;
    }
    return isAdded;
}

bool CVST3HostMIDIParameters::AddProgramPoint(int channel, int program, int32_t sampleOffset,
                                              Steinberg::Vst::IParameterChanges& changes) const
    noexcept
{
    const int32 index = GetProgramChangeIndex(channel);
    // The index dates from Build, so it is checked against the present parameter count, and the
    // flag is checked again below, in case the plug-in's list has changed since.
    if (controller == nullptr || index < 0 || index >= controller->getParameterCount())
        return false;
    ParameterInfo info{};
    // A stepCount of n means the n + 1 values 0 to n. Requiring at least 1 rules out a division by
    // zero, and a program above n is dropped rather than clamped.
    if (controller->getParameterInfo(index, info) != kResultOk ||
        (info.flags & ParameterInfo::kIsProgramChange) == 0 || info.stepCount < 1 ||
        program > info.stepCount)
        return false;
    // With a stepCount of 127, program 0 gives 0.0, program 127 gives 1.0 and program 32 gives
    // about 0.252.
    return AddPoint(changes, info.id, sampleOffset, static_cast<double>(program) / info.stepCount);
}

} // namespace Mirren::Audio::VST3Host

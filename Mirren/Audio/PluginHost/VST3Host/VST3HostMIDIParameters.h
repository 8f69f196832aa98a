// MIDI messages that a hosted VST3 plug-in takes as parameter changes rather than events:
// controllers, pitch bend and channel pressure through the controller's MIDI mapping, program
// changes through the program-change parameter of the unit each MIDI channel plays; and the
// plug-in's own bypass parameter, found with them.
#pragma once

#include <cstdint>

namespace Steinberg::Vst
{
class IEditController;
class IMidiMapping;
class IParameterChanges;
} // namespace Steinberg::Vst

namespace Mirren::Audio::MIDI
{
class IConstMIDIEvent;
} // namespace Mirren::Audio::MIDI

namespace Mirren::Audio::VST3Host
{

class CVST3HostMIDIParameters
{
public:
    static constexpr int kChannelsCount = 16;

    CVST3HostMIDIParameters() = default;
    CVST3HostMIDIParameters(const CVST3HostMIDIParameters&) = delete;
    CVST3HostMIDIParameters& operator=(const CVST3HostMIDIParameters&) = delete;
    ~CVST3HostMIDIParameters();

    // Not RT: reads controller's parameters (null: nothing is mapped): the last one flagged
    // bypass, and for each MIDI channel of event input bus 0 the program-change parameter of the
    // unit the plug-in assigns to it; keeps the controller's MIDI mapping, asked later for
    // eventInputBuses buses. The controller must outlive this object or the next Build.
    void Build(Steinberg::Vst::IEditController* controller, int32_t eventInputBuses);
    // Not RT: forgets the controller and its mapping.
    void Clear();

    // Index of the bypass parameter among the controller's parameters; -1 when none.
    [[nodiscard]] int32_t GetBypassIndex() const noexcept { return bypassIndex; }
    // Index of the program-change parameter of a MIDI channel (0 to 15); -1 when none.
    [[nodiscard]] int32_t GetProgramChangeIndex(int channel) const noexcept;

    // RT: a control change, pitch bend or channel pressure becomes one point per event input bus
    // that maps it (value over 127, bend over 16383 from centre 8192); a program change a point
    // of program / step count on its channel's program-change parameter, when the program is
    // within the steps. Points go at sampleOffset into changes. True when the message is one of
    // these kinds, whether or not anything took it; false for any other message.
    bool AddPoints(const MIDI::IConstMIDIEvent& event, int32_t sampleOffset,
                   Steinberg::Vst::IParameterChanges& changes) const noexcept;

private:
    void FindProgramChangeParameters();
    bool AddMappedPoints(int channel, int controller, double value, int32_t sampleOffset,
                         Steinberg::Vst::IParameterChanges& changes) const noexcept;
    bool AddProgramPoint(int channel, int program, int32_t sampleOffset,
                         Steinberg::Vst::IParameterChanges& changes) const noexcept;

    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IMidiMapping* mapping = nullptr;
    int32_t eventBuses = 0;
    int32_t bypassIndex = -1;
    int32_t programChangeIndices[kChannelsCount] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                    -1, -1, -1, -1, -1, -1, -1, -1};
};

} // namespace Mirren::Audio::VST3Host

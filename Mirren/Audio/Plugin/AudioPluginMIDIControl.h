// MIDI control at run time: control changes that move the plug-in's parameters, program change
// and bank select that choose presets, the triggers that step through presets and banks, and
// the control changes and program messages the plug-in reports on its MIDI output.
#pragma once

#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/Command.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace Mirren::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDIEvent;
} // namespace Mirren::Audio::MIDI

namespace Mirren::Audio::Plugin
{

class CAudioPluginInternalsBase;

// Owned by the internals. The audio thread handles input events and composes output events;
// a program change it sees is only recorded there and carried out by
// HandlePendingMIDIProgramChanges on another thread, because loading a preset reads a file and
// takes the presets lock, which the audio thread never waits for. The flags and step counters
// that cross between the two are atomics; the last-sent tables belong to the audio thread.
class CAudioPluginMIDIControl
{
public:
    explicit CAudioPluginMIDIControl(CAudioPluginInternalsBase& internals);
    CAudioPluginMIDIControl(const CAudioPluginMIDIControl&) = delete;
    CAudioPluginMIDIControl& operator=(const CAudioPluginMIDIControl&) = delete;
    ~CAudioPluginMIDIControl();

    // RT: program change and bank select on the program change channel are recorded for the
    // host-request work; a control change moves the parameters whose input settings match it
    // (opening their gestures) and counts the preset and bank triggers. True, with record
    // filled, for a control change when parameter values are connected.
    bool HandleMIDIInputEvent(const MIDI::IConstMIDIEvent& event,
                              SMIDICCMessageValues& record) noexcept;
    // RT: a block's input events, sorted by time, each through HandleMIDIInputEvent; when any
    // was a control change seen here, the last one is posted to the MIDI controller's last
    // message, which owes one forced notification (a learner hears a controller that repeats
    // the message it sent before). The host-request timer delivers it on the shared thread.
    void HandleMIDIInputEvents(
        const Containers::IConstVector<MIDI::IConstMIDIEvent>& events) noexcept;
    // RT: composes the next control change for input parameter index whose value differs from
    // what was last received or sent on a channel; iteration 0 starts the scan of a setting
    // on every channel. False when there is nothing (more) to send.
    bool GetInputParamMIDIEvent(int index, MIDI::IMIDIEvent& event, int iteration) noexcept;
    // RT: kind 0 bank select MSB, 1 bank select LSB, 2 program change, for the current preset,
    // once per change and channel. Nothing while a received program change waits, and no
    // program change for a program number above 127, which MIDI cannot carry.
    bool GetProgramChangeMIDIEvent(int kind, MIDI::IMIDIEvent& event, int iteration) noexcept;
    // RT: a control change for output parameter index when its value changed.
    bool GetOutputParamMIDIEvent(int index, MIDI::IMIDIEvent& event) noexcept;
    [[nodiscard]] bool IsMIDIOutForInputParamsEnabled() const noexcept;
    [[nodiscard]] bool IsMIDIOutForProgramChangeEnabled() const noexcept;

    // Not RT: loads presets. Selects the preset of a received program change, then performs
    // the bank and preset steps the triggers asked for.
    void HandlePendingMIDIProgramChanges();
    // Any thread: whether HandlePendingMIDIProgramChanges has work (a received program change,
    // or steps the triggers asked for), so that an owner posts it only then.
    [[nodiscard]] bool HasPendingRequests() const noexcept
    {
        return pending.load() == 1 || bankSteps.load() != 0 || presetSteps.load() != 0;
    }
    // The bank a program change without bank select chooses from: the last complete bank
    // select, or the bank of the current preset.
    [[nodiscard]] int32_t GetBankNumber() const noexcept { return bankNumber.load(); }

private:
    void OnPresetChanged();
    // RT: the scan over the 16 channels for a setting that applies to all of them: the first
    // from iteration + cursor + 1 whose table entry differs from value, -1 when none.
    [[nodiscard]] int FindChannel(const int32_t* table, int value, int iteration) noexcept;
    void ApplyHostSelection() noexcept;

    CAudioPluginInternalsBase& internals;
    std::atomic<int32_t> bankNumber{0};
    std::atomic<int32_t> bankMSB{-1};
    std::atomic<int32_t> bankLSB{-1};
    std::atomic<int32_t> receivedProgram{-1};
    std::atomic<int32_t> receivedChannel{-1};
    std::atomic<int32_t> pending{0};
    std::atomic<int32_t> outputAllowed{1};
    std::atomic<int32_t> bankPending{0};
    std::atomic<int32_t> presetSteps{0};
    std::atomic<int32_t> bankSteps{0};
    // The channel, bank and program the host-request work selected, packed so that the audio
    // thread takes all three at once into its last-sent tables; -1 for none.
    std::atomic<int64_t> hostSelection{-1};
    // Audio thread only.
    int channelCursor = 0;
    // The bank whose MSB was last sent per channel: kept apart from the bank table, which the
    // LSB that follows updates, so that a caller asking again with iteration 0 is not given
    // the same MSB forever.
    std::array<int32_t, 16> lastSentBankMSB{};
    Core::TCommand<CAudioPluginMIDIControl> presetChangedCommand{
        this, &CAudioPluginMIDIControl::OnPresetChanged};
};

} // namespace Mirren::Audio::Plugin

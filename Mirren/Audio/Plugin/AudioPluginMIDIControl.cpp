// MIDI control of the plug-in internals, in and out. Channels are 1 to 16 in settings and
// events; the tables are indexed by channel - 1.
#include "Mirren/Audio/Plugin/AudioPluginMIDIControl.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDIMessage.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/MIDIControlTables.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <algorithm>

namespace Mirren::Audio::Plugin
{

namespace
{

constexpr int kChannels = CMIDIControlTables::kChannelsCount;
// The MIDI standard splits a bank select over two controllers, number 0 for the upper seven bits
// and number 32 for the lower seven.
constexpr int kBankSelectMSB = 0;
constexpr int kBankSelectLSB = 32;
// The kinds of event GetProgramChangeMIDIEvent can be asked for. Its range check relies on the
// bank MSB being the lowest value and the program the highest.
constexpr int kKindBankMSB = 0;
constexpr int kKindBankLSB = 1;
constexpr int kKindProgram = 2;
// Bank numbers are 14 bits on MIDI: MSB × 128 + LSB.
constexpr int32_t kBankMSBFactor = 128;
constexpr int32_t kMaxProgram = 127;
constexpr int kControlChangeBytes = 3;
constexpr int kProgramChangeBytes = 2;
// hostSelection packs a channel, a bank and a program into one 64-bit atomic, so the three change
// hands together. Bank and program take 24 bits each, and this mask cuts them to that width.
constexpr int64_t kFieldMask = 0xFFFFFF;

// Tested before a channel is used as a table index: channel - 1 would fall outside the table for 0
// or for the any-channel setting.
bool IsChannel(int channel) noexcept
{
    return channel >= 1 && channel <= kChannels;
}

// channel 0 keeps the channel the event already carries.
void ComposeControlChange(MIDI::IMIDIEvent& event, int channel, int number, int value) noexcept
{
    event.SetSize(kControlChangeBytes);
    MIDI::SetMessageKind(event, MIDI::kControlChange);
    MIDI::SetChannel(event, channel);
    MIDI::SetData1(event, number);
    MIDI::SetData2(event, value);
    event.SetTime(0.0);
}

// A setting answers to a control change if it is enabled, is of the control change type, and names
// either this channel or any channel.
bool Matches(const IMIDICCSetting& setting, int channel, int number) noexcept
{
    return setting.IsMIDIEnabled() && setting.GetType() == kMIDICCTypeCC &&
           (setting.GetChannel() == kMIDIAnyChannel || setting.GetChannel() == channel) &&
           setting.GetNumber() == number;
}

// The same test for the settings that step through presets and banks, which have their own trigger
// type constant.
bool Matches(const IMIDIActionTriggerSetting& setting, int channel, int number) noexcept
{
    return setting.IsMIDIEnabled() && setting.GetType() == kMIDITriggerTypeCC &&
           (setting.GetChannel() == kMIDIAnyChannel || setting.GetChannel() == channel) &&
           setting.GetNumber() == number;
}

} // namespace

// The owner's presets must already exist here and must still exist in the destructor, because both
// reach the preset event through the owner.
CAudioPluginMIDIControl::CAudioPluginMIDIControl(CAudioPluginInternalsBase& owner)
    : internals(owner)
{
    // Negative bank numbers are not sent, so -1 differs from every bank that can be, and the first
    // request on each channel produces an event.
    lastSentBankMSB.fill(-1);
    internals.GetPresets().GetPresetChangedEvent().AddListener(presetChangedCommand);
}

CAudioPluginMIDIControl::~CAudioPluginMIDIControl()
{
    internals.GetPresets().GetPresetChangedEvent().RemoveListener(presetChangedCommand);
}

// Whatever made a preset current, a program change without bank select chooses from its bank.
void CAudioPluginMIDIControl::OnPresetChanged()
{
    // A negative index, when no bank is current, is stored as bank 0.
    bankNumber.store(std::max(internals.GetPresets().GetCurrentBankIndex(), 0));
}

// Program changes, bank selects and preset steps are only noted here in atomics;
// HandlePendingMIDIProgramChanges does the selecting later. Parameter values are set at once. The
// result is true for every control change once parameter values are available, whether or not a
// setting matched, and record is filled only then.
bool CAudioPluginMIDIControl::HandleMIDIInputEvent(const MIDI::IConstMIDIEvent& event,
                                                   SMIDICCMessageValues& record) noexcept
{
    const int kind = MIDI::GetMessageKind(event);
    const int channel = MIDI::GetChannel(event);
    const int programChannel = internals.GetMIDIProgramChangeChannel();
    if (programChannel != -1 && (programChannel == 0 || programChannel == channel))
    {
        if (kind == MIDI::kControlChange)
        {
            // Any other control change on the channel drops a program change not yet taken,
            // and with it the hold on the bank and program messages it had placed.
            if (pending.exchange(0) == 1)
                outputAllowed.store(1);
            const int number = MIDI::GetData1(event);
            if (number == kBankSelectMSB)
                bankMSB.store(MIDI::GetData2(event));
            else if (number == kBankSelectLSB)
                bankLSB.store(MIDI::GetData2(event));
            // The mark outlasts other control changes, so a bank select still counts if, say, a
            // volume change comes between it and its program change.
            if (number == kBankSelectMSB || number == kBankSelectLSB)
                bankPending.store(1);
        }
        else if (kind == MIDI::kProgramChange)
        {
            // Program and channel are stored ahead of pending, so whoever takes pending finds the
            // values that belong to it.
            receivedProgram.store(MIDI::GetData1(event));
            receivedChannel.store(channel);
            if (bankPending.exchange(0) == 1)
            {
                // Taking the halves resets them to -1, so an old half cannot join a later bank
                // select. MSB 2 with LSB 5 gives bank 2 × 128 + 5 = 261. If one half came alone
                // the other is -1, and the larger of the two is the received number, used as it
                // is.
                const int32_t msb = bankMSB.exchange(-1);
                const int32_t lsb = bankLSB.exchange(-1);
                if (msb >= 0 && lsb >= 0)
                    bankNumber.store(msb * kBankMSBFactor + lsb);
                else if (msb >= 0 || lsb >= 0)
                    bankNumber.store(std::max(msb, lsb));
            }
            // The hold on outgoing bank and program messages goes up before pending is set. In the
            // opposite order the other thread could finish the selection and lift the hold first,
            // and this store would then leave it in place.
            outputAllowed.store(0);
            pending.store(1);
        }
    }
    // Program changes and bank selects have been dealt with by now, so they work even while no
    // parameter values are attached.
    InputParamValues* params = internals.inputParamValues.load();
    if (params == nullptr || kind != MIDI::kControlChange)
        return false;
    const int number = MIDI::GetData1(event);
    const int value = MIDI::GetData2(event);
    record = {channel, number, value};
    CMIDIController& controller = internals.GetMIDIController();
    CMIDIControlTables& tables = internals.GetMIDIControlTables();
    const auto& settings = controller.GetInputSettings();
    const int count = std::min(settings.GetCount(), params->GetCount());
    // The loop goes on after a match, since one controller may drive several parameters.
    for (int index = 0; index < count; ++index)
    {
        const IMIDICCSetting& setting = settings.GetAt(index);
        if (!Matches(setting, channel, number))
            continue;
        auto& param = params->GetAt(index);
        const double paramValue = internals.CCValueToInputParamValue(index, value);
        param.BeginCapture();
        param.SetValue(paramValue);
        internals.NoteOutsideChange(index, param.GetValue());
        // What came in is not sent back out on its channel.
        if (IsChannel(channel))
            tables.LastInputCC(index, channel - 1) =
                internals.InputParamValueToCCValue(index, paramValue);
        tables.Hold(index);
    }
    // Steps add up until they are taken: two next and one previous before then leave a single step
    // forward.
    if (Matches(controller.GetNextPresetSetting(), channel, number))
        presetSteps.fetch_add(1);
    if (Matches(controller.GetPrevPresetSetting(), channel, number))
        presetSteps.fetch_sub(1);
    if (Matches(controller.GetNextBankSetting(), channel, number))
        bankSteps.fetch_add(1);
    if (Matches(controller.GetPrevBankSetting(), channel, number))
        bankSteps.fetch_sub(1);
    return true;
}

void CAudioPluginMIDIControl::HandleMIDIInputEvents(
    const Containers::IConstVector<MIDI::IConstMIDIEvent>& events) noexcept
{
    SMIDICCMessageValues record;
    bool isAnyControlChange = false;
    // The call stands left of the || so that it runs for every event; the other way round, events
    // after the first control change would be skipped. The record ends up holding the last control
    // change of the batch, and that one is posted.
    for (int index = 0; index < events.GetCount(); ++index)
        isAnyControlChange =
            HandleMIDIInputEvent(events.GetAt(index), record) || isAnyControlChange;
    if (isAnyControlChange)
        internals.GetMIDIController().GetLastMessageRecord().Post(record);
}

// Finds the next channel whose last sent value differs. channelCursor counts the channels skipped
// since iteration 0, so iterations must run upward from 0 without another any-channel search in
// between. If channels 1 and 2 already have the value, iteration 0 moves the cursor to 2 and
// returns 3, and iteration 1 starts at 1 + 2 + 1 = 4. Returns -1 when no channel is left.
int CAudioPluginMIDIControl::FindChannel(const int32_t* table, int value, int iteration) noexcept
{
    while (iteration + channelCursor + 1 <= kChannels)
    {
        const int channel = iteration + channelCursor + 1;
        if (table[channel - 1] != value)
            return channel;
        ++channelCursor;
    }
    return -1;
}

// Produces one event per call. A setting for a single channel answers at iteration 0 only, while
// an any-channel setting is asked again with rising iterations until the result is false.
bool CAudioPluginMIDIControl::GetInputParamMIDIEvent(int index, MIDI::IMIDIEvent& event,
                                                     int iteration) noexcept
{
    InputParamValues* params = internals.inputParamValues.load();
    CMIDIController& controller = internals.GetMIDIController();
    const auto& settings = controller.GetInputSettings();
    if (params == nullptr || !controller.IsMIDIOutForInputParamsEnabled() || index < 0 ||
        index >= std::min(settings.GetCount(), params->GetCount()) || iteration < 0 ||
        iteration >= kChannels)
        return false;
    const IMIDICCSetting& setting = settings.GetAt(index);
    const int settingChannel = setting.GetChannel();
    if (!setting.IsMIDIEnabled() || (iteration != 0 && settingChannel != kMIDIAnyChannel))
        return false;
    if (iteration == 0)
        channelCursor = 0;
    const auto& param = params->GetAt(index);
    const int value = internals.InputParamValueToCCValue(index, param.GetValue());
    CMIDIControlTables& tables = internals.GetMIDIControlTables();
    // The row is indexed by channel - 1 from its first element, so the table must keep one
    // parameter's channels next to each other.
    int32_t* const row = &tables.LastInputCC(index, 0);
    int channel = -1;
    if (IsChannel(settingChannel))
        channel = row[settingChannel - 1] == value ? -1 : settingChannel;
    else if (settingChannel == kMIDIAnyChannel)
        channel = FindChannel(row, value, iteration);
    if (channel < 0)
        return false;
    // Recording the value marks it as sent, so the caller has to deliver the event: the same value
    // will not be offered again on this channel.
    row[channel - 1] = value;
    event.SetSize(kControlChangeBytes);
    MIDI::ClearData(event);
    ComposeControlChange(event, channel, setting.GetNumber(), value);
    return true;
}

// The host-request work ran on another thread: what it selected enters the tables here.
void CAudioPluginMIDIControl::ApplyHostSelection() noexcept
{
    // The exchange leaves -1 behind, so each selection is applied once. The channel needs no
    // check, because HandlePendingMIDIProgramChanges stores valid channels only.
    const int64_t selection = hostSelection.exchange(-1);
    if (selection < 0)
        return;
    const int channel = static_cast<int>(selection >> 48);
    CMIDIControlTables& tables = internals.GetMIDIControlTables();
    const auto bank = static_cast<int32_t>((selection >> 24) & kFieldMask);
    // Both bank tables and the program table take the selection, so none of the three kinds finds
    // a difference to send back on that channel.
    tables.LastSentBank(channel - 1) = bank;
    lastSentBankMSB[static_cast<std::size_t>(channel - 1)] = bank;
    tables.LastSentProgram(channel - 1) = static_cast<int32_t>(selection & kFieldMask);
}

// Works like GetInputParamMIDIEvent, with program channel 0 meaning all channels in turn and a
// negative one meaning off. For a new bank to go out ahead of its program, the kinds have to be
// asked for in rising order.
bool CAudioPluginMIDIControl::GetProgramChangeMIDIEvent(int kind, MIDI::IMIDIEvent& event,
                                                        int iteration) noexcept
{
    const int programChannel = internals.GetMIDIProgramChangeChannel();
    CMIDIController& controller = internals.GetMIDIController();
    const bool isEnabled = kind == kKindProgram ? controller.IsMIDIOutForProgramChangeEnabled()
                                                : controller.IsMIDIOutForBankSelectEnabled();
    if (outputAllowed.load() == 0 || kind < kKindBankMSB || kind > kKindProgram ||
        programChannel < 0 || !isEnabled || (iteration != 0 && programChannel != 0) ||
        iteration < 0 || iteration >= kChannels)
        return false;
    // This must come before the tables are compared, or a program the host has just selected would
    // be echoed to it.
    ApplyHostSelection();
    if (iteration == 0)
        channelCursor = 0;
    const CAudioPluginPresets& presets = internals.GetPresets();
    const int32_t value =
        kind == kKindProgram ? presets.GetCurrentProgramInBank() : presets.GetCurrentBankIndex();
    // A program past 127 cannot travel as a program change: nothing is sent for it.
    if (value < 0 || (kind == kKindProgram && value > kMaxProgram))
        return false;
    CMIDIControlTables& tables = internals.GetMIDIControlTables();
    // The MSB table holds whole bank numbers, not upper halves. A move from bank 0 to bank 1
    // therefore sends the MSB again, although it is 0 for both.
    int32_t* const table = kind == kKindProgram   ? &tables.LastSentProgram(0)
                           : kind == kKindBankLSB ? &tables.LastSentBank(0)
                                                  : lastSentBankMSB.data();
    const int channel = IsChannel(programChannel)
                            ? (table[programChannel - 1] == value ? -1 : programChannel)
                            : FindChannel(table, value, iteration);
    if (channel < 0)
        return false;
    table[channel - 1] = value;
    event.SetSize(kControlChangeBytes);
    MIDI::ClearData(event);
    if (kind == kKindProgram)
    {
        event.SetSize(kProgramChangeBytes);
        MIDI::SetMessageKind(event, MIDI::kProgramChange);
        MIDI::SetChannel(event, channel);
        MIDI::SetData1(event, value);
        event.SetTime(0.0);
        return true;
    }
    if (kind == kKindBankMSB)
        ComposeControlChange(event, channel, kBankSelectMSB, value / kBankMSBFactor);
    else
        ComposeControlChange(event, channel, kBankSelectLSB, value);
    // A new bank is followed by its program, even an unchanged one.
    tables.LastSentProgram(channel - 1) = -1;
    return true;
}

// Each output parameter has one last value rather than one per channel. The comparison is made on
// the controller value, so a parameter movement too small to change that produces no event.
bool CAudioPluginMIDIControl::GetOutputParamMIDIEvent(int index, MIDI::IMIDIEvent& event) noexcept
{
    DSP::IFilter* core = internals.GetCore();
    const auto& settings = internals.GetMIDIController().GetOutputSettings();
    const auto& infos = internals.GetOutputParamsInfo();
    if (core == nullptr || index < 0 || index >= std::min(settings.GetCount(), infos.GetCount()))
        return false;
    const IMIDICCSetting& setting = settings.GetAt(index);
    if (!setting.IsMIDIEnabled())
        return false;
    const int value =
        internals.OutputParamValueToCCValue(index, core->GetOutputParamsValues().GetAt(index));
    int32_t& last = internals.GetMIDIControlTables().LastOutputCC(index);
    if (last == value)
        return false;
    last = value;
    ComposeControlChange(event, setting.GetChannel(), setting.GetNumber(), value);
    return true;
}

bool CAudioPluginMIDIControl::IsMIDIOutForInputParamsEnabled() const noexcept
{
    return internals.GetMIDIController().IsMIDIOutForInputParamsEnabled();
}

// Either kind of message is enough for true; GetProgramChangeMIDIEvent then checks the switch of
// the kind it is asked for.
bool CAudioPluginMIDIControl::IsMIDIOutForProgramChangeEnabled() const noexcept
{
    CMIDIController& controller = internals.GetMIDIController();
    return (controller.IsMIDIOutForProgramChangeEnabled() ||
            controller.IsMIDIOutForBankSelectEnabled()) &&
           internals.GetMIDIProgramChangeChannel() != -1;
}

// Carries out what HandleMIDIInputEvent noted. Each exchange takes the waiting work and leaves
// zero, so anything arriving meanwhile is kept for the next call.
void CAudioPluginMIDIControl::HandlePendingMIDIProgramChanges()
{
    CAudioPluginPresets& presets = internals.GetPresets();
    if (pending.exchange(0) == 1)
    {
        // Copied once, so that the selection and the note in hostSelection use the same numbers
        // even if another message arrives during the selection.
        const int32_t bank = bankNumber.load();
        const int32_t program = receivedProgram.load();
        const int32_t channel = receivedChannel.load();
        static_cast<void>(presets.SelectPresetInBank(bank, program));
        // Received on that channel: it is not sent back there.
        if (IsChannel(channel) && bank >= 0 && program >= 0)
            hostSelection.store((int64_t{channel} << 48) | ((int64_t{bank} & kFieldMask) << 24) |
                                (int64_t{program} & kFieldMask));
        // The hold is lifted after hostSelection is stored, so the output finds the selection
        // before it compares anything. If another program change is already waiting, its hold
        // stays.
        if (pending.load() == 0)
            outputAllowed.store(1);
    }
    // Banks step before presets, and the current index is read anew for each, so a preset step
    // starts from wherever the bank step led.
    if (const int32_t steps = bankSteps.exchange(0); steps != 0)
        presets.StepBank(presets.GetCurrentPresetIndex(), steps);
    if (const int32_t steps = presetSteps.exchange(0); steps != 0)
        presets.StepPreset(presets.GetCurrentPresetIndex(), steps);
}

} // namespace Mirren::Audio::Plugin

// MIDI control at run time: control changes through the settings' curves and ranges, gestures
// held per block, no echo of what came in, program change and bank select choosing presets on
// the host-request work, the trigger steps, and the bank, program and output messages sent.
#include "Mirren/Audio/Plugin/AudioPluginMIDIControl.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDIMessage.h"
#include "Mirren/Audio/Plugin/MIDIControlTables.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/DataModel/ResponseCurve.h"

#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using Testing::CPluginTestHome;
using Testing::CStatePlugin;

// Parameter indexes in the plugin's inputs. The tests lean on the values a new plugin starts with,
// 1.0 for Gain and 0.0 for Mute, to tell a parameter that was left alone from one that moved.
constexpr int kAudioPluginMIDIControlGain = 1;
constexpr int kMute = 2;
// Names no parameter at all: the tests here look at which preset becomes current, not at the
// values it brings.
constexpr const char* kEmptyPreset = "<?xml version=\"1.0\"?>\n<Preset/>\n";

// Channels count from 1 as in the settings, while the status byte holds them from 0: channel 5
// gives 0xB4. The channel must be 1 to 16, since 17 would set a bit that 0xB0 already has and come
// out as channel 1.
MIDI::CMIDIEvent ControlChange(int channel, int number, int value)
{
    MIDI::CMIDIEvent event;
    event.SetMessage(3, static_cast<uint8_t>(0xB0 | (channel - 1)), static_cast<uint8_t>(number),
                     static_cast<uint8_t>(value));
    return event;
}

// A program change has one data byte, hence the length of 2. The program counts from 0, unlike the
// channel: ProgramChange(6, 2) is the bytes 0xC5 0x02. A channel of 17 would turn the status into
// 0xD0, which is another kind of message.
MIDI::CMIDIEvent ProgramChange(int channel, int program)
{
    MIDI::CMIDIEvent event;
    event.SetMessage(2, static_cast<uint8_t>(0xC0 | (channel - 1)), static_cast<uint8_t>(program));
    return event;
}

// Creates the missing folders above the file first, as an output stream would not. The stream is a
// temporary that closes at the end of its statement, so the whole text is on disk before a plugin
// scans the folder.
void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A control change setting: controller number on channel (0: any), over [min, max] linearly.
void Configure(IMIDICCSetting& setting, int channel, int number, double min, double max)
{
    // The setting is enabled last, once its type, channel, number, curve and range are all in
    // place. Nothing here orders min and max, so a caller may pass a reversed range such as 2.0 to
    // 0.0.
    setting.SetType(kMIDICCTypeCC);
    setting.SetChannel(channel);
    setting.SetNumber(number);
    setting.SetCurve(DataModel::kResponseCurveLinear);
    setting.SetMin(min);
    setting.SetMax(max);
    setting.SetMIDIEnabled(true);
}

// Every event composed for parameter index, the way an adapter asks: iterations 0, 1, 2 ... or
// always 0.
std::vector<std::string> ComposeAll(CAudioPluginMIDIControl& control, int index,
                                    bool countIterations)
{
    // The limit of 64 ends the loop when the control keeps saying yes. It is well above the 16
    // events, one for each channel, that the longest expected answer has, so surplus events still
    // show up in the comparison.
    std::vector<std::string> events;
    MIDI::CMIDIEvent event;
    for (int iteration = 0; events.size() < 64; ++iteration)
    {
        // With countIterations false the control gets iteration 0 every time, so it can end the
        // loop only by remembering what it has already handed out. Both ways of asking must give
        // the same events.
        if (!control.GetInputParamMIDIEvent(index, event, countIterations ? iteration : 0))
            break;
        // Written as channel:controller=value, so "5:74=0" is controller 74 at 0 on channel 5. The
        // channel is the one from 1 to 16.
        events.push_back(std::to_string(MIDI::GetChannel(event)) + ":" +
                         std::to_string(MIDI::GetData1(event)) + "=" +
                         std::to_string(MIDI::GetData2(event)));
    }
    return events;
}

// The program messages of kinds 0, 1 and 2 in this order, each asked until it says no.
std::vector<std::string> ComposeProgram(CAudioPluginMIDIControl& control)
{
    // The texts keep the order of the kinds, which lets a test check that the bank goes out before
    // the program: "CC3:0=0", "CC3:32=2", "PC3:1".
    std::vector<std::string> events;
    MIDI::CMIDIEvent event;
    for (int kind = 0; kind < 3; ++kind)
    {
        // 40 calls for each kind leave room for one message on each of the 16 channels and still
        // end the loop if the answer never turns to no. The iteration stays 0, so the control has
        // to keep track of what is already sent.
        for (int calls = 0; calls < 40 && control.GetProgramChangeMIDIEvent(kind, event, 0);
             ++calls)
        {
            // The two messages hold their value in different places: a program change has it in
            // the first data byte, a control change in the second, after the controller number.
            // The text follows that, "PC3:1" against "CC3:32=2".
            const bool isProgram = MIDI::GetMessageKind(event) == MIDI::kProgramChange;
            events.push_back(
                std::string(isProgram ? "PC" : "CC") + std::to_string(MIDI::GetChannel(event)) +
                ":" + (isProgram ? "" : std::to_string(MIDI::GetData1(event)) + "=") +
                std::to_string(isProgram ? MIDI::GetData1(event) : MIDI::GetData2(event)));
        }
    }
    return events;
}

// Each test gets its own fixture object and with it a fresh home folder. The home is a member and
// the plugins are locals of the test bodies, so a plugin is gone before the folder it reads from.
class AudioPluginMIDIControlTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works on a home folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(home.IsReady()); }

    // Factory presets F0 to F4; user banks: "Sub" (x, y) and the folder's own files (B, a).
    void WriteBanks()
    {
        // Banks must be written before the plugin is built, as the tests never ask for a rescan.
        // The program numbers run on over the banks: F0 to F4 are 0 to 4, x and y are 5 and 6, B
        // and a are 7 and 8.
        for (int index = 0; index < 5; ++index)
            WriteFile(home / ("data/Presets/F" + std::to_string(index) + ".preset"), kEmptyPreset);
        // Sub-folders are numbered before the folder's own files, and names sort by byte, which
        // puts "B" (0x42) before "a" (0x61). That makes "Sub" bank 1 and the folder's own files
        // bank 2.
        for (const char* name : {"Sub/x", "Sub/y", "B", "a"})
            WriteFile(home / (std::string("user/Presets/") + name + ".preset"), kEmptyPreset);
    }

    CPluginTestHome home;
};

// The expected value is min + (max - min) * value / 127. With the range 0.5 to 1.5, value 0 gives
// 0.5 and 127 gives 1.5; with the reversed range 2.0 to 0.0, 127 gives 0.0.
TEST_F(AudioPluginMIDIControlTest, ControlChangesMoveParametersThroughTheirSettings)
{
    const struct
    {
        int settingChannel;
        double min;
        double max;
        int eventChannel;
        int value;
        double expected;
    } kCases[] = {
        {0, 0.0, 2.0, 1, 0, 0.0},   {0, 0.0, 2.0, 9, 127, 2.0}, {0, 0.0, 2.0, 16, 127, 2.0},
        {0, 0.5, 1.5, 1, 0, 0.5},   {0, 0.5, 1.5, 1, 127, 1.5}, {3, 0.0, 2.0, 3, 127, 2.0},
        {3, 0.0, 2.0, 4, 127, 1.0}, // another channel: untouched
        {0, 2.0, 0.0, 1, 127, 0.0}, // a reversed range
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << c.settingChannel << " " << c.min << ".." << c.max
                                          << " ch" << c.eventChannel << " v" << c.value);
        // A new plugin for every case puts Gain back at 1.0. The case on another channel needs
        // that, because it expects exactly this starting value.
        CStatePlugin plugin(home, true, "VST3", true);
        Configure(plugin.internals->GetMIDIController().GetInputSettings().GetAt(
                      kAudioPluginMIDIControlGain),
                  c.settingChannel, 74, c.min, c.max);
        SMIDICCMessageValues record;
        // The answer is true and the record is filled for any control change, even one on a
        // channel the setting does not listen to. The result therefore does not tell whether a
        // parameter moved; only the parameter's value does.
        EXPECT_TRUE(plugin.internals->GetMIDIControl().HandleMIDIInputEvent(
            ControlChange(c.eventChannel, 74, c.value), record));
        EXPECT_EQ(record.channel, c.eventChannel);
        EXPECT_EQ(record.number, 74);
        EXPECT_EQ(record.value, c.value);
        EXPECT_NEAR(plugin.inputs->Param(kAudioPluginMIDIControlGain).GetValue(), c.expected, 1e-9);
        // Mute has no setting configured, so a control change that reached it would be applied to
        // the wrong parameter.
        EXPECT_EQ(plugin.inputs->Param(kMute).GetValue(), 0.0);
    }
    // A mid value lands in proportion; other controllers and other messages do nothing.
    CStatePlugin plugin(home, true, "VST3", true);
    Configure(
        plugin.internals->GetMIDIController().GetInputSettings().GetAt(kAudioPluginMIDIControlGain),
        0, 74, 0.0, 2.0);
    SMIDICCMessageValues record;
    auto& control = plugin.internals->GetMIDIControl();
    EXPECT_TRUE(control.HandleMIDIInputEvent(ControlChange(1, 74, 64), record));
    // 64 of 127 is a little more than half, so Gain ends at about 1.0079 and not at 1.0. That
    // small distance also tells the moved value from the default.
    EXPECT_NEAR(plugin.inputs->Param(kAudioPluginMIDIControlGain).GetValue(), 2.0 * 64.0 / 127.0,
                1e-9);
    // Controller 75 has no setting. It is still reported as handled, and its value 0 would pull
    // Gain down to 0.0 if the number were not compared.
    EXPECT_TRUE(control.HandleMIDIInputEvent(ControlChange(1, 75, 0), record));
    EXPECT_FALSE(control.HandleMIDIInputEvent(ProgramChange(1, 0), record));
    EXPECT_NEAR(plugin.inputs->Param(kAudioPluginMIDIControlGain).GetValue(), 2.0 * 64.0 / 127.0,
                1e-9);
    // Without parameter values connected nothing moves.
    plugin.internals->ConnectParamValues(nullptr, nullptr);
    // The same event was answered with true while the values were connected, so callers have to
    // expect false once they are taken away.
    EXPECT_FALSE(control.HandleMIDIInputEvent(ControlChange(1, 74, 0), record));
}

// A control change opens a gesture on the parameter, seen through IsCaptured, and the gesture
// closes by sample count alone, since no message marks its end. Each further control change starts
// the hold again.
TEST_F(AudioPluginMIDIControlTest, AGestureStaysOpenForTheHoldCountedTwicePerBlock)
{
    CStatePlugin plugin(home, true, "VST3", true);
    Configure(
        plugin.internals->GetMIDIController().GetInputSettings().GetAt(kAudioPluginMIDIControlGain),
        0, 74, 0.0, 2.0);
    // 512-sample blocks at 48000 Hz: the hold is the block size plus half a second.
    plugin.internals->GetMIDIControlTables().SetHoldLength(512 + 24000);
    auto& gain = plugin.inputs->Param(kAudioPluginMIDIControlGain);
    auto& control = plugin.internals->GetMIDIControl();
    SMIDICCMessageValues record;
    // Control changes every block for a while keep one gesture open.
    int blocksAfterLast = -1;
    // The bound of 60 blocks ends the loop if the gesture never closes. blocksAfterLast then stays
    // at -1 and the final comparison fails.
    for (int block = 0; block < 60 && blocksAfterLast < 0; ++block)
    {
        if (block < 10)
        {
            EXPECT_TRUE(control.HandleMIDIInputEvent(ControlChange(1, 74, block), record));
        }
        // Checked before the block is counted: the gesture must be open as soon as the event is
        // handled, and still be open at the start of the block in which it closes.
        EXPECT_TRUE(gain.IsCaptured());
        // The adapter's count, then the one of the output clock.
        plugin.internals->AdvanceMIDIHolds(512);
        plugin.internals->AdvanceOutputSync(512);
        if (!gain.IsCaptured())
            blocksAfterLast = block - 9;
    }
    // The last control change comes in block 9. Blocks 9 to 31 count 23 * 1024 = 23552 samples,
    // which is short of 24512; block 32 brings 24576 and closes the gesture, and 32 - 9 = 23. If
    // later control changes did not restart the hold, it would close in block 23, giving 14.
    EXPECT_EQ(blocksAfterLast, 23);
}

TEST_F(AudioPluginMIDIControlTest, ParametersSendWhatTheyDidNotReceive)
{
    // Run once for each way an adapter may ask, each time with a new plugin, because what was
    // already sent is remembered between calls.
    for (const bool countIterations : {true, false})
    {
        SCOPED_TRACE(countIterations ? "iterations counted" : "iteration always 0");
        CStatePlugin plugin(home, true, "VST3", true);
        CMIDIController& midi = plugin.internals->GetMIDIController();
        Configure(midi.GetInputSettings().GetAt(kAudioPluginMIDIControlGain), 0, 74, 0.0, 2.0);
        auto& control = plugin.internals->GetMIDIControl();
        // The input setting is enabled at this point, but that covers receiving only. Sending
        // needs its own switch, which is off in a new plugin.
        EXPECT_TRUE(ComposeAll(control, kAudioPluginMIDIControlGain, countIterations).empty())
            << "MIDI out is off";
        midi.SetMIDIOutForInputParamsEnabled(true);

        // Moved in the GUI: every channel hears it once.
        plugin.inputs->Param(kAudioPluginMIDIControlGain).SetValue(2.0);
        std::vector<std::string> expected;
        for (int channel = 1; channel <= 16; ++channel)
            expected.push_back(std::to_string(channel) + ":74=127");
        EXPECT_EQ(ComposeAll(control, kAudioPluginMIDIControlGain, countIterations), expected);
        EXPECT_TRUE(ComposeAll(control, kAudioPluginMIDIControlGain, countIterations).empty());

        // Received on channel 5: sent on the 15 others, not back to channel 5.
        SMIDICCMessageValues record;
        // The control change moves Gain to 0.0, which is itself a change that has to be sent.
        // Leaving out the channel it came from keeps two devices from sending the same value back
        // and forth.
        EXPECT_TRUE(control.HandleMIDIInputEvent(ControlChange(5, 74, 0), record));
        expected.clear();
        for (int channel = 1; channel <= 16; ++channel)
        {
            if (channel != 5)
                expected.push_back(std::to_string(channel) + ":74=0");
        }
        EXPECT_EQ(ComposeAll(control, kAudioPluginMIDIControlGain, countIterations), expected);
        EXPECT_TRUE(ComposeAll(control, kAudioPluginMIDIControlGain, countIterations).empty());

        // A setting on one channel sends there only.
        Configure(midi.GetInputSettings().GetAt(kMute), 9, 20, 0.0, 1.0);
        plugin.inputs->Param(kMute).SetValue(1.0);
        EXPECT_EQ(ComposeAll(control, kMute, countIterations),
                  (std::vector<std::string>{"9:20=127"}));
        EXPECT_TRUE(ComposeAll(control, kMute, countIterations).empty());
    }
}

TEST_F(AudioPluginMIDIControlTest, OutputParametersSendTheirChanges)
{
    CStatePlugin plugin(home, true, "VST3", true);
    Configure(plugin.internals->GetMIDIController().GetOutputSettings().GetAt(0), 0, 20, 0.0, 10.0);
    auto& control = plugin.internals->GetMIDIControl();
    // 5.0 is halfway through the setting's range of 0 to 10, which gives 63.5 and goes out as 64.
    // The output update has to be dispatched before the control has a change to report.
    plugin.core->SimulateBlock(5.0, nullptr);
    ASSERT_TRUE(plugin.internals->DispatchOutputUpdate());
    MIDI::CMIDIEvent event;
    // The setting's channel 0 keeps the channel the event carries.
    event.SetMessage(3, 0xB6, 0, 0);
    // The event is input and output at once: the call reads its channel (status 0xB6 is channel 7)
    // and then writes the controller number and value into it.
    ASSERT_TRUE(control.GetOutputParamMIDIEvent(0, event));
    EXPECT_EQ(MIDI::GetMessageKind(event), MIDI::kControlChange);
    EXPECT_EQ(MIDI::GetChannel(event), 7);
    EXPECT_EQ(MIDI::GetData1(event), 20);
    EXPECT_EQ(MIDI::GetData2(event), 64);
    // The change was handed out by the call before, so the same output has nothing more to send
    // until it changes again.
    EXPECT_FALSE(control.GetOutputParamMIDIEvent(0, event));
    // Output 1 has no setting configured and -1 is no output at all; both are answered with false.
    EXPECT_FALSE(control.GetOutputParamMIDIEvent(1, event));
    EXPECT_FALSE(control.GetOutputParamMIDIEvent(-1, event));
}

TEST_F(AudioPluginMIDIControlTest, ProgramChangesChoosePresetsOnTheHostRequestWork)
{
    WriteBanks();
    // Programs: F0..F4 (bank 0), x y (bank 1), B a (bank 2).
    const struct
    {
        const char* name;
        int channelSetting;
        std::vector<MIDI::CMIDIEvent> events;
        int32_t bankNumber;
        int32_t selected;
    } kCases[] = {
        {"any channel", 0, {ProgramChange(6, 2)}, 0, 2},
        {"its channel", 5, {ProgramChange(5, 2)}, 0, 2},
        {"another channel", 5, {ProgramChange(6, 2)}, 0, -1},
        {"channel none", -1, {ProgramChange(1, 2)}, 0, -1},
        {"MSB and LSB",
         0,
         {ControlChange(1, 0, 1), ControlChange(1, 32, 2), ProgramChange(1, 3)},
         130,
         -1},
        {"LSB alone", 0, {ControlChange(1, 32, 2), ProgramChange(1, 1)}, 2, 8},
        {"MSB alone (not times 128)", 0, {ControlChange(1, 0, 1), ProgramChange(1, 0)}, 1, 5},
        {"user bank",
         0,
         {ControlChange(1, 0, 0), ControlChange(1, 32, 1), ProgramChange(1, 1)},
         1,
         6},
        {"dropped by a control change", 0, {ProgramChange(1, 2), ControlChange(1, 7, 100)}, 0, -1},
        {"out of range", 0, {ProgramChange(1, 7)}, 0, -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new plugin starts in bank 0 with no current preset (-1), so a bank or preset left by
        // one case cannot pass for the result of the next.
        CStatePlugin plugin(home, true, "VST3", true);
        plugin.internals->SetMIDIProgramChangeChannel(c.channelSetting);
        auto& control = plugin.internals->GetMIDIControl();
        SMIDICCMessageValues record;
        for (const auto& event : c.events)
            static_cast<void>(control.HandleMIDIInputEvent(event, record));
        // The bank number follows the events at once, while the preset waits for
        // HandlePendingMIDIProgramChanges. It is kept even when it names no bank, and the range is
        // then checked only when the preset is chosen.
        EXPECT_EQ(control.GetBankNumber(), c.bankNumber);
        // Nothing is loaded on the audio thread.
        EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetIndex(), -1);
        // The test makes the call that does the loading itself, so it can look at the state both
        // before and after it.
        control.HandlePendingMIDIProgramChanges();
        EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetIndex(), c.selected);
    }
}

TEST_F(AudioPluginMIDIControlTest, AProgramChangeWithoutBankSelectKeepsTheBank)
{
    WriteBanks();
    CStatePlugin plugin(home, true, "VST3", true);
    plugin.internals->SetMIDIProgramChangeChannel(0);
    auto& control = plugin.internals->GetMIDIControl();
    SMIDICCMessageValues record;
    // Only the first program change has a bank select before it. Bank 2 starts at preset 7, so
    // program 0 gives 7, and program 1 without another bank select gives 8.
    static_cast<void>(control.HandleMIDIInputEvent(ControlChange(1, 32, 2), record));
    static_cast<void>(control.HandleMIDIInputEvent(ProgramChange(1, 0), record));
    control.HandlePendingMIDIProgramChanges();
    EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetIndex(), 7);
    static_cast<void>(control.HandleMIDIInputEvent(ProgramChange(1, 1), record));
    control.HandlePendingMIDIProgramChanges();
    EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetIndex(), 8);
    // A preset chosen elsewhere sets the bank the next program change chooses from.
    plugin.internals->GetPresets().SelectProgram(5);
    // Preset 5 is the first of bank 1, and choosing it replaces the bank 2 that MIDI had selected.
    // Program 1 then gives 5 + 1 = 6; with the old bank it would give 8.
    EXPECT_EQ(control.GetBankNumber(), 1);
    static_cast<void>(control.HandleMIDIInputEvent(ProgramChange(1, 1), record));
    control.HandlePendingMIDIProgramChanges();
    EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetIndex(), 6);
}

TEST_F(AudioPluginMIDIControlTest, TriggersStepPresetsAndBanks)
{
    WriteBanks();
    CStatePlugin plugin(home, true, "VST3", true);
    CMIDIController& midi = plugin.internals->GetMIDIController();
    // The pointers refer to the settings inside the plugin's own controller, so configuring them
    // in the loop takes effect directly.
    const std::pair<IMIDIActionTriggerSetting*, int> triggers[] = {
        {&midi.GetNextPresetSetting(), 80},
        {&midi.GetPrevPresetSetting(), 81},
        {&midi.GetNextBankSetting(), 82},
        {&midi.GetPrevBankSetting(), 83}};
    for (const auto& [setting, number] : triggers)
    {
        setting->SetType(kMIDITriggerTypeCC);
        setting->SetNumber(number);
        // Channel 0 listens to all channels; the steps below are sent on channel 2.
        setting->SetChannel(0);
        setting->SetMIDIEnabled(true);
    }
    auto& control = plugin.internals->GetMIDIControl();
    auto& presets = plugin.internals->GetPresets();
    presets.SelectProgram(1);
    // The steps build on each other, starting from preset 1. Two times next gives 3, then previous
    // gives 2. Next bank goes to 5, and two more pass bank 2 and wrap to 0. Previous bank wraps
    // from 0 to 7, and next with previous cancel out.
    const struct
    {
        std::vector<int> controllers;
        int32_t expected;
    } kSteps[] = {{{80, 80}, 3}, {{81}, 2}, {{82}, 5}, {{82, 82}, 0}, {{83}, 7}, {{80, 81}, 7}};
    SMIDICCMessageValues record;
    for (const auto& step : kSteps)
    {
        // All controllers of a step are handled before the pending work runs once, so triggers
        // that arrive in between must add up and not replace each other. Their value is 0, which
        // shows that a trigger fires on the controller number whatever the value.
        for (const int number : step.controllers)
            static_cast<void>(control.HandleMIDIInputEvent(ControlChange(2, number, 0), record));
        control.HandlePendingMIDIProgramChanges();
        EXPECT_EQ(presets.GetCurrentPresetIndex(), step.expected);
    }
}

TEST_F(AudioPluginMIDIControlTest, TheCurrentPresetIsSentOnceAsBankAndProgram)
{
    WriteBanks();
    CStatePlugin plugin(home, true, "VST3", true);
    CMIDIController& midi = plugin.internals->GetMIDIController();
    auto& control = plugin.internals->GetMIDIControl();
    plugin.internals->SetMIDIProgramChangeChannel(3);
    // The channel alone does not turn sending on; the switch in the controller does.
    EXPECT_FALSE(control.IsMIDIOutForProgramChangeEnabled());
    midi.SetMIDIOutForProgramChangeEnabled(true);
    midi.SetMIDIOutForBankSelectEnabled(true);
    EXPECT_TRUE(control.IsMIDIOutForProgramChangeEnabled());
    // No program is current yet: only the bank, the factory one, goes out.
    EXPECT_EQ(ComposeProgram(control), (std::vector<std::string>{"CC3:0=0", "CC3:32=0"}));
    plugin.internals->GetPresets().SelectProgram(8);
    // Preset 8 is program 1 of bank 2. A new bank is sent as a pair, the MSB too, although its
    // value 0 is the one sent before.
    EXPECT_EQ(ComposeProgram(control), (std::vector<std::string>{"CC3:0=0", "CC3:32=2", "PC3:1"}));
    EXPECT_TRUE(ComposeProgram(control).empty());
    plugin.internals->GetPresets().SelectProgram(7);
    // Preset 7 is in the same bank 2, so the program change goes out alone.
    EXPECT_EQ(ComposeProgram(control), (std::vector<std::string>{"PC3:0"}));

    // While a received program change waits nothing goes out, even for a preset chosen
    // meanwhile (whose bank the waiting change then takes); once carried out, the program it
    // chose is not sent back to the channel it came from.
    SMIDICCMessageValues record;
    static_cast<void>(control.HandleMIDIInputEvent(ControlChange(3, 32, 1), record));
    static_cast<void>(control.HandleMIDIInputEvent(ProgramChange(3, 1), record));
    plugin.internals->GetPresets().SelectProgram(2);
    EXPECT_TRUE(ComposeProgram(control).empty());
    control.HandlePendingMIDIProgramChanges();
    // Bank 1 was selected over MIDI, which would have made program 1 preset 6. SelectProgram(2)
    // has moved the bank to 0 since then, so the waiting change gives preset 1.
    EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetIndex(), 1);
    EXPECT_TRUE(ComposeProgram(control).empty());
}

// A host that sends a volume change right after a program change drops the program change; the
// bank and program messages it held back go out again, for a preset the editor chooses next.
TEST_F(AudioPluginMIDIControlTest, ADroppedProgramChangeHoldsTheProgramMessagesNoLonger)
{
    WriteBanks();
    CStatePlugin plugin(home, true, "VST3", true);
    CMIDIController& midi = plugin.internals->GetMIDIController();
    auto& control = plugin.internals->GetMIDIControl();
    plugin.internals->SetMIDIProgramChangeChannel(3);
    midi.SetMIDIOutForProgramChangeEnabled(true);
    midi.SetMIDIOutForBankSelectEnabled(true);
    auto& presets = plugin.internals->GetPresets();
    presets.SelectProgram(8);
    EXPECT_EQ(ComposeProgram(control), (std::vector<std::string>{"CC3:0=0", "CC3:32=2", "PC3:1"}));
    SMIDICCMessageValues record;
    // Program 0 in bank 2 would be preset 7. The controller 7 message that follows removes it
    // before the pending work runs, so preset 8 stays.
    static_cast<void>(control.HandleMIDIInputEvent(ProgramChange(3, 0), record));
    static_cast<void>(control.HandleMIDIInputEvent(ControlChange(3, 7, 100), record));
    control.HandlePendingMIDIProgramChanges();
    EXPECT_EQ(presets.GetCurrentPresetIndex(), 8) << "the program change was dropped";
    // Preset 7 is the very one the dropped change asked for on channel 3. Its program message must
    // go out all the same, since nothing received brought it about.
    presets.SelectProgram(7);
    EXPECT_EQ(ComposeProgram(control), (std::vector<std::string>{"PC3:0"}));
    // A control change with no program change waiting changes nothing of that.
    static_cast<void>(control.HandleMIDIInputEvent(ControlChange(3, 7, 90), record));
    presets.SelectProgram(5);
    // Preset 5 is program 0 of bank 1. Program 0 was also the last one sent, but the change of
    // bank makes it another preset, so it is sent again after the bank.
    EXPECT_EQ(ComposeProgram(control),
              (std::vector<std::string>{"CC3:0=0", "CC3:32=1", "PC3:0"}));
}

TEST_F(AudioPluginMIDIControlTest, AProgramPast127SendsNothing)
{
    // Counting from 1000 gives all names four digits, so their byte order is also their numeric
    // order and program 129 is the last file, P1129.
    for (int index = 0; index < 130; ++index)
        WriteFile(home / ("user/Presets/Big/P" + std::to_string(1000 + index) + ".preset"),
                  kEmptyPreset);
    CStatePlugin plugin(home, true, "VST3", true);
    CMIDIController& midi = plugin.internals->GetMIDIController();
    plugin.internals->SetMIDIProgramChangeChannel(0);
    midi.SetMIDIOutForProgramChangeEnabled(true);
    midi.SetMIDIOutForBankSelectEnabled(true);
    auto& control = plugin.internals->GetMIDIControl();
    // There are no factory presets here, but the factory bank still takes number 0, so the folder
    // "Big" is bank 1.
    ASSERT_TRUE(plugin.internals->GetPresets().SelectPresetInBank(1, 129));
    ASSERT_EQ(plugin.internals->GetPresets().GetCurrentProgramInBank(), 129);
    MIDI::CMIDIEvent event;
    int programMessages = 0;
    // A MIDI data byte ends at 127, so program 129 has no message. Asking many times shows that it
    // does not slip out later, for example cut down to 7 bits.
    for (int calls = 0; calls < 100; ++calls)
        programMessages += control.GetProgramChangeMIDIEvent(2, event, 0) ? 1 : 0;
    EXPECT_EQ(programMessages, 0);
    // The bank goes out once on each channel (MSB and LSB), then never again.
    EXPECT_EQ(ComposeProgram(control).size(), 32u);
    EXPECT_TRUE(ComposeProgram(control).empty());
}

// Unlike the other tests, this one never calls HandlePendingMIDIProgramChanges; the received
// change has to be carried out on another thread.
TEST_F(AudioPluginMIDIControlTest, TheSharedThreadCarriesOutReceivedProgramChanges)
{
    WriteBanks();
    CStatePlugin plugin(home);
    plugin.internals->SetMIDIProgramChangeChannel(0);
    SMIDICCMessageValues record;
    static_cast<void>(
        plugin.internals->GetMIDIControl().HandleMIDIInputEvent(ProgramChange(1, 4), record));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls because the moment of the load is not known. The deadline of 10 seconds only limits a
    // failing run; the check after the loop decides the result.
    while (plugin.internals->GetPresets().GetCurrentPresetIndex() != 4 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetIndex(), 4);
}

TEST_F(AudioPluginMIDIControlTest, TheAudioSideNeverWaitsForAPresetLoad)
{
    WriteBanks();
    CStatePlugin plugin(home, true, "VST3", true);
    plugin.internals->SetMIDIProgramChangeChannel(0);
    CMIDIController& midi = plugin.internals->GetMIDIController();
    midi.SetMIDIOutForProgramChangeEnabled(true);
    Configure(midi.GetInputSettings().GetAt(kAudioPluginMIDIControlGain), 0, 74, 0.0, 2.0);
    auto& control = plugin.internals->GetMIDIControl();
    bool isAudioSideDone = false;
    // The hook runs on the loading thread in the middle of reading the preset. It joins the audio
    // thread there, so if one of the audio calls waited for the load to end, neither thread could
    // go on and the test would hang.
    plugin.model.onRead = [&]
    {
        // Inside the load: the audio side runs a block's MIDI work on its own thread.
        std::thread audio(
            [&]
            {
                SMIDICCMessageValues record;
                MIDI::CMIDIEvent event;
                // Controller 74 arrives while program change 3 is already being carried out, and
                // preset 3 is still expected at the end, so it comes too late to drop the change.
                static_cast<void>(control.HandleMIDIInputEvent(ControlChange(1, 74, 127), record));
                static_cast<void>(control.GetProgramChangeMIDIEvent(2, event, 0));
                static_cast<void>(plugin.internals->TryCollectInputChanges());
                plugin.internals->AdvanceMIDIHolds(512);
                isAudioSideDone = true;
            });
        audio.join();
    };
    SMIDICCMessageValues record;
    static_cast<void>(control.HandleMIDIInputEvent(ProgramChange(1, 3), record));
    control.HandlePendingMIDIProgramChanges();
    // Shows that the hook really ran and reached its last line; without a load the test would
    // otherwise prove nothing. A plain bool is enough because the join orders its write before
    // this read.
    EXPECT_TRUE(isAudioSideDone);
    EXPECT_EQ(plugin.internals->GetPresets().GetCurrentPresetIndex(), 3);
}

} // namespace
} // namespace Mirren::Audio::Plugin

// The value wrappers that publish the plug-in's controls: each control's getter, setter and event
// bound as a parameter, and values without an event brought to the GUI by a polling proxy.
#include "Mirren/Audio/Plugin/PluginControlWrappers.h"

#include "Mirren/Audio/Plugin/AudioEngineControl.h"
#include "Mirren/Audio/Plugin/CpuMeter.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/TransportControl.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureParamTimerProxy.h"
#include "Mirren/DataModel/ConstCaptureParamTimerProxy.h"

#include "tests/Mirren/DataModel/CaptureProbes.h"
#include "tests/Mirren/DataModel/TimerProxySteppedTimer.h"
#include "tests/Support/TestMIDICCSetting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Mirren::Audio::Plugin
{
namespace PluginControlWrappersTestDetail
{

using DataModel::CreateCaptureValueWrapper;
using DataModel::CreateConstCaptureValueWrapper;
using DataModel::IConstParamObject;
using DataModel::IParamObject;
using DataModel::Objects::CParamInfo;
using DataModel::Testing::CEventCounter;
using DataModel::Testing::CSteppedTimerProvider;

// Keeps a value and notifies event when a setter really changes it, as hosts do.
template<typename T>
void Change(T& field, T value, Core::CEventProvider* event)
{
    // Equality is tested before the store, so writing the current value again notifies nobody.
    // That is what lets the tests read an event count as a number of real changes.
    if (field == value)
        return;
    // The new value is stored before the event fires, so a listener that calls the getter from its
    // callback already sees it.
    field = value;
    if (event != nullptr)
        event->Notify();
}

// A transport held in memory. Its setters all go through Change, while the values are public so
// that a test can also move one behind the setter's back, with no event.
class CFakeTransport final : public ITransportControl
{
public:
    bool IsPlaying() const override { return isPlaying; }
    void SetPlaying(bool value) override { Change(isPlaying, value, &playingChanged); }
    Core::IEventProvider& GetPlayingChangedEvent() override { return playingChanged; }
    bool IsRecording() const override { return isRecording; }
    void SetRecording(bool value) override { Change(isRecording, value, &recordingChanged); }
    Core::IEventProvider& GetRecordingChangedEvent() override { return recordingChanged; }
    std::int64_t GetPosition() const override { return positionSamples; }
    // The position has no event, hence the null provider: a change to it can only be found by
    // reading GetPosition again.
    void SetPosition(std::int64_t value) override { Change(positionSamples, value, nullptr); }
    double GetTempo() const override { return tempoBpm; }
    void SetTempo(double value) override { Change(tempoBpm, value, &tempoChanged); }
    Core::IEventProvider& GetTempoChangedEvent() override { return tempoChanged; }
    int GetTimeSignatureTop() const override { return numerator; }
    void SetTimeSignatureTop(int value) override
    {
        // Both halves of the time signature notify the same event, so a listener learns that one
        // of them changed but not which.
        Change(numerator, value, &timeSignatureChanged);
    }
    int GetTimeSignatureBottom() const override { return denominator; }
    void SetTimeSignatureBottom(int value) override
    {
        Change(denominator, value, &timeSignatureChanged);
    }
    Core::IEventProvider& GetTimeSignatureChangedEvent() override { return timeSignatureChanged; }
    bool IsRecordOnPlay() const override { return isRecordOnPlay; }
    void SetRecordOnPlay(bool value) override { Change(isRecordOnPlay, value, &recordOnPlay); }
    Core::IEventProvider& GetRecordOnPlayChangedEvent() override { return recordOnPlay; }

    bool isPlaying = false;
    bool isRecording = false;
    // 64 bits wide, because the polling test stores 6000000000, which no 32-bit integer holds.
    std::int64_t positionSamples = 0;
    // The starting values must differ from the ones the tests write (98.5 here, 2 for the time
    // signature). If they were equal, Change would stay silent and the expected event count of 1
    // would not be reached.
    double tempoBpm = 120.0;
    int numerator = 4;
    int denominator = 4;
    bool isRecordOnPlay = false;

private:
    Core::CEventProvider playingChanged;
    Core::CEventProvider recordingChanged;
    Core::CEventProvider tempoChanged;
    Core::CEventProvider timeSignatureChanged;
    Core::CEventProvider recordOnPlay;
};

// An engine with one event for running and a second one shared by the four sync settings, so the
// event alone cannot show which sync flag was written.
class CFakeAudioEngine final : public IAudioEngineControl
{
public:
    void SetRunning(bool value) override { Change(isRunning, value, &runningChanged); }
    bool IsRunning() const override { return isRunning; }
    Core::IEventProvider& GetRunningChangedEvent() override { return runningChanged; }
    // The bindings take the transport straight from SControls, so this engine has none to hand
    // out.
    ITransportControl* GetTransportControl() override { return nullptr; }
    void SetMTCSync(bool value) override { Change(isMTCSync, value, &syncChanged); }
    bool IsMTCSync() const override { return isMTCSync; }
    void SetMIDIClockSync(bool value) override { Change(isMIDIClockSync, value, &syncChanged); }
    bool IsMIDIClockSync() const override { return isMIDIClockSync; }
    void SetMTCOutput(bool value) override { Change(isMTCOutput, value, &syncChanged); }
    bool IsMTCOutput() const override { return isMTCOutput; }
    void SetMIDIClockOutput(bool value) override { Change(isMIDIClockOutput, value, &syncChanged); }
    bool IsMIDIClockOutput() const override { return isMIDIClockOutput; }
    Core::IEventProvider& GetSyncSettingsChangedEvent() override { return syncChanged; }

private:
    bool isRunning = false;
    bool isMTCSync = false;
    bool isMIDIClockSync = false;
    bool isMTCOutput = false;
    bool isMIDIClockOutput = false;
    Core::CEventProvider runningChanged;
    Core::CEventProvider syncChanged;
};

// Read-only load values with neither setter nor event. The test writes the public fields directly,
// and a proxy has to notice.
class CFakeCpuMeter final : public ICpuMeter
{
public:
    double GetCpuLoad() const override { return load; }
    double GetCpuPeak() const override { return maxLoad; }

    double load = 0.0;
    double maxLoad = 0.0;
};

// One complete set of controls for a binding to work on. Wrappers are given plain pointers to
// these members, so an SControls must be declared before its wrappers and outlive them.
struct SControls
{
    CFakeTransport transport;
    CFakeAudioEngine engine;
    Corvex::Testing::CTestMIDICCSetting midi;
};

// A wide real range, so that the text and the read value show what the setter kept.
CParamInfo WideInfo()
{
    // The limits lie far beyond every number the tests write, the largest being 6e9, so a changed
    // result comes from the bound type and not from clamping to the range.
    return CParamInfo(DataModel::Objects::kParamTypeReal, -1e12, 1e12, 0.0);
}

using Factory =
    std::function<IParamObject*(SControls&, const DataModel::Objects::IConstParamInfo&)>;

// The writable bindings of the plug-in's controls, as the plug-in GUI builds them.
struct SBinding
{
    // Used for the failure trace and also to pick the expected values: the test looks at how the
    // id ends, and an ending it does not list is treated as a switch.
    const char* id;
    // Hands back a raw pointer that the caller owns; the test puts each one straight into a
    // unique_ptr.
    Factory create;
};

// Each row ties one getter, its matching setter and the event that setter raises to an id. The
// test runs every row against all the others, so a new row is covered as soon as its id has a
// suitable ending.
const SBinding kBindings[] = {
    {"dsp.running",
     [](SControls& c, const auto& info)
     {
         return CreateCaptureValueWrapper<CAudioEngineSwitchWrapper>(
             &c.engine, info, &IAudioEngineControl::IsRunning, &IAudioEngineControl::SetRunning,
             &c.engine.GetRunningChangedEvent(), nullptr);
     }},
    {"dsp.transport.mtc_sync",
     [](SControls& c, const auto& info)
     {
         // This and the next three rows share the sync event. A row bound to a neighbour's getter
         // and setter would still count one event, and only the comparison with the other rows
         // would reveal it.
         return CreateCaptureValueWrapper<CAudioEngineSwitchWrapper>(
             &c.engine, info, &IAudioEngineControl::IsMTCSync, &IAudioEngineControl::SetMTCSync,
             &c.engine.GetSyncSettingsChangedEvent(), nullptr);
     }},
    {"dsp.transport.midiclock_sync",
     [](SControls& c, const auto& info)
     {
         return CreateCaptureValueWrapper<CAudioEngineSwitchWrapper>(
             &c.engine, info, &IAudioEngineControl::IsMIDIClockSync,
             &IAudioEngineControl::SetMIDIClockSync, &c.engine.GetSyncSettingsChangedEvent(),
             nullptr);
     }},
    {"dsp.transport.mtc_output",
     [](SControls& c, const auto& info)
     {
         return CreateCaptureValueWrapper<CAudioEngineSwitchWrapper>(
             &c.engine, info, &IAudioEngineControl::IsMTCOutput, &IAudioEngineControl::SetMTCOutput,
             &c.engine.GetSyncSettingsChangedEvent(), nullptr);
     }},
    {"dsp.transport.midiclock_output",
     [](SControls& c, const auto& info)
     {
         return CreateCaptureValueWrapper<CAudioEngineSwitchWrapper>(
             &c.engine, info, &IAudioEngineControl::IsMIDIClockOutput,
             &IAudioEngineControl::SetMIDIClockOutput, &c.engine.GetSyncSettingsChangedEvent(),
             nullptr);
     }},
    {"dsp.transport.playing",
     [](SControls& c, const auto& info)
     {
         return CreateCaptureValueWrapper<CTransportSwitchWrapper>(
             &c.transport, info, &ITransportControl::IsPlaying, &ITransportControl::SetPlaying,
             &c.transport.GetPlayingChangedEvent(), nullptr);
     }},
    {"dsp.transport.recording",
     [](SControls& c, const auto& info)
     {
         return CreateCaptureValueWrapper<CTransportSwitchWrapper>(
             &c.transport, info, &ITransportControl::IsRecording, &ITransportControl::SetRecording,
             &c.transport.GetRecordingChangedEvent(), nullptr);
     }},
    {"dsp.transport.record_on_play",
     [](SControls& c, const auto& info)
     {
         return CreateCaptureValueWrapper<CTransportSwitchWrapper>(
             &c.transport, info, &ITransportControl::IsRecordOnPlay,
             &ITransportControl::SetRecordOnPlay, &c.transport.GetRecordOnPlayChangedEvent(),
             nullptr);
     }},
    {"dsp.transport.bpm",
     [](SControls& c, const auto& info)
     {
         // The tempo is bound through the double wrapper, as 98.5 has to come back with its
         // fraction.
         return CreateCaptureValueWrapper<CTransportDoubleValueWrapper>(
             &c.transport, info, &ITransportControl::GetTempo, &ITransportControl::SetTempo,
             &c.transport.GetTempoChangedEvent(), nullptr);
     }},
    {"dsp.transport.timesig.top",
     [](SControls& c, const auto& info)
     {
         return CreateCaptureValueWrapper<CTransportIntValueWrapper>(
             &c.transport, info, &ITransportControl::GetTimeSignatureTop,
             &ITransportControl::SetTimeSignatureTop, &c.transport.GetTimeSignatureChangedEvent(),
             nullptr);
     }},
    {"dsp.transport.timesig.bottom",
     [](SControls& c, const auto& info)
     {
         return CreateCaptureValueWrapper<CTransportIntValueWrapper>(
             &c.transport, info, &ITransportControl::GetTimeSignatureBottom,
             &ITransportControl::SetTimeSignatureBottom,
             &c.transport.GetTimeSignatureChangedEvent(), nullptr);
     }},
    {"midi.input0.channel",
     [](SControls& c, const auto& info)
     {
         // The three MIDI rows listen to one common event of the setting, so channel, number and
         // enabled are told apart by their values alone.
         return CreateCaptureValueWrapper<CMIDICCIntValueWrapper>(
             &c.midi, info, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel,
             &c.midi.GetChangedEvent(), nullptr);
     }},
    {"midi.input0.cc",
     [](SControls& c, const auto& info)
     {
         return CreateCaptureValueWrapper<CMIDICCIntValueWrapper>(
             &c.midi, info, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber,
             &c.midi.GetChangedEvent(), nullptr);
     }},
    {"midi.input0.enabled",
     [](SControls& c, const auto& info)
     {
         return CreateCaptureValueWrapper<CMIDICCSwitchWrapper>(
             &c.midi, info, &IMIDICCSetting::IsMIDIEnabled, &IMIDICCSetting::SetMIDIEnabled,
             &c.midi.GetChangedEvent(), nullptr);
     }},
};

} // namespace PluginControlWrappersTestDetail

using namespace PluginControlWrappersTestDetail;

// Each row gets its own controls, one write through the wrapper, and then three checks: the value
// read back, the number of events, and that no other row's value moved.
TEST(PluginControlWrappersTest, EachControlWritesAndReadsItsOwnValueAndTellsThroughItsEvent)
{
    // The written number and what the control keeps of it: flags take any non-zero number as
    // on, integers are truncated toward zero.
    const struct
    {
        // The numbers are picked to expose a wrong conversion: 0.3 would read as 0 if a flag were
        // first cut to an integer, and 2.9 would read as 3 if integers were rounded.
        double written;
        double kept;
    } kSwitch{0.3, 1.0}, kInteger{2.9, 2.0}, kTempo{98.5, 98.5};

    for (const SBinding& binding : kBindings)
    {
        SCOPED_TRACE(binding.id);
        const std::string id = binding.id;
        const bool isInteger = id.ends_with(".top") || id.ends_with(".bottom") ||
                               id.ends_with(".channel") || id.ends_with(".cc");
        // The tempo is tested first, then the integer endings, and the rest are switches:
        // "dsp.transport.bpm" expects 98.5, "midi.input0.cc" expects 2 and "dsp.running" expects
        // 1.
        const auto& expected = id.ends_with(".bpm") ? kTempo : isInteger ? kInteger : kSwitch;
        // New controls for every row, so that a value left by an earlier row can neither hide a
        // change nor look like one.
        SControls controls;
        const std::unique_ptr<IParamObject> wrapper(binding.create(controls, WideInfo()));
        // Attached before the write, since an event raised earlier would not be counted.
        CEventCounter changed(wrapper->GetValueChangedEvent());

        wrapper->SetValue(expected.written);

        EXPECT_EQ(wrapper->GetValue(), expected.kept);
        // Exactly one: zero would mean that the row is bound to the wrong event, and two that a
        // single write was announced twice.
        EXPECT_EQ(changed.GetCount(), 1);
        // The other bindings of the same control did not move: each reaches its own value.
        for (const SBinding& other : kBindings)
        {
            if (&other == &binding)
                continue;
            // Untouched controls supply the expected value, so no starting value is repeated here.
            // After the top is set to 2, for instance, the bottom must still read 4, as it does on
            // fresh controls.
            SControls fresh;
            const std::unique_ptr<IParamObject> reference(other.create(fresh, WideInfo()));
            // Built over the controls already written, so it reads what the write above left
            // behind.
            const std::unique_ptr<IParamObject> sibling(other.create(controls, WideInfo()));
            EXPECT_EQ(sibling->GetValue(), reference->GetValue()) << other.id;
        }
    }
}

TEST(PluginControlWrappersTest, ValuesWithoutAnEventReachTheGuiThroughAPollingProxy)
{
    // Declared first and so destroyed last: the proxies below are given its address, and they also
    // borrow the wrappers, which in turn point to the fakes.
    CSteppedTimerProvider timers;
    CFakeTransport transport;
    CFakeCpuMeter meter;
    // The null after the getter and setter stands where the other bindings pass their event.
    const std::unique_ptr<IParamObject> position(
        CreateCaptureValueWrapper<CTransportPositionWrapper>(
            &transport, WideInfo(), &ITransportControl::GetPosition,
            &ITransportControl::SetPosition, nullptr, nullptr));
    // The meter offers only getters, so it is bound through the const wrapper, which takes no
    // setter.
    const std::unique_ptr<IConstParamObject> load(
        CreateConstCaptureValueWrapper<CCpuMeterValueWrapper>(
            &meter, WideInfo(), &ICpuMeter::GetCpuLoad, nullptr, nullptr));
    DataModel::Objects::CCaptureParamTimerProxy positionProxy(position.get(), &timers);
    positionProxy.SetPollEveryTick(true);
    DataModel::Objects::CConstCaptureParamTimerProxy loadProxy(load.get(), &timers);
    loadProxy.SetPollEveryTick(true);
    // The counters listen to the proxies, because the wrappers beneath them were given no event.
    CEventCounter positionChanged(positionProxy.GetValueChangedEvent());
    CEventCounter loadChanged(loadProxy.GetValueChangedEvent());

    // The host moves on without telling anyone.
    transport.positionSamples = INT64_C(6000000000);
    meter.load = 0.25;
    timers.Tick();
    // 6000000000 is above the 32-bit range but far below 2^53, so a double holds it exactly and
    // the comparison needs no tolerance; the same goes for 0.25.
    EXPECT_EQ(positionProxy.GetValue(), 6000000000.0);
    EXPECT_EQ(loadProxy.GetValue(), 0.25);
    EXPECT_EQ(positionChanged.GetCount(), 1);
    EXPECT_EQ(loadChanged.GetCount(), 1);

    // A GUI edit goes to the host's setter and shows at once.
    positionProxy.SetValue(44100.9);
    // The fraction is cut off on the way to the integer setter: 44100.9 becomes 44100, where
    // rounding would give 44101.
    EXPECT_EQ(transport.positionSamples, 44100);
    // Read before the next tick, so the proxy must already show the value the host kept and not
    // the 44100.9 that was written.
    EXPECT_EQ(positionProxy.GetValue(), 44100.0);
    timers.Tick();
    // One change for the host's move and one for the edit. The tick after the edit finds the same
    // 44100 and must not report it a second time.
    EXPECT_EQ(positionChanged.GetCount(), 2);
}

} // namespace Mirren::Audio::Plugin

// The test core of the processing road: the test core filter with a slope-limited parameter,
// a choice of I/O configurations, an internal state, a latency, and counters of what the
// internals asked of it. Its audio-side records are plain numbers, so that a block allocates
// nothing.
#pragma once

#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/System/Event.h"

#include "tests/Mirren/Audio/Plugin/TestCoreFilter.h"

namespace Mirren::Audio::Plugin::Testing
{

class CNoState : public virtual Serialization::ISerializable
{
public:
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }
};

// Calls as the order they came in: one letter each.
enum : char
{
    kCallInitialize = 'I',
    kCallUpdateInputs = 'U',
    kCallReset = 'R',
};

class CRoadCoreFilter : public CTestCoreFilter
{
public:
    CRoadCoreFilter() : CTestCoreFilter(nullptr, true, true)
    {
        using namespace DataModel::Objects;
        CParamInfo drive(kParamTypeReal, 0.0, 10.0, 0.0, "Drive");
        CMTSharedMetadata metadata;
        metadata.SetMaxSlope(10.0);
        drive.SetMetadata(&metadata);
        inputParams.Add(drive);
        // Main 2 x 2, and a list: mono, and 4 x 4 in two stereo buses.
        const DSP::CBusInfo buses[] = {DSP::CBusInfo("Front", 0, 2), DSP::CBusInfo("Rear", 0, 2)};
        DSP::CIOConfiguration list[] = {
            DSP::CIOConfiguration(1, 1, "Mono"),
            DSP::CIOConfiguration(4, 4, "Quad", nullptr, nullptr, 2, 2, buses, buses)};
        processInfo = DSP::CProcessInfo(2, list, -1);
    }

    [[nodiscard]] const DSP::IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }
    void Initialize(double rate, const DSP::CFilterInitConfig& config) override
    {
        if (initializeEntered != nullptr && initializeRelease != nullptr)
        {
            static_cast<void>(initializeEntered->Set());
            static_cast<void>(initializeRelease->Wait(-1));
        }
        CTestCoreFilter::Initialize(rate, config);
        ++initializeCount;
        initializedRate = rate;
        lastConfig = config;
        Record(kCallInitialize);
    }
    void UpdateInputs(const DSP::IConstFilterProperties& inputs) noexcept override
    {
        CTestCoreFilter::UpdateInputs(inputs);
        const auto& flags = inputs.GetDirty(DSP::kInputKindParams);
        for (int index = 0; index < flags.GetCount(); ++index)
            flaggedParams += flags.GetAt(index).IsDirty() ? 1 : 0;
        Record(kCallUpdateInputs);
    }
    void Reset() noexcept override
    {
        CTestCoreFilter::Reset();
        ++resetCount;
        Record(kCallReset);
    }
    bool ProcessSilence(const DSP::CProcessContext& context) noexcept override
    {
        ++silentBlocks;
        return CTestCoreFilter::ProcessSilence(context);
    }
    // Tests set the latency between blocks without telling anyone, as a hosted plug-in may.
    [[nodiscard]] bool HasLiveLatency() const noexcept override { return true; }
    [[nodiscard]] int32_t GetLiveLatency() const noexcept override { return latencySamples; }
    [[nodiscard]] Serialization::ISerializable* GetInternalState() override { return &state; }
    void UpdateInternalState() noexcept override { ++captures; }
    void ApplyInternalState() noexcept override { ++applies; }

    // Keeps the order of the first calls.
    void Record(char call) noexcept
    {
        if (callsCount < static_cast<int>(sizeof(calls)) - 1)
            calls[callsCount++] = call;
    }
    void ClearCalls() noexcept
    {
        callsCount = 0;
        for (char& call : calls)
            call = '\0';
    }

    int initializeCount = 0;
    double initializedRate = 0.0;
    DSP::CFilterInitConfig lastConfig;
    int resetCount = 0;
    int flaggedParams = 0;
    int captures = 0;
    int applies = 0;
    // Blocks handed over as silence.
    int silentBlocks = 0;
    int32_t latencySamples = 0;
    // The block's MIDI input, as the core saw it, and an event to loop back in the next block.
    int midiInputCount = 0;
    double firstMidiTime = -1.0;
    double loopBackTime = -1.0;
    char calls[16] = {};
    int callsCount = 0;
    // When both are set, Initialize sets the first and waits for the second: a set-up that
    // holds the internals for as long as a test needs. Borrowed.
    System::CEvent* initializeEntered = nullptr;
    System::CEvent* initializeRelease = nullptr;

protected:
    // The values in force at the block's start, then those at its end, as ramping cores do.
    void ProcessAudio(const DSP::IConstAudioStreams&, DSP::IAudioStreams&, int32_t,
                      const DSP::IConstFilterPropertiesVariations* changes) noexcept override
    {
        if (changes == nullptr)
            return;
        UpdateInputs(changes->GetCurrent());
        UpdateInputs(changes->GetNext());
    }
    void ProcessBlock(const DSP::CProcessContext& context) noexcept override
    {
        midiInputCount = context.midiInput == nullptr ? 0 : context.midiInput->GetCount();
        firstMidiTime = midiInputCount > 0 ? context.midiInput->GetAt(0).GetTime() : -1.0;
        if (loopBackTime >= 0.0 && context.midiLoopback != nullptr)
        {
            MIDI::CMIDIEvent event;
            event.SetMessage(3, 0x90, 60, 100);
            event.SetTime(loopBackTime);
            static_cast<void>(context.midiLoopback->ReceiveEvent(event));
            loopBackTime = -1.0;
        }
    }

private:
    DSP::CProcessInfo processInfo;
    CNoState state;
};

} // namespace Mirren::Audio::Plugin::Testing

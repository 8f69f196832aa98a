// The processing road of the plug-in internals, block by block as an adapter runs it: set-up,
// input changes without and with ramps within the slope limits, MIDI loop-back, reset, the
// internal state, idle housekeeping on a test-driven clock, and no allocation per block.
#include "Mirren/Audio/Plugin/SharedAudioPluginInternals.h"

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/OutputDataSync.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/MIDIControlTables.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/System/Event.h"

#include "tests/Mirren/Audio/Plugin/LockHolder.h"
#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/RoadCoreFilter.h"
#include "tests/Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace Mirren::Audio::Plugin
{
namespace
{

using Testing::CCountingCommand;
using Testing::CLockHolder;
using Testing::CPluginTestHome;
using Testing::CRoadCoreFilter;

constexpr double kRate = 48000.0;
constexpr int kMaxBlock = 512;
// The plug-in's numbering: 0 "Bypass", then the core's "Gain", "Mute", "Drive".
constexpr int kAudioPluginInternalsProcessingGain = 1;
constexpr int kDrive = 3;

// The plug-in's input parameters as the adapter would hand them over: atomics, so that the
// audio thread reads them without a lock.
class CParamValues : public virtual Containers::IConstValueVector<double>
{
public:
    [[nodiscard]] int GetCount() const override { return static_cast<int>(values.size()); }
    [[nodiscard]] double GetAt(int index) const override
    {
        return values[static_cast<std::size_t>(index)].load();
    }
    void Set(int index, double value) { values[static_cast<std::size_t>(index)].store(value); }

private:
    std::array<std::atomic<double>, 4> values{0.0, 1.0, 0.0, 0.0};
};

// What one block handed the core about its inputs.
struct SBlockInputs
{
    bool changed = false;
    // The changes carried a state's mark.
    bool isState = false;
    int rampedKinds = 0;
    double increment = 0.0;
    double end = 0.0;
};

class AudioPluginInternalsProcessingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        CAudioPluginInternalsParams params;
        core = new CRoadCoreFilter();
        params.core = core;
        params.packageInfo = &package;
        params.options.audioIOConfigurationEnabled = true;
        internals =
            std::make_unique<CSharedAudioPluginInternals>(params, "VST3", kSharedConfigNoCreate);
        // The tests are the clock of the idle tick.
        internals->StopIdleTimer();
        internals->ConnectInputParams(&params_);
        for (DSP::CDynamicAudioStreams* streams : {&inputs, &outputs})
        {
            streams->SetCount(2, false);
            for (int channel = 0; channel < 2; ++channel)
            {
                DSP::CDynamicAudioStream& stream = streams->GetVector()[channel];
                stream.SetSamplesCount(kMaxBlock, false);
                for (int index = 0; index < kMaxBlock; ++index)
                    stream.GetData()[index] = 0.25f;
                stream.SetSilent(false);
            }
        }
        events.SetGrowthAllowed(false);
    }

    void TearDown() override
    {
        if (internals != nullptr)
            internals->ConnectInputParams(nullptr);
    }

    void Setup(int32_t maxBlockSize = kMaxBlock, bool isFirst = true)
    {
        DSP::CFilterInitConfig setup;
        setup.applyDefaults = isFirst;
        setup.maxBlockSize = maxBlockSize;
        internals->InitializeProcessing(kRate, setup);
    }

    // One block of n samples in the adapters' order; what it handed the core about parameter
    // (plug-in numbering) index.
    SBlockInputs RunBlock(int n, int index = kAudioPluginInternalsProcessingGain)
    {
        SBlockInputs result;
        const bool isBegun = internals->BeginProcessBlock();
        EXPECT_TRUE(isBegun);
        events.Clear();
        static_cast<void>(internals->TakeQueuedMIDIEvents(events, n));
        events.Seek(-1.0);
        internals->GetBypassManager().SetBypass(params_.GetAt(0) > 0.5);
        const DSP::IConstFilterPropertiesVariations* changes = internals->PrepareInputs(n);
        if (changes != nullptr)
        {
            result.changed = true;
            result.isState = changes->IsStateChange();
            for (int kind = 0; kind < DSP::kInputKindsCount; ++kind)
                result.rampedKinds += changes->GetVariations(kind).GetCount() > 0 ? 1 : 0;
            const auto& ramps = changes->GetVariations(DSP::kInputKindParams);
            result.increment = ramps.GetCount() > 0 ? ramps.GetAt(0).GetAt(index - 1) : 0.0;
        }
        for (DSP::CDynamicAudioStreams* streams : {&inputs, &outputs})
        {
            for (int channel = 0; channel < streams->GetCount(); ++channel)
                streams->GetVector()[channel].SetSamplesCount(n, false);
        }
        DSP::CProcessContext context;
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = n;
        context.inputChanges = changes;
        context.midiInput = &events.GetEvents();
        context.midiLoopback = &internals->GetMIDILoopBack();
        internals->ProcessCore(context, false);
        internals->AdvanceOutputSync(n);
        if (changes != nullptr)
            internals->GetPropertiesVariations().Commit(true);
        result.end =
            internals->GetPropertiesVariations().GetCurrent().GetParamsValues().GetAt(index - 1);
        internals->SyncDSPState();
        events.Clear();
        static_cast<void>(internals->DispatchOutputUpdateIfDue());
        internals->EndProcessBlock(n);
        return result;
    }

    std::string OutputStatus()
    {
        const char* copy = internals->GetOutputStrings().GetFactory(0).CreateValue();
        std::string text = copy == nullptr ? "" : copy;
        delete[] copy;
        return text;
    }

    CPluginTestHome home;
    const CPackageInfo package{"Halvern Audio", "Internals Tests", "Road"};
    CRoadCoreFilter* core = nullptr;
    CParamValues params_;
    std::unique_ptr<CSharedAudioPluginInternals> internals;
    DSP::CDynamicAudioStreams inputs;
    DSP::CDynamicAudioStreams outputs;
    MIDI::CBufferMIDITarget events{64};
};

// The core is handed a block as silence when every input stream is silent: flagged so, or no
// sample above 1e-10 in magnitude. A context without input streams is silent only for the caller
// that asks for it (the built-in plug-in).
TEST_F(AudioPluginInternalsProcessingTest, SilentInputsChooseTheSilentVariant)
{
    struct SCase
    {
        const char* name;
        float sample;
        bool isFlagged;
        bool hasInputs;
        bool isSilentWithoutInputs;
        bool isSilent;
    };
    const SCase cases[] = {
        {"audible samples", 0.25f, false, true, false, false},
        {"samples below the threshold", 5e-11f, false, true, false, true},
        {"negative sample above the threshold", -2e-10f, false, true, false, false},
        {"flagged silent", 0.25f, true, true, false, true},
        {"no inputs, VST3", 0.0f, false, false, false, false},
        {"no inputs, built-in", 0.0f, false, false, true, true},
    };
    Setup();
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        for (int channel = 0; channel < 2; ++channel)
        {
            DSP::CDynamicAudioStream& stream = inputs.GetVector()[channel];
            for (int index = 0; index < kMaxBlock; ++index)
                stream.GetData()[index] = 0.0f;
            stream.GetData()[kMaxBlock / 2] = test.sample;
            stream.SetSilent(test.isFlagged);
        }
        DSP::CProcessContext context;
        context.inputs = test.hasInputs ? &inputs : nullptr;
        context.outputs = &outputs;
        context.samplesCount = kMaxBlock;
        ASSERT_TRUE(internals->BeginProcessBlock());
        const int before = core->silenceCount;
        internals->ProcessCore(context, test.isSilentWithoutInputs);
        EXPECT_EQ(core->silenceCount - before, test.isSilent ? 1 : 0);
        internals->EndProcessBlock(kMaxBlock);
    }
}

TEST_F(AudioPluginInternalsProcessingTest, SetupAppliesRateBlockSizeAndConfiguration)
{
    EXPECT_FALSE(internals->IsInitialized());
    core->latencySamples = 32;
    Setup();
    EXPECT_TRUE(internals->IsInitialized());
    EXPECT_EQ(core->initializeCount, 1);
    EXPECT_EQ(core->initializedRate, kRate);
    // The first set-up flag never reaches the core.
    EXPECT_FALSE(core->lastConfig.applyDefaults);
    EXPECT_EQ(core->lastConfig.maxBlockSize, kMaxBlock);
    EXPECT_FALSE(internals->GetLastSetup().applyDefaults);
    EXPECT_EQ(internals->GetSampleRate(), kRate);
    EXPECT_EQ(internals->GetMaxBlockSize(), kMaxBlock);
    EXPECT_EQ(internals->GetConnectedInputsCount(), 4);
    EXPECT_EQ(internals->GetConnectedOutputsCount(), 4);
    EXPECT_EQ(internals->GetLatency(), 32);
    EXPECT_EQ(internals->GetMIDIControlTables().GetHoldLength(), kMaxBlock + 24000);
    EXPECT_EQ(internals->GetOutputDataSync().GetSampleRate(), kRate);
    // Initialised, handed every input flagged, then reset.
    EXPECT_STREQ(core->calls, "IUR");
    EXPECT_EQ(core->flaggedParams, 3);
}

TEST_F(AudioPluginInternalsProcessingTest, NegativeBlockSizePublishesZero)
{
    Setup(-5);
    EXPECT_EQ(internals->GetMaxBlockSize(), 0);
    EXPECT_EQ(internals->GetMIDIControlTables().GetHoldLength(), 24000);
}

TEST_F(AudioPluginInternalsProcessingTest, ConfigurationChoiceSetsUpAgainOnlyAfterTheFirstSetup)
{
    CCountingCommand reinitialized;
    internals->GetReinitializedEvent().AddListener(reinitialized);
    internals->GetAudioIOConfiguration().SetValue(0);
    EXPECT_EQ(core->initializeCount, 0);
    EXPECT_EQ(reinitialized.Take(), 0);

    Setup(256);
    // The choice made before applies at the first set-up: mono.
    EXPECT_EQ(core->lastConfig.selectedConfiguration, 0);
    EXPECT_EQ(internals->GetConnectedInputsCount(), 1);
    internals->GetAudioIOConfiguration().SetValue(1);
    EXPECT_EQ(core->initializeCount, 2);
    EXPECT_EQ(reinitialized.Take(), 1);
    EXPECT_EQ(core->initializedRate, kRate);
    EXPECT_EQ(core->lastConfig.maxBlockSize, 256);
    EXPECT_EQ(core->lastConfig.selectedConfiguration, 1);
    EXPECT_EQ(internals->GetConnectedInputsCount(), 4);
    EXPECT_EQ(internals->GetInputBussesCount(), 2);
    EXPECT_EQ(internals->GetOutputBussesCount(), 2);
    // Outside the core's list: the record's own index.
    internals->GetAudioIOConfiguration().SetValue(7);
    EXPECT_EQ(core->lastConfig.selectedConfiguration, -1);
    internals->GetReinitializedEvent().RemoveListener(reinitialized);
}

// The adapters resize their stream lists when notified: a block that started meanwhile would
// read lists being resized, so none may start until the notification is over.
TEST_F(AudioPluginInternalsProcessingTest, NoBlockStartsWhileTheReinitializedListenersRun)
{
    Setup();
    class CBlockAttempt final : public Core::ICommand
    {
    public:
        explicit CBlockAttempt(CAudioPluginInternalsBase& internals)
            : internals(internals)
        {
        }
        void Execute() override
        {
            // Another thread, as the host's audio thread: the lock is recursive on this one.
            std::thread audio(
                [this]
                {
                    hasStarted = internals.BeginProcessBlock();
                    if (hasStarted)
                        internals.EndProcessBlock(0);
                });
            audio.join();
            ++notifications;
        }
        CAudioPluginInternalsBase& internals;
        bool hasStarted = true;
        int notifications = 0;
    };
    CBlockAttempt attempt(*internals);
    internals->GetReinitializedEvent().AddListener(attempt);
    internals->GetAudioIOConfiguration().SetValue(0);
    internals->GetReinitializedEvent().RemoveListener(attempt);
    EXPECT_EQ(attempt.notifications, 1);
    EXPECT_FALSE(attempt.hasStarted);
}

TEST_F(AudioPluginInternalsProcessingTest, ConfigurationChangeDuringABlockWaitsForTheIdleTick)
{
    Setup();
    CLockHolder block([this] { EXPECT_TRUE(internals->BeginProcessBlock()); },
                      [this] { internals->EndProcessBlock(0); });
    internals->GetAudioIOConfiguration().SetValue(0);
    // The changing thread did not wait for the block.
    EXPECT_EQ(core->initializeCount, 1);
    block.Release();
    internals->OnIdleTimer();
    EXPECT_EQ(core->initializeCount, 2);
    EXPECT_EQ(core->lastConfig.selectedConfiguration, 0);
}

TEST_F(AudioPluginInternalsProcessingTest, FirstBlockAfterSetupTakesChangesWithoutRamp)
{
    Setup();
    params_.Set(kAudioPluginInternalsProcessingGain, 0.0);
    const SBlockInputs first = RunBlock(64);
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(first.rampedKinds, 0);
    EXPECT_EQ(first.end, 0.0);
    EXPECT_EQ(core->gain, 0.0);
    // Nothing new: no changes.
    EXPECT_FALSE(RunBlock(64).changed);
    params_.Set(kAudioPluginInternalsProcessingGain, 1.0);
    const SBlockInputs second = RunBlock(64);
    ASSERT_TRUE(second.changed);
    EXPECT_DOUBLE_EQ(second.increment, 1.0 / 64);
    EXPECT_EQ(second.end, 1.0);
}

TEST_F(AudioPluginInternalsProcessingTest, EmptyBlocksKeepTheFirstRampBack)
{
    Setup();
    params_.Set(kAudioPluginInternalsProcessingGain, 0.5);
    EXPECT_EQ(RunBlock(0).rampedKinds, 0);
    params_.Set(kAudioPluginInternalsProcessingGain, 0.25);
    // Still the first block of samples: no ramp.
    const SBlockInputs unramped = RunBlock(64);
    EXPECT_EQ(unramped.rampedKinds, 0);
    EXPECT_EQ(unramped.end, 0.25);
    params_.Set(kAudioPluginInternalsProcessingGain, 0.75);
    EXPECT_DOUBLE_EQ(RunBlock(64).increment, 0.5 / 64);
}

TEST_F(AudioPluginInternalsProcessingTest, SlopeLimitedParameterTakesTenBlocksOfTenthSecond)
{
    Setup();
    static_cast<void>(RunBlock(480, kDrive));
    params_.Set(kDrive, 1.0);
    for (int block = 1; block <= 10; ++block)
    {
        const SBlockInputs inputs = RunBlock(480, kDrive);
        EXPECT_NEAR(inputs.increment, 10.0 / kRate, 1e-12) << block;
        EXPECT_NEAR(inputs.end, 0.1 * block, 1e-9) << block;
    }
    // What the sums of increments left short arrives exactly with the next block.
    EXPECT_EQ(RunBlock(480, kDrive).end, 1.0);
    EXPECT_FALSE(RunBlock(480, kDrive).changed);
    params_.Set(kDrive, 0.0);
    for (int block = 1; block <= 10; ++block)
        EXPECT_NEAR(RunBlock(480, kDrive).end, 1.0 - 0.1 * block, 1e-9) << block;
}

// Hosts hand parameter changes over in blocks of 0 samples: such blocks move no parameter, and
// the next block with samples ramps to the change, within the slope limit or across the whole
// block. A state's change held so keeps its mark for the block that brings it.
TEST_F(AudioPluginInternalsProcessingTest, EmptyBlocksMoveNoParameter)
{
    Setup();
    static_cast<void>(RunBlock(480));
    struct SCase
    {
        const char* name;
        int index;
        double from;
        double to;
        bool isState;
        double increment;
    };
    for (const SCase& test :
         {SCase{"limited", kDrive, 0.0, 1.0, false, 10.0 / kRate},
          SCase{"unlimited", kAudioPluginInternalsProcessingGain, 1.0, 0.0, false, -1.0 / 480},
          SCase{"a state's", kAudioPluginInternalsProcessingGain, 0.0, 0.5, true, 0.5 / 480}})
    {
        if (test.isState)
        {
            Serialization::CMemDataObject state;
            ASSERT_TRUE(internals->Serialize(state));
            ASSERT_TRUE(internals->DeSerialize(state));
        }
        params_.Set(test.index, test.to);
        for (int empty = 1; empty <= 2; ++empty)
        {
            const SBlockInputs held = RunBlock(0, test.index);
            EXPECT_EQ(held.increment, 0.0) << test.name << " " << empty;
            EXPECT_EQ(held.end, test.from) << test.name << " " << empty;
            EXPECT_EQ(held.isState, test.isState) << test.name << " " << empty;
        }
        const SBlockInputs ramped = RunBlock(480, test.index);
        EXPECT_TRUE(ramped.changed) << test.name;
        EXPECT_NEAR(ramped.increment, test.increment, 1e-12) << test.name;
        EXPECT_NEAR(ramped.end, test.from + 480 * test.increment, 1e-9) << test.name;
        EXPECT_EQ(ramped.isState, test.isState) << test.name;
    }
}

// The first block that takes changes after the state reader ran carries the state's mark, and
// so does each later block in which a slope-limited ramp it started still runs; the block after
// the ramp, and a change of the user's, carry none. A state that changed nothing leaves no mark
// for the changes after it. (The drive set after the reader stands for a value it brought.)
TEST_F(AudioPluginInternalsProcessingTest, AStateMarksItsFirstBlockAndTheBlocksOfItsRamps)
{
    Setup();
    static_cast<void>(RunBlock(480, kDrive));
    Serialization::CMemDataObject state;
    ASSERT_TRUE(internals->Serialize(state));
    params_.Set(kAudioPluginInternalsProcessingGain, 0.5);
    EXPECT_FALSE(RunBlock(480).isState) << "a change of the user's";

    ASSERT_TRUE(internals->DeSerialize(state));
    EXPECT_FALSE(RunBlock(480).changed);
    params_.Set(kAudioPluginInternalsProcessingGain, 0.25);
    EXPECT_FALSE(RunBlock(480).isState) << "a change after a state that changed nothing";

    ASSERT_TRUE(internals->DeSerialize(state));
    // 10 per second: 0.25 takes two blocks of 0.1 and a third of 0.05.
    params_.Set(kDrive, 0.25);
    for (int block = 1; block <= 3; ++block)
    {
        const SBlockInputs inputs = RunBlock(480, kDrive);
        EXPECT_TRUE(inputs.isState) << block;
        EXPECT_NEAR(inputs.end, std::min(0.1 * block, 0.25), 1e-9) << block;
    }
    EXPECT_FALSE(RunBlock(480, kDrive).changed);
    params_.Set(kAudioPluginInternalsProcessingGain, 1.0);
    EXPECT_FALSE(RunBlock(480).isState) << "a change of the user's after the state";
}

TEST_F(AudioPluginInternalsProcessingTest, BusyInputsLockDefersChangesToALaterBlock)
{
    Setup();
    static_cast<void>(RunBlock(64));
    {
        CLockHolder writer([this] { internals->GetInputsLock().Lock(); },
                           [this] { internals->GetInputsLock().Unlock(); });
        params_.Set(kAudioPluginInternalsProcessingGain, 0.3);
        EXPECT_FALSE(RunBlock(64).changed);
        EXPECT_EQ(core->gain, 1.0);
    }
    const SBlockInputs later = RunBlock(64);
    EXPECT_TRUE(later.changed);
    EXPECT_EQ(later.end, 0.3);
}

TEST_F(AudioPluginInternalsProcessingTest, LoopedBackEventsReachTheFollowingBlocks)
{
    Setup();
    MIDI::CMIDIEvent late;
    late.SetMessage(3, 0x90, 64, 90);
    late.SetTime(100.0);
    ASSERT_TRUE(internals->GetMIDILoopBack().ReceiveEvent(late));
    static_cast<void>(RunBlock(64));
    EXPECT_EQ(core->midiInputCount, 0);
    static_cast<void>(RunBlock(64));
    ASSERT_EQ(core->midiInputCount, 1);
    EXPECT_EQ(core->firstMidiTime, 36.0);
    static_cast<void>(RunBlock(64));
    EXPECT_EQ(core->midiInputCount, 0);
    // The core's own event, sent while processing, comes back in the next block.
    core->loopBackTime = 10.0;
    static_cast<void>(RunBlock(64));
    EXPECT_EQ(core->midiInputCount, 0);
    static_cast<void>(RunBlock(64));
    EXPECT_EQ(core->midiInputCount, 1);
    EXPECT_EQ(core->firstMidiTime, 10.0);
}

TEST_F(AudioPluginInternalsProcessingTest, ResetClearsTheCoreAndCapturesItsState)
{
    Setup();
    const int captures = core->captures;
    core->ClearCalls();
    internals->ResetProcessing();
    EXPECT_EQ(core->resetCount, 2);
    EXPECT_EQ(core->captures, captures + 1);
    EXPECT_STREQ(core->calls, "R");
    EXPECT_EQ(core->initializeCount, 1);
}

// A set-up on another thread holds the processing lock while the core initialises: a block
// that arrives meanwhile does not wait for it; it is refused and counted.
TEST_F(AudioPluginInternalsProcessingTest, BlockDuringSetupIsSkippedInsteadOfWaiting)
{
    constexpr int kWaitMs = 10000;
    Setup();
    System::CEvent entered(false);
    System::CEvent release(false);
    core->initializeEntered = &entered;
    core->initializeRelease = &release;
    std::thread setup([this] { Setup(kMaxBlock, false); });
    ASSERT_TRUE(entered.Wait(kWaitMs));
    EXPECT_FALSE(internals->BeginProcessBlock());
    EXPECT_FALSE(internals->BeginProcessBlock());
    EXPECT_EQ(internals->GetSkippedBlocksCount(), 2);
    static_cast<void>(release.Set());
    setup.join();
    EXPECT_EQ(core->initializeCount, 2);
    static_cast<void>(RunBlock(64));
    EXPECT_EQ(internals->GetSkippedBlocksCount(), 2);
}

// A reset asked for from a thread that must not wait (a host's audio thread) runs at once when
// nothing holds the locks, else at the start of the first block that finds them free.
TEST_F(AudioPluginInternalsProcessingTest, RequestedResetNeverWaitsAndIsLeftToTheNextBlock)
{
    Setup();
    const int resets = core->resetCount;
    internals->RequestReset();
    EXPECT_EQ(core->resetCount, resets + 1);
    {
        CLockHolder block([this] { EXPECT_TRUE(internals->BeginProcessBlock()); },
                          [this] { internals->EndProcessBlock(0); });
        internals->RequestReset();
        EXPECT_EQ(core->resetCount, resets + 1);
    }
    {
        // A reader of the outputs holds its lock: the blocks run, the reset still waits.
        CLockHolder reader(internals->GetOutputsLock());
        static_cast<void>(RunBlock(64));
        EXPECT_EQ(core->resetCount, resets + 1);
    }
    static_cast<void>(RunBlock(64));
    EXPECT_EQ(core->resetCount, resets + 2);
    static_cast<void>(RunBlock(64));
    EXPECT_EQ(core->resetCount, resets + 2);
}

// A block goes to the core as silence only when it has input channels and no input sample
// exceeds 1e-10 in magnitude; a block without input channels is always processed.
TEST_F(AudioPluginInternalsProcessingTest, OnlyBlocksOfSilentInputChannelsGoAsSilence)
{
    const struct
    {
        const char* name;
        int channels;
        float left;
        float right;
        bool isSilence;
    } kCases[] = {
        {"both at the threshold", 2, 1e-10f, -1e-10f, true},
        {"both zero", 2, 0.0f, -0.0f, true},
        {"left above it", 2, 1e-9f, 0.0f, false},
        {"right above it", 2, 0.0f, -1e-9f, false},
        {"no input channels", 0, 0.0f, 0.0f, false},
    };
    Setup();
    constexpr int kBlock = 64;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        inputs.SetCount(c.channels, false);
        for (int channel = 0; channel < c.channels; ++channel)
        {
            DSP::CDynamicAudioStream& stream = inputs.GetVector()[channel];
            for (int index = 0; index < kMaxBlock; ++index)
                stream.GetData()[index] = 0.0f;
            // One sample in the middle of the block carries the level.
            stream.GetData()[kBlock / 2] = channel == 0 ? c.left : c.right;
            stream.SetSilent(false);
        }
        const int processed = core->processCount;
        const int silent = core->silenceCount;
        static_cast<void>(RunBlock(kBlock));
        EXPECT_EQ(core->silenceCount - silent, c.isSilence ? 1 : 0);
        EXPECT_EQ(core->processCount - processed, c.isSilence ? 0 : 1);
    }
}

TEST_F(AudioPluginInternalsProcessingTest, RestoredStateIsAppliedBeforeItIsCapturedAgain)
{
    Setup();
    static_cast<void>(RunBlock(64));
    const int captures = core->captures;
    EXPECT_GT(captures, 0);
    internals->SetInternalStateRestorePending();
    internals->SyncDSPState();
    EXPECT_EQ(core->captures, captures);
    static_cast<void>(RunBlock(64));
    EXPECT_EQ(core->applies, 1);
    EXPECT_EQ(core->captures, captures + 1);
}

TEST_F(AudioPluginInternalsProcessingTest, IdleTicksStandInForBlocksAfterOneAndAHalfSeconds)
{
    CCountingCommand notifier;
    internals->SetIdleNotifier(&notifier);
    Setup();
    static_cast<void>(RunBlock(64));
    params_.Set(kAudioPluginInternalsProcessingGain, 0.4);
    core->SimulateBlock(0.7, "idle");
    // The first tick sees the block; thirty more make 1.5 s without one.
    for (int tick = 0; tick < 30; ++tick)
        internals->OnIdleTimer();
    EXPECT_TRUE(internals->IsProcessingActive());
    EXPECT_EQ(core->gain, 1.0);
    EXPECT_EQ(notifier.Take(), 0);
    internals->OnIdleTimer();
    EXPECT_FALSE(internals->IsProcessingActive());
    EXPECT_EQ(core->gain, 0.4);
    EXPECT_EQ(notifier.Take(), 1);
    EXPECT_EQ(OutputStatus(), "idle");
    // Every tick counts 0.05 s, which passes the 50 Hz refresh period each time.
    internals->OnIdleTimer();
    internals->OnIdleTimer();
    EXPECT_EQ(notifier.Take(), 2);
    params_.Set(kAudioPluginInternalsProcessingGain, 0.6);
    internals->OnIdleTimer();
    EXPECT_EQ(core->gain, 0.6);
    EXPECT_EQ(notifier.Take(), 1);
    // A block brings processing back: the ticks stand aside again.
    static_cast<void>(RunBlock(64));
    EXPECT_TRUE(internals->IsProcessingActive());
    internals->OnIdleTimer();
    internals->OnIdleTimer();
    EXPECT_EQ(notifier.Take(), 0);
    internals->SetIdleNotifier(nullptr);
}

TEST_F(AudioPluginInternalsProcessingTest, IdleTickLeavesInputsHeldByAWriterForTheNextTick)
{
    CCountingCommand notifier;
    internals->SetIdleNotifier(&notifier);
    Setup();
    for (int tick = 0; tick < 31; ++tick)
        internals->OnIdleTimer();
    ASSERT_FALSE(internals->IsProcessingActive());
    ASSERT_EQ(notifier.Take(), 1);
    params_.Set(kAudioPluginInternalsProcessingGain, 0.2);
    {
        CLockHolder writer([this] { internals->GetInputsLock().Lock(); },
                           [this] { internals->GetInputsLock().Unlock(); });
        internals->OnIdleTimer();
        // The outputs still flow; the inputs wait.
        EXPECT_EQ(notifier.Take(), 1);
        EXPECT_EQ(core->gain, 1.0);
    }
    internals->OnIdleTimer();
    EXPECT_EQ(core->gain, 0.2);
    internals->SetIdleNotifier(nullptr);
}

TEST_F(AudioPluginInternalsProcessingTest, IdleTicksNeverInterruptALongBlock)
{
    CCountingCommand notifier;
    internals->SetIdleNotifier(&notifier);
    Setup();
    {
        CLockHolder block([this] { EXPECT_TRUE(internals->BeginProcessBlock()); },
                          [this] { internals->EndProcessBlock(0); });
        for (int tick = 0; tick < 60; ++tick)
            internals->OnIdleTimer();
        EXPECT_TRUE(internals->IsProcessingActive());
        EXPECT_EQ(notifier.Take(), 0);
    }
    internals->SetIdleNotifier(nullptr);
}

TEST_F(AudioPluginInternalsProcessingTest, NoTicksWithoutNotifierOrBeforeSetup)
{
    CCountingCommand notifier;
    internals->SetIdleNotifier(&notifier);
    for (int tick = 0; tick < 40; ++tick)
        internals->OnIdleTimer();
    EXPECT_EQ(notifier.Take(), 0);
    internals->SetIdleNotifier(nullptr);
    Setup();
    for (int tick = 0; tick < 40; ++tick)
        internals->OnIdleTimer();
    EXPECT_TRUE(internals->IsProcessingActive());
}

TEST_F(AudioPluginInternalsProcessingTest, BlocksAllocateNothing)
{
    Setup();
    static_cast<void>(RunBlock(kMaxBlock));
    int allocations = 0;
    {
        Mirren::Testing::CAllocationCounter counter;
        for (int block = 0; block < 20; ++block)
        {
            params_.Set(kAudioPluginInternalsProcessingGain, 0.05 * block);
            params_.Set(kDrive, 5.0);
            params_.Set(0, block >= 10 ? 1.0 : 0.0);
            core->loopBackTime = 3.0;
            static_cast<void>(RunBlock(block % 2 == 0 ? kMaxBlock : 100));
        }
        allocations = counter.Stop();
    }
    EXPECT_EQ(allocations, 0);
}

} // namespace
} // namespace Mirren::Audio::Plugin

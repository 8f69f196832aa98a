// The internals' values across threads: a text written on another thread reaches the core at the
// next collection; the core's outputs reach their copies on a reader thread; and the audio side
// never waits for a lock held elsewhere, it skips the step and the change waits for the next.
#include "Mirren/Audio/Plugin/SharedAudioPluginInternals.h"

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Core/Command.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/DataModel/StringInfo.h"

#include "tests/Mirren/Audio/Plugin/LockHolder.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/Plugin/TestCoreFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace Mirren::Audio::Plugin
{
namespace
{

using Testing::CPluginTestHome;
using Testing::CLockHolder;
using Testing::CTestCoreFilter;

class AudioPluginInternalsValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        CAudioPluginInternalsParams params;
        core = new CTestCoreFilter();
        params.core = core;
        params.packageInfo = &package;
        internals =
            std::make_unique<CSharedAudioPluginInternals>(params, "VST3", kSharedConfigNoCreate);
    }

    // The audio side of one block as far as the inputs go: collect, hand over, commit.
    bool RunInputBlock()
    {
        const bool collected = internals->TryCollectInputChanges();
        DSP::CFilterPropertiesVariations& inputs = internals->GetPropertiesVariations();
        core->UpdateInputs(inputs.GetNext());
        inputs.Commit(true);
        return collected;
    }

    std::string OutputStatus()
    {
        const char* copy = internals->GetOutputStrings().GetFactory(0).CreateValue();
        std::string text = copy == nullptr ? "" : copy;
        delete[] copy;
        return text;
    }

    CPluginTestHome home;
    const CPackageInfo package{"Halvern Audio", "Internals Tests", "Values"};
    CTestCoreFilter* core = nullptr;
    std::unique_ptr<CSharedAudioPluginInternals> internals;
};

TEST_F(AudioPluginInternalsValuesTest, TextWrittenOnAnotherThreadReachesTheCore)
{
    // Set-up hands the core every input once; from then on only changes reach it.
    internals->InitializeProcessing(48000.0, DSP::CFilterInitConfig{});
    const int updates = core->labelUpdates;
    std::thread writer([this] { internals->GetInputStrings().GetAt(0).SetValue("verse"); });
    writer.join();
    EXPECT_TRUE(RunInputBlock());
    EXPECT_STREQ(core->label.data(), "verse");
    EXPECT_EQ(core->labelUpdates, updates + 1);
    // Nothing new: the core is not handed the text again.
    EXPECT_TRUE(RunInputBlock());
    EXPECT_EQ(core->labelUpdates, updates + 1);
}

// A block hands the core its inputs only when its collection finds one flagged; after blocks
// without changes it no longer looks at every flag, yet a change collected by another path
// without a commit, or made after those blocks, still reaches the next block.
TEST_F(AudioPluginInternalsValuesTest, BlocksWithoutChangesStillHandOverEveryLaterChange)
{
    internals->InitializeProcessing(48000.0, DSP::CFilterInitConfig{});
    // The audio side of one block as the plug-in runs it: the changes only when there are any.
    const auto runBlock = [this]
    {
        const DSP::IConstFilterPropertiesVariations* changes = internals->PrepareInputs(64);
        if (changes == nullptr)
            return false;
        core->UpdateInputs(changes->GetNext());
        internals->GetPropertiesVariations().Commit(true);
        return true;
    };
    static_cast<void>(runBlock());
    EXPECT_FALSE(runBlock());
    EXPECT_FALSE(runBlock());
    internals->GetInputStrings().GetAt(0).SetValue("verse");
    EXPECT_TRUE(runBlock());
    EXPECT_STREQ(core->label.data(), "verse");
    EXPECT_FALSE(runBlock());
    EXPECT_FALSE(runBlock());
    // Collected, not committed: the flag waits in the next set for the block.
    internals->GetInputStrings().GetAt(0).SetValue("chorus");
    ASSERT_TRUE(internals->TryCollectInputChanges());
    EXPECT_TRUE(runBlock());
    EXPECT_STREQ(core->label.data(), "chorus");
    EXPECT_FALSE(runBlock());
}

TEST_F(AudioPluginInternalsValuesTest, InputChangeNotifiesTheStateChangedEvent)
{
    struct SCounter
    {
        int count = 0;
        void Increment() { ++count; }
    } counter;
    Core::TCommand<SCounter> listener(&counter, &SCounter::Increment);
    internals->GetStateChangedEvent().AddListener(listener);
    internals->GetInputStrings().GetAt(0).SetValue("chorus");
    internals->GetInputStrings().GetAt(0).SetValue("chorus");
    internals->GetStateChangedEvent().RemoveListener(listener);
    EXPECT_EQ(counter.count, 1);
}

TEST_F(AudioPluginInternalsValuesTest, BusyInputsLockSkipsTheCollectionAndKeepsTheChange)
{
    internals->GetInputStrings().GetAt(0).SetValue("bridge");
    CLockHolder holder(internals->GetInputsLock());
    EXPECT_FALSE(RunInputBlock());
    EXPECT_EQ(core->labelUpdates, 0);
    holder.Release();
    EXPECT_TRUE(RunInputBlock());
    EXPECT_STREQ(core->label.data(), "bridge");
}

TEST_F(AudioPluginInternalsValuesTest, OutputsReachTheirCopiesOnAReaderThread)
{
    core->SimulateBlock(0.5, "running");
    ASSERT_TRUE(internals->DispatchOutputUpdate());
    bool updated = false;
    std::thread reader([&] { updated = internals->UpdateOutputs(false); });
    reader.join();
    EXPECT_TRUE(updated);
    EXPECT_EQ(OutputStatus(), "running");
    EXPECT_EQ(internals->GetPrivateOutputParam(0).GetValue(), 1.0);
    // The core brought its output objects up to date before they were copied (read under the
    // lock, since the idle timer may copy too).
    internals->GetOutputsLock().Lock();
    EXPECT_GE(core->outputObjectUpdates, 1);
    internals->GetOutputsLock().Unlock();
}

TEST_F(AudioPluginInternalsValuesTest, IdleTimerCopiesWhatTheAudioSidePublished)
{
    core->SimulateBlock(0.5, "running");
    ASSERT_TRUE(internals->DispatchOutputUpdate());
    // Nobody calls UpdateOutputs: the 50 ms timer on the shared thread does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (OutputStatus() != "running" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(OutputStatus(), "running");
    EXPECT_FALSE(internals->IsOutputUpdatePending());
}

TEST_F(AudioPluginInternalsValuesTest, UnflaggedOutputIsNotCopied)
{
    core->SimulateBlock(0.5, "running");
    ASSERT_TRUE(internals->DispatchOutputUpdate());
    ASSERT_TRUE(internals->UpdateOutputs(true));
    struct SCounter
    {
        int count = 0;
        void Increment() { ++count; }
    } counter;
    Core::TCommand<SCounter> listener(&counter, &SCounter::Increment);
    auto& copy = internals->GetOutputStrings().GetFactory(0);
    copy.GetValueChangedEvent().AddListener(listener);
    // A new level but no new status: the status copy stays and does not notify.
    core->SimulateBlock(0.7, nullptr);
    ASSERT_TRUE(internals->DispatchOutputUpdate());
    ASSERT_TRUE(internals->UpdateOutputs(true));
    copy.GetValueChangedEvent().RemoveListener(listener);
    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(OutputStatus(), "running");
    EXPECT_EQ(internals->GetPrivateOutputParam(0).GetValue(), 2.0);
}

TEST_F(AudioPluginInternalsValuesTest, BusyOutputsLockNeverMakesTheAudioSideWait)
{
    core->SimulateBlock(0.5, "first");
    ASSERT_TRUE(internals->DispatchOutputUpdate());
    {
        CLockHolder holder(internals->GetOutputsLock());
        // The audio side skips its publication, and a reader that will not wait copies nothing.
        core->SimulateBlock(0.6, "second");
        EXPECT_FALSE(internals->DispatchOutputUpdate());
        EXPECT_FALSE(internals->UpdateOutputs(false));
    }
    // The first status is still flagged: the next copy takes it.
    ASSERT_TRUE(internals->UpdateOutputs(false));
    EXPECT_EQ(OutputStatus(), "first");
    ASSERT_TRUE(internals->DispatchOutputUpdate());
    ASSERT_TRUE(internals->UpdateOutputs(false));
    EXPECT_EQ(OutputStatus(), "second");
}

TEST_F(AudioPluginInternalsValuesTest, OutputListenersRunAfterTheLockIsReleased)
{
    struct SProbe
    {
        Core::ILock* lock = nullptr;
        bool wasFree = false;
        void Check()
        {
            // Another thread could take the lock: the listener runs outside it.
            std::thread other(
                [this]
                {
                    auto& section = dynamic_cast<System::CCriticalSection&>(*lock);
                    wasFree = section.TryLock();
                    if (wasFree)
                        section.Unlock();
                });
            other.join();
        }
    } probe{&internals->GetOutputsLock()};
    Core::TCommand<SProbe> listener(&probe, &SProbe::Check);
    auto& copy = internals->GetOutputStrings().GetFactory(0);
    copy.GetValueChangedEvent().AddListener(listener);
    core->SimulateBlock(0.5, "running");
    ASSERT_TRUE(internals->DispatchOutputUpdate());
    ASSERT_TRUE(internals->UpdateOutputs(true));
    copy.GetValueChangedEvent().RemoveListener(listener);
    EXPECT_TRUE(probe.wasFree);
}

TEST_F(AudioPluginInternalsValuesTest, AudioWriterAndReadersRunTogether)
{
    static const char* const kStatuses[] = {"a", "b", "c"};
    std::atomic<bool> isRunning{true};
    std::thread audio(
        [&]
        {
            for (int block = 0; block < 3000; ++block)
            {
                RunInputBlock();
                core->SimulateBlock(block * 0.001, kStatuses[block % 3]);
                (void)internals->DispatchOutputUpdate();
            }
            isRunning.store(false);
        });
    std::thread writer(
        [&]
        {
            int index = 0;
            do
            {
                internals->GetInputStrings().GetAt(0).SetValue(index++ % 2 == 0 ? "even" : "odd");
                internals->RunInputsHousekeeping();
            } while (isRunning.load());
        });
    std::thread reader(
        [&]
        {
            while (isRunning.load())
            {
                (void)internals->UpdateOutputs(false);
                const std::string status = OutputStatus();
                EXPECT_TRUE(status == "idle" || status == "a" || status == "b" || status == "c")
                    << status;
            }
        });
    audio.join();
    writer.join();
    reader.join();
    RunInputBlock();
    const std::string label = core->label.data();
    EXPECT_TRUE(label == "even" || label == "odd") << label;
    // A status whose publication was skipped goes out with the next block's.
    bool isDispatched = false;
    for (int attempt = 0; attempt < 1000 && !isDispatched; ++attempt)
        isDispatched = internals->DispatchOutputUpdate();
    ASSERT_TRUE(isDispatched);
    ASSERT_TRUE(internals->UpdateOutputs(true));
    EXPECT_EQ(OutputStatus(), "c");
}

} // namespace
} // namespace Mirren::Audio::Plugin

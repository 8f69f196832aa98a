// A hosted VST3 plug-in's blocks run on the audio thread while its editor is open in our own
// window on an X server of the test's own, its run-loop timer and our X events served by the GUI
// thread the whole time: nothing in the blocks allocates, waits on a lock or does I/O (watched
// by the real-time watch when it is loaded). Skipped, with the reason, where Xvfb is not
// installed.
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3EditorAdapter.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"
#include "ProcessorTestSupport.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/RecordedBundle.h"
#include "tests/Support/RealTimeWatchTestSupport.h"

// Last: it includes Xlib.
#include "tests/Platform/X11/X11TestSupport.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace Mirren::Audio::VST3Host::EditorWatchTests
{

using namespace Testing;
using Platform::X11::Testing::CX11Test;

// About 1.3 s of 64-sample blocks at 48 kHz, paced as a host's audio thread paces them: many
// rounds of the view's 10 ms timer. Unpaced, the blocks could all be done before the timer's first
// round on a busy machine, and the test would judge nothing.
constexpr int kEditorWatchBlocks = 1000;
constexpr std::chrono::microseconds kBlockPeriod{64 * 1000000 / 48000};

class VST3EditorWatchTest : public CX11Test
{
protected:
    void TearDown() override
    {
        // The view goes before the display it is on.
        adapter.reset();
        if (bundle.record != nullptr)
            bundle.record->displayName[0] = 0;
        CX11Test::TearDown();
    }

    CRecordedBundle bundle{kMainBundle};
    std::unique_ptr<CVST3PluginAdapter> adapter;
};

TEST_F(VST3EditorWatchTest, BlocksStayCleanWhileTheEditorIsOpenAndServed)
{
    ASSERT_NE(bundle.record, nullptr);
    std::strncpy(bundle.record->displayName, server->GetName().c_str(),
                 sizeof(bundle.record->displayName) - 1);
    adapter = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSingle));
    ASSERT_NE(adapter, nullptr);
    Plugin::IAudioProcessor* const processor = adapter->GetAudioProcessor();
    ASSERT_NE(processor, nullptr);
    DSP::CFilterInitConfig setup;
    setup.maxBlockSize = 64;
    processor->Initialize(48000.0, setup);
    processor->StartProcessing();

    const Platform::WindowHandle topLevel =
        MakeWindow(Platform::Style::Popup | Platform::Style::Visible, {40, 40, 640, 540});
    ASSERT_TRUE(adapter->GetEditor()->Open(topLevel));
    ASSERT_TRUE(RunUntil([&] { return bundle.Count("View.timer") >= 1; }));
    bundle.Clear();

    const bool isWatched = Mirren::Testing::IsRealTimeWatchLoaded();
    if (isWatched)
        Corvex::RTWatch::Reset();
    std::atomic<bool> isDone{false};
    CTestBlock block(2, 2, 64);
    std::thread audio(
        [&]
        {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kEditorWatchBlocks; ++i)
            {
                {
                    const Corvex::RTWatch::CWatchedSpan span;
                    processor->Process(block.context);
                }
                std::this_thread::sleep_until(start + (i + 1) * kBlockPeriod);
            }
            isDone.store(true);
        });
    const bool isServed = RunUntil([&] { return isDone.load(); });
    audio.join();
    if (isWatched)
        Mirren::Testing::ExpectNothingRecorded();
    EXPECT_TRUE(isServed);
    EXPECT_GE(bundle.Count("View.timer"), 1) << "the editor was served while the blocks ran";

    adapter->GetEditor()->Close();
    processor->StopProcessing();
}

} // namespace Mirren::Audio::VST3Host::EditorWatchTests

// A controller learned on IN1's gain, in a state a host restores into a fresh instance whose
// editor it never opens, in a host that offers no run loop and calls the edit controller only
// where the VST3 contract makes it: the controller's first move after the load, as every later
// one, is played and reaches the host's copy of IN1's value within a bounded run of blocks paced
// as a host paces them, and every call the host gets comes on its main thread.
#include "tests/PluginsFilters/DefaultSkinEditor.h"

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamAdapter.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace ProductLearnedControllerFirstMoveTestLocal
{

using MirrenExt::VST3Plugin::CVST3Controller;
using MirrenExt::VST3Plugin::CVST3ParamAdapter;
using Steinberg::Vst::ParamID;
using Testing::CDefaultSkinEditor;

// IN1's gain among the plug-in's parameters, and the controller learned on it (channel 1).
constexpr ParamID kLearnedGain = 14;
constexpr int kLearnedNumber = 7;
// The host's blocks: 256 samples at 48 kHz, and at most 2 s of them for a move to reach it.
constexpr auto kBlockPeriod = std::chrono::microseconds(256 * 1000000 / 48000);
constexpr int kMaxBlocksPerMove = 375;
// A value the host holds in single precision against the plug-in's own.
constexpr double kFloatTolerance = 1e-6;

// The host's context: the application's interface and nothing else, no run loop among it.
class CHostContext final : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IHostApplication::iid))
        {
            *obj = static_cast<Steinberg::Vst::IHostApplication*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override
    {
        static constexpr char kName[] = "Viewless Host";
        for (size_t index = 0; index < sizeof(kName); ++index)
            name[index] = static_cast<Steinberg::Vst::TChar>(kName[index]);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID,
                                                 void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
};

// A host made on its main thread, which never opens the plug-in's view and serves it no run
// loop. It keeps a copy of every value in single precision, which the plug-in's edits and its
// requests to read the values again update, and the blocks' output changes do not; those it
// hands to the edit controller on its main thread after each block. An edit the plug-in makes
// goes to the processor in the next block.
class CFloatCopyHost final : public Steinberg::Vst::IComponentHandler
{
public:
    explicit CFloatCopyHost(Steinberg::Vst::IEditController& controller) : controller(controller)
    {
        for (Steinberg::int32 index = 0; index < controller.getParameterCount(); ++index)
        {
            Steinberg::Vst::ParameterInfo info{};
            if (controller.getParameterInfo(index, info) == Steinberg::kResultOk)
                values[info.id] = static_cast<float>(controller.getParamNormalized(info.id));
        }
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API beginEdit(ParamID) override
    {
        NoteThread();
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(ParamID id, Steinberg::Vst::ParamValue value) override
    {
        NoteThread();
        const std::lock_guard<std::mutex> guard(lock);
        values[id] = static_cast<float>(value);
        edits[id] = static_cast<float>(value);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(ParamID) override
    {
        NoteThread();
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        NoteThread();
        if ((flags & Steinberg::Vst::kParamValuesChanged) == 0)
            return Steinberg::kResultOk;
        std::map<ParamID, float> read = Copy();
        for (auto& [id, value] : read)
            value = static_cast<float>(controller.getParamNormalized(id));
        const std::lock_guard<std::mutex> guard(lock);
        for (const auto& [id, value] : read)
            values[id] = value;
        return Steinberg::kResultOk;
    }

    // Every value the host holds set on the edit controller, as some hosts do after creation.
    void Echo()
    {
        for (const auto& [id, value] : Copy())
            static_cast<void>(controller.setParamNormalized(id, value));
    }
    // One block on an audio thread of the host, with the edits since the last block and the
    // controller's move if any; then, here, its output changes handed to the edit controller.
    bool RunBlock(Steinberg::Vst::IAudioProcessor& processor,
                  const std::optional<std::pair<ParamID, double>>& move)
    {
        std::map<ParamID, float> sent;
        {
            const std::lock_guard<std::mutex> guard(lock);
            sent.swap(edits);
        }
        Mirren::Audio::VST3Boundary::CParameterChanges inputs(static_cast<int>(sent.size()) + 1, 1);
        for (const auto& [id, value] : sent)
            if (!inputs.Add(id, 0, value))
                return false;
        if (move.has_value() && !inputs.Add(move->first, 0, move->second))
            return false;
        Mirren::Audio::VST3Boundary::CParameterChanges outputs;
        Steinberg::Vst::ProcessData data{};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = CDefaultSkinEditor::kBlockSamples;
        data.inputParameterChanges = &inputs;
        data.outputParameterChanges = &outputs;
        Steinberg::tresult result = Steinberg::kResultFalse;
        std::thread audio([&] { result = processor.process(data); });
        audio.join();
        if (result != Steinberg::kResultOk)
            return false;
        for (Steinberg::int32 index = 0; index < outputs.getParameterCount(); ++index)
        {
            Steinberg::Vst::IParamValueQueue* queue = outputs.getParameterData(index);
            Steinberg::int32 offset = 0;
            Steinberg::Vst::ParamValue value = 0.0;
            if (queue != nullptr &&
                queue->getPoint(queue->getPointCount() - 1, offset, value) == Steinberg::kResultOk)
                static_cast<void>(controller.setParamNormalized(queue->getParameterId(),
                                                                static_cast<float>(value)));
        }
        return true;
    }
    [[nodiscard]] double GetValue(ParamID id)
    {
        const std::lock_guard<std::mutex> guard(lock);
        return values[id];
    }
    [[nodiscard]] bool IsOnMainThreadOnly() const { return isOnMainThreadOnly.load(); }

private:
    std::map<ParamID, float> Copy()
    {
        const std::lock_guard<std::mutex> guard(lock);
        return values;
    }
    void NoteThread()
    {
        if (std::this_thread::get_id() != mainThread)
            isOnMainThreadOnly.store(false);
    }

    Steinberg::Vst::IEditController& controller;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> isOnMainThreadOnly{true};
    std::mutex lock;
    std::map<ParamID, float> values;
    std::map<ParamID, float> edits;
};

// The host's block clock: each block is due one period after the one before it.
class CBlockClock
{
public:
    void WaitForNextBlock()
    {
        if (count == 0)
            start = std::chrono::steady_clock::now();
        std::this_thread::sleep_until(start + kBlockPeriod * count);
        ++count;
    }

private:
    std::chrono::steady_clock::time_point start;
    int count = 0;
};

struct SFirstMoveCase
{
    const char* name;
    bool isRestoredBeforeSetUp;
    // The blocks between the state's load and the controller's first move.
    int blocksBeforeMove;
    // The host sets every value it read at creation back on the controller before the set-up.
    bool isEchoed;
};

constexpr SFirstMoveCase kFirstMoveCases[] = {
    {"restored before set-up, moved in the first block", true, 0, false},
    {"restored before set-up, moved blocks later", true, 3, false},
    {"restored after set-up, moved in the first block", false, 0, false},
    {"restored after set-up, moved blocks later", false, 3, false},
    {"echoed, restored before set-up, moved in the first block", true, 0, true},
    {"echoed, restored before set-up, moved blocks later", true, 3, true},
    {"echoed, restored after set-up, moved in the first block", false, 0, true},
    {"echoed, restored after set-up, moved blocks later", false, 3, true},
};

class ProductLearnedControllerFirstMoveTest : public Testing::CDefaultSkinTestBase
{
protected:
    // The musician's state: the controller learned over the gain's range, and moved once.
    void SaveLearnedState(Steinberg::MemoryStream& state)
    {
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        ASSERT_TRUE(editor.StartProcessing());
        editor.GetEditor().StopUsingGlobalInputSettings();
        Mirren::Audio::Plugin::IMIDICCSetting& setting =
            editor.GetPlug().GetMIDIController().GetInputSettings().GetAt(kLearnedGain);
        const CVST3ParamAdapter& gain =
            editor.GetPlug().GetController().GetInputAdapters().GetAdapter(kLearnedGain);
        setting.SetType(Mirren::Audio::Plugin::kMIDICCTypeCC);
        setting.SetChannel(1);
        setting.SetNumber(kLearnedNumber);
        if (setting.GetMin() == setting.GetMax())
        {
            setting.SetMin(gain.GetInfo().GetMin());
            setting.SetMax(gain.GetInfo().GetMax());
        }
        setting.SetMIDIEnabled(true);
        ASSERT_TRUE(editor.SendControlChange(1, kLearnedNumber, 64));
        ASSERT_TRUE(editor.SaveState(state));
    }
    // As the host restores a state: the component's, then the controller's.
    static void Restore(MirrenExt::VST3Plugin::CVST3Plug& plug, CVST3Controller& controller,
                        Steinberg::MemoryStream& state)
    {
        ASSERT_EQ(state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr), Steinberg::kResultOk);
        ASSERT_EQ(plug.setState(&state), Steinberg::kResultOk);
        ASSERT_EQ(state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr), Steinberg::kResultOk);
        // The controller may have nothing to read of it.
        static_cast<void>(controller.setComponentState(&state));
    }
    // The parameter the host sends the controller as, from the controller's MIDI mapping.
    static ParamID FindControllerParam(CVST3Controller& controller)
    {
        Steinberg::Vst::IMidiMapping* mapping = nullptr;
        ParamID id = Steinberg::Vst::kNoParamId;
        if (controller.queryInterface(Steinberg::Vst::IMidiMapping::iid,
                                      reinterpret_cast<void**>(&mapping)) != Steinberg::kResultOk ||
            mapping == nullptr)
            return id;
        if (mapping->getMidiControllerAssignment(0, 0, kLearnedNumber, id) != Steinberg::kResultOk)
            id = Steinberg::Vst::kNoParamId;
        mapping->release();
        return id;
    }
};

TEST_F(ProductLearnedControllerFirstMoveTest, EachMoveIsPlayedAndReachesTheHostsCopy)
{
    Steinberg::MemoryStream state;
    SaveLearnedState(state);
    ASSERT_FALSE(HasFatalFailure());
    for (const SFirstMoveCase& testCase : kFirstMoveCases)
    {
        SCOPED_TRACE(testCase.name);
        CHostContext context;
        CDefaultSkinEditor editor(home, &context);
        ASSERT_TRUE(editor.IsReady());
        MirrenExt::VST3Plugin::CVST3Plug& plug = editor.GetPlug();
        CVST3Controller& controller = plug.GetController();
        CFloatCopyHost host(controller);
        ASSERT_EQ(controller.setComponentHandler(&host), Steinberg::kResultOk);
        const ParamID controllerParam = FindControllerParam(controller);
        ASSERT_NE(controllerParam, Steinberg::Vst::kNoParamId);
        if (testCase.isEchoed)
            host.Echo();
        if (testCase.isRestoredBeforeSetUp)
            Restore(plug, controller, state);
        ASSERT_TRUE(editor.StartProcessing());
        if (!testCase.isRestoredBeforeSetUp)
            Restore(plug, controller, state);
        ASSERT_FALSE(HasFatalFailure());

        const CVST3ParamAdapter& gain = controller.GetInputAdapters().GetAdapter(kLearnedGain);
        const auto played = [&] { return gain.ToNormalized(gain.GetValue()); };
        CBlockClock clock;
        for (int block = 0; block < testCase.blocksBeforeMove; ++block)
        {
            clock.WaitForNextBlock();
            ASSERT_TRUE(host.RunBlock(plug, std::nullopt));
        }
        for (const int value : {30, 100})
        {
            SCOPED_TRACE(value);
            const double moved = value / 127.0;
            clock.WaitForNextBlock();
            ASSERT_TRUE(host.RunBlock(plug, std::make_pair(controllerParam, moved)));
            const auto isReached = [&]
            {
                return std::abs(played() - moved) < kFloatTolerance &&
                       std::abs(host.GetValue(kLearnedGain) - played()) < kFloatTolerance;
            };
            for (int block = 0; block < kMaxBlocksPerMove && !isReached(); ++block)
            {
                clock.WaitForNextBlock();
                ASSERT_TRUE(host.RunBlock(plug, std::nullopt));
            }
            EXPECT_NEAR(played(), moved, kFloatTolerance);
            EXPECT_NEAR(host.GetValue(kLearnedGain), played(), kFloatTolerance);
        }
        EXPECT_TRUE(host.IsOnMainThreadOnly());
        EXPECT_EQ(controller.setComponentHandler(nullptr), Steinberg::kResultOk);
    }
}

} // namespace ProductLearnedControllerFirstMoveTestLocal
} // namespace PluginsFilters

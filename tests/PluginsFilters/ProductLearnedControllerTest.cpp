// A controller learned on IN1's fader, in the state a host restores into a new instance before
// or after its first set-up, with the editor never opened: the controller's first move reaches
// the host's copy of IN1's value in the block that plays it, as every later move does; the host
// keeps its copy in single precision and hands it back to the edit controller, as hosts built on
// floats do, and that copy moves the plug-in nowhere.
#include "tests/PluginsFilters/DefaultSkinEditor.h"

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"

#include "tests/MirrenExt/VST3Plugin/HostParamView.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace ProductLearnedControllerTestLocal
{

using Mirren::Audio::VST3Boundary::CParameterChanges;
using MirrenExt::VST3Plugin::Testing::CHostView;
using MirrenExt::VST3Plugin::Testing::FindMisreadValues;
using Steinberg::Vst::ParamID;
using Testing::CDefaultSkinEditor;

// IN1's gain among the plug-in's parameters, and the controller learned on it (channel 1).
constexpr ParamID kLearnedGain = 14;
constexpr int kLearnedNumber = 7;

class ProductLearnedControllerTest : public Testing::CDefaultSkinTestBase
{
protected:
    // One block on the host's audio thread with the host's changes (id, normalised value), its
    // output changes then taken by the host on this thread, its main thread.
    static void RunBlock(CDefaultSkinEditor& editor, CHostView& host,
                         const std::vector<std::pair<ParamID, double>>& changes = {})
    {
        CParameterChanges in(std::max(static_cast<int>(changes.size()), 1), 1);
        for (const auto& [id, value] : changes)
            ASSERT_TRUE(in.Add(id, 0, value));
        CParameterChanges outputs;
        Steinberg::Vst::ProcessData data{};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = Steinberg::Vst::kSample32;
        data.numSamples = CDefaultSkinEditor::kBlockSamples;
        data.inputParameterChanges = &in;
        data.outputParameterChanges = &outputs;
        Steinberg::tresult result = Steinberg::kResultFalse;
        std::thread audio([&] { result = editor.GetPlug().process(data); });
        audio.join();
        ASSERT_EQ(result, Steinberg::kResultOk);
        // As a host that keeps its copy in single precision hands it on.
        for (Steinberg::int32 index = 0; index < outputs.getParameterCount(); ++index)
        {
            Steinberg::Vst::IParamValueQueue* queue = outputs.getParameterData(index);
            Steinberg::int32 offset = 0;
            Steinberg::Vst::ParamValue value = 0.0;
            if (queue == nullptr ||
                queue->getPoint(queue->getPointCount() - 1, offset, value) != Steinberg::kResultOk)
                continue;
            const double kept = static_cast<float>(value);
            if (host.values.count(queue->getParameterId()) != 0)
                host.values[queue->getParameterId()] = kept;
            EXPECT_EQ(editor.GetPlug().GetController().setParamNormalized(queue->getParameterId(), kept),
                      Steinberg::kResultOk);
        }
    }
    static ParamID LearnedController(CDefaultSkinEditor& editor)
    {
        return static_cast<ParamID>(editor.GetPlug().GetController().GetControllerBaseId() +
                                    kLearnedNumber);
    }
};

TEST_F(ProductLearnedControllerTest, ItsFirstMoveAfterAStateLoadReachesTheHost)
{
    // The musician's state: the controller learned over the fader's range, and moved once.
    Steinberg::MemoryStream state;
    {
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        ASSERT_TRUE(editor.StartProcessing());
        editor.GetEditor().StopUsingGlobalInputSettings();
        Mirren::Audio::Plugin::IMIDICCSetting& setting =
            editor.GetPlug().GetMIDIController().GetInputSettings().GetAt(kLearnedGain);
        const MirrenExt::VST3Plugin::CVST3ParamAdapter& gain =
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
        ASSERT_TRUE(editor.SendControlChange(1, kLearnedNumber, 30));
        ASSERT_TRUE(editor.SaveState(state));
    }
    for (const bool isBeforeSetUp : {true, false})
    {
        SCOPED_TRACE(isBeforeSetUp ? "restored before the first set-up"
                                   : "loaded after the first set-up");
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        MirrenExt::VST3Plugin::CVST3Controller& controller = editor.GetPlug().GetController();
        CHostView host(controller);
        ASSERT_EQ(controller.setComponentHandler(&host), Steinberg::kResultOk);
        if (isBeforeSetUp)
        {
            ASSERT_TRUE(editor.LoadState(state));
        }
        ASSERT_TRUE(editor.StartProcessing());
        if (!isBeforeSetUp)
        {
            ASSERT_TRUE(editor.LoadState(state));
        }
        for (int block = 0; block < 4; ++block)
            RunBlock(editor, host);
        EXPECT_EQ(FindMisreadValues(host, controller), "");

        const MirrenExt::VST3Plugin::CVST3ParamAdapter& gain =
            controller.GetInputAdapters().GetAdapter(kLearnedGain);
        for (const int value : {100, 60})
        {
            SCOPED_TRACE(value);
            RunBlock(editor, host, {{LearnedController(editor), value / 127.0}});
            EXPECT_NEAR(gain.GetValue(), gain.ToPlain(value / 127.0), 1e-9);
            // The host's copy, in single precision, and nothing of it moved the plug-in back.
            EXPECT_NEAR(host.values[kLearnedGain], gain.GetNormalized(), 1e-6);
        }
        EXPECT_EQ(controller.setComponentHandler(nullptr), Steinberg::kResultOk);
    }
}

} // namespace ProductLearnedControllerTestLocal
} // namespace PluginsFilters

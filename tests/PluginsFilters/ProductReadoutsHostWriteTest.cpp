// The product's read-outs ("OUT:B1 Latency" and every other output parameter) as a host meets
// them: declared read-only, and a value the host writes into one anyway, through the edit
// controller or a block's parameter changes, changes nothing the plug-in measures and does not
// stay in the host's copy: the next block hands the host the measured value again.
#include "tests/PluginsFilters/DefaultSkinEditor.h"
#include "tests/PluginsFilters/ProductInHost.h"

#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"

#include "tests/MirrenExt/VST3Plugin/HostParamView.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace ProductReadoutsHostWriteTestLocal
{

using MirrenExt::VST3Plugin::CVST3Controller;
using MirrenExt::VST3Plugin::Testing::CHostView;
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamID;
using Testing::CDefaultSkinEditor;

class ProductReadoutsHostWriteTest : public Testing::CDefaultSkinTestBase
{
protected:
    static void RunBlock(CDefaultSkinEditor& editor, CHostView& host,
                         const std::vector<std::pair<ParamID, double>>& changes = {})
    {
        Testing::RunHostBlock(editor.GetPlug(), host, CDefaultSkinEditor::kBlockSamples, changes);
    }
};

// Every output parameter, written by the host as its own control writes (setParamNormalized,
// then the next block's changes) and as its automation writes (a block's changes alone), with
// the editor closed and open: each is declared read-only and not automatable, keeps the value it
// measures, and after the next blocks the host's copy holds that value again. As built before,
// the host's copy kept what the host wrote (700.0 ms of "OUT:B1 Latency" with no route at all).
TEST_F(ProductReadoutsHostWriteTest, AReadOutRefusesTheHostsWriteAndTheHostReadsWhatItMeasures)
{
    for (const bool isEditorOpen : {false, true})
    {
        SCOPED_TRACE(isEditorOpen ? "the editor open" : "the editor closed");
        CDefaultSkinEditor editor(home);
        ASSERT_TRUE(editor.IsReady());
        CVST3Controller& controller = editor.GetPlug().GetController();
        CHostView host(controller);
        ASSERT_EQ(controller.setComponentHandler(&host), Steinberg::kResultOk);
        ASSERT_TRUE(editor.StartProcessing());
        if (isEditorOpen)
        {
            ASSERT_TRUE(editor.Open());
        }
        for (int block = 0; block < 4; ++block)
            RunBlock(editor, host);
        MirrenExt::VST3Plugin::CConstVST3ParamsAdapter& outputs = controller.GetOutputAdapters();
        ASSERT_GT(outputs.GetAdaptersCount(), 0);
        std::vector<double> measured;
        for (int index = 0; index < outputs.GetAdaptersCount(); ++index)
        {
            const MirrenExt::VST3Plugin::CVST3ParamAdapter& output = outputs.GetAdapter(index);
            measured.push_back(output.GetValue());
            ParameterInfo info{};
            ASSERT_EQ(controller.getParameterInfo(output.GetId(), info), Steinberg::kResultOk);
            EXPECT_NE(info.flags & ParameterInfo::kIsReadOnly, 0) << output.GetId();
            EXPECT_EQ(info.flags & ParameterInfo::kCanAutomate, 0) << output.GetId();
        }
        for (const bool isThroughController : {true, false})
        {
            SCOPED_TRACE(isThroughController ? "the host's control" : "the host's automation");
            std::vector<std::pair<ParamID, double>> writes;
            for (int index = 0; index < outputs.GetAdaptersCount(); ++index)
            {
                const auto id = static_cast<ParamID>(outputs.GetAdapter(index).GetId());
                // 700.0 ms of a latency read-out, and as far from the value for the others.
                const double written = outputs.GetAdapter(index).GetNormalized() < 0.5 ? 0.7 : 0.1;
                host.values[id] = written;
                if (isThroughController)
                {
                    EXPECT_EQ(controller.setParamNormalized(id, written), Steinberg::kResultOk);
                }
                writes.emplace_back(id, written);
            }
            RunBlock(editor, host, writes);
            for (int block = 0; block < 4; ++block)
                RunBlock(editor, host);
            std::ostringstream misread;
            for (int index = 0; index < outputs.GetAdaptersCount(); ++index)
            {
                const MirrenExt::VST3Plugin::CVST3ParamAdapter& output = outputs.GetAdapter(index);
                const auto id = static_cast<ParamID>(output.GetId());
                if (output.GetValue() != measured[static_cast<size_t>(index)] ||
                    controller.getParamNormalized(id) != output.GetNormalized() ||
                    host.values[id] != output.GetNormalized())
                    misread << id << ": plays " << output.GetValue() << ", measured "
                            << measured[static_cast<size_t>(index)] << ", host reads "
                            << host.values[id] << "\n";
            }
            EXPECT_EQ(misread.str(), "");
        }
        EXPECT_EQ(controller.setComponentHandler(nullptr), Steinberg::kResultOk);
    }
}

} // namespace ProductReadoutsHostWriteTestLocal
} // namespace PluginsFilters

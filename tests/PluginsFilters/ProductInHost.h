// A host's loop around the product as the tests that judge what a host reads of it drive it: the
// processor's tick on its own thread and then the main thread's queue, a block on the host's
// audio thread whose output changes the host takes on its main thread, and the product with its
// editor open in such a host.
#pragma once

#include "tests/PluginsFilters/DefaultSkinEditor.h"

#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "tests/MirrenExt/VST3Plugin/HostParamView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace PluginsFilters::Testing
{

// The processor's tick on its own thread, then the main thread's queue.
inline void RunHostLoop(MirrenExt::VST3Plugin::CVST3Plug& plug)
{
    std::thread tick([&plug] { plug.OnTimer(); });
    tick.join();
    plug.GetMainThreadInvoker().RunPending();
}

// One block of samples on the host's audio thread, without buffers, with the host's changes
// (id, normalised value); the host then takes its output changes (CHostView::TakeOutputs) and
// runs its loop.
inline void RunHostBlock(MirrenExt::VST3Plugin::CVST3Plug& plug,
                         MirrenExt::VST3Plugin::Testing::CHostView& host, int samples,
                         const std::vector<std::pair<Steinberg::Vst::ParamID, double>>& changes)
{
    Mirren::Audio::VST3Boundary::CParameterChanges in(std::max(static_cast<int>(changes.size()), 1),
                                                      1);
    for (const auto& [id, value] : changes)
        ASSERT_TRUE(in.Add(id, 0, value));
    Mirren::Audio::VST3Boundary::CParameterChanges outputs;
    Steinberg::Vst::ProcessData data{};
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = samples;
    data.inputParameterChanges = &in;
    data.outputParameterChanges = &outputs;
    Steinberg::tresult result = Steinberg::kResultFalse;
    std::thread audio([&] { result = plug.process(data); });
    audio.join();
    ASSERT_EQ(result, Steinberg::kResultOk);
    static_cast<void>(host.TakeOutputs(outputs));
    RunHostLoop(plug);
}

// The product with its editor open in a host that records what it is told (nothing yet),
// processing started.
class CProductInHostTestBase : public CDefaultSkinTestBase
{
protected:
    void SetUp() override
    {
        CDefaultSkinTestBase::SetUp();
        editor.emplace(home);
        ASSERT_TRUE(editor->IsReady());
        host.emplace(editor->GetPlug().GetController());
        ASSERT_EQ(editor->GetPlug().GetController().setComponentHandler(&*host),
                  Steinberg::kResultOk);
        ASSERT_TRUE(editor->StartProcessing());
        ASSERT_TRUE(editor->Open());
        static_cast<void>(host->Take());
    }
    void TearDown() override
    {
        if (editor.has_value() && editor->IsReady())
        {
            EXPECT_EQ(editor->GetPlug().GetController().setComponentHandler(nullptr),
                      Steinberg::kResultOk);
        }
        editor.reset();
        host.reset();
        CDefaultSkinTestBase::TearDown();
    }

    std::optional<CDefaultSkinEditor> editor;
    std::optional<MirrenExt::VST3Plugin::Testing::CHostView> host;
};

} // namespace PluginsFilters::Testing

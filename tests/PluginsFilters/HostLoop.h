// A host's loop around the product as the tests that judge what a host reads of it drive it: the
// processor's tick on its own thread and then the main thread's queue, and a block on the host's
// audio thread whose output changes the host takes on its main thread.
#pragma once

#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "tests/MirrenExt/VST3Plugin/HostParamView.h"

#include <gtest/gtest.h>

#include <algorithm>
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

} // namespace PluginsFilters::Testing

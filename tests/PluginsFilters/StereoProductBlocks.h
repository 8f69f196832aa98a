// The stereo main input and output of a host's blocks, and the start a host gives the plug-in
// for them: stereo busses, the set-up, both busses on, active and processing.
#pragma once

#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <cstddef>
#include <vector>

namespace PluginsFilters::Testing
{

// Silent buffers of one block of at most maxBlock samples per channel, as the buses of a
// process call.
class CStereoBlockBuffers
{
public:
    CStereoBlockBuffers() = default;
    CStereoBlockBuffers(const CStereoBlockBuffers&) = delete;
    CStereoBlockBuffers& operator=(const CStereoBlockBuffers&) = delete;

    void Prepare(int maxBlock)
    {
        for (std::vector<float>& channel : channels)
            channel.assign(static_cast<size_t>(maxBlock), 0.0f);
        for (size_t channel = 0; channel < 2; ++channel)
        {
            inputPointers[channel] = channels[channel].data();
            outputPointers[channel] = channels[channel + 2].data();
        }
        input.numChannels = 2;
        input.channelBuffers32 = inputPointers;
        output.numChannels = 2;
        output.channelBuffers32 = outputPointers;
    }

    float* inputPointers[2] = {};
    float* outputPointers[2] = {};
    Steinberg::Vst::AudioBusBuffers input{};
    Steinberg::Vst::AudioBusBuffers output{};

private:
    std::vector<float> channels[4];
};

// The plug-in started for real-time stereo blocks of at most maxBlock samples at rate; false when
// a step fails.
[[nodiscard]] inline bool StartStereoPlug(MirrenExt::VST3Plugin::CVST3Plug& plug, int maxBlock,
                                          double rate)
{
    Steinberg::Vst::SpeakerArrangement stereo = Steinberg::Vst::SpeakerArr::kStereo;
    static_cast<void>(plug.setBusArrangements(&stereo, 1, &stereo, 1));
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                       maxBlock, rate};
    return plug.setupProcessing(setup) == Steinberg::kResultOk &&
           plug.activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true) ==
               Steinberg::kResultOk &&
           plug.activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true) ==
               Steinberg::kResultOk &&
           plug.setActive(true) == Steinberg::kResultOk &&
           plug.setProcessing(true) == Steinberg::kResultOk;
}

} // namespace PluginsFilters::Testing

// The process data of one real-time block of 32-bit samples through one input and one output bus,
// as a host hands it to a plug-in's process call; the caller adds parameter changes and events.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace Mirren::Testing
{

inline Steinberg::Vst::ProcessData MakeVST3BlockData(Steinberg::int32 frames,
                                                     Steinberg::Vst::AudioBusBuffers* input,
                                                     Steinberg::Vst::AudioBusBuffers* output)
{
    Steinberg::Vst::ProcessData data{};
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.inputs = input;
    data.numOutputs = 1;
    data.outputs = output;
    return data;
}

} // namespace Mirren::Testing

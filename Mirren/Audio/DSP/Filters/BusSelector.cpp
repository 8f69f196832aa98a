// Bus selection: parameter and block copy.
#include "Mirren/Audio/DSP/Filters/BusSelector.h"

#include "Mirren/Audio/DSP/AudioStreamCopies.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AudioStreamReading.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ParamToInteger.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Filters
{

CBusSelector::CBusSelector(const Create& create)
    : busesCount(std::max(create.busesCount, 0)), busWidth(std::max(create.busWidth, 0)),
      processInfo(busesCount * busWidth, busWidth)
{
    inputParams.Add(DataModel::Objects::CParamInfo(
        DataModel::Objects::kParamTypeInteger, 0.0, busesCount, 0.0, "Bus", nullptr, nullptr,
        new DataModel::Objects::CParamValueToText("%.0f", false, "{value}")));
}

const IConstFilterProductInfo* CBusSelector::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Bus selector", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CBusSelector::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    if (values.GetCount() > 0)
        selectedBus = ParamToInteger(values.GetAt(0), 0, busesCount);
}

void CBusSelector::ProcessBlock(const CProcessContext& context) noexcept
{
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetCurrent());
    if (context.inputs != nullptr && context.outputs != nullptr)
    {
        // A chain hands its views: their entries are read inline.
        const CConstAudioStreamsView* inputView = AudioStreamDetail::AsStreamsView(*context.inputs);
        CAudioStreamsView* outputView = AudioStreamDetail::AsStreamsView(*context.outputs);
        if (inputView != nullptr && outputView != nullptr)
            CopySelectedBus(*inputView, *outputView, context.samplesCount);
        else
            CopySelectedBus(*context.inputs, *context.outputs, context.samplesCount);
    }
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetNext());
}

template<class Inputs, class Outputs>
void CBusSelector::CopySelectedBus(const Inputs& inputs, Outputs& outputs,
                                   int32_t samplesCount) noexcept
{
    // The offset steps by the configuration's bus width, while the loop runs over the
    // initialized outputs: an instance with fewer outputs takes the first channels of the bus.
    // A source the block does not carry is silence.
    const int32_t first = busWidth * selectedBus;
    const int32_t sourcesCount = std::min(inputChannels, inputs.GetCount());
    const int32_t outputsCount = std::min(outputChannels, outputs.GetCount());
    for (int32_t output = 0; output < outputsCount; ++output)
    {
        IAudioStream& stream = outputs.GetAt(output);
        const int32_t source = first + output;
        if (source < 0 || source >= sourcesCount)
        {
            ClearAudioStream(stream, samplesCount);
            continue;
        }
        // The mixer's buses are work streams: copied inline, without a call per channel.
        const IAudioStream& sourceStream = inputs.GetAt(source);
        const CDynamicAudioStream* workSource = AsDynamicAudioStream(sourceStream);
        CDynamicAudioStream* workTarget = AsDynamicAudioStream(stream);
        if (workSource != nullptr && workTarget != nullptr)
            CopyWorkStream(*workSource, *workTarget, samplesCount);
        else
            CopyAudioStream(sourceStream, stream, samplesCount);
    }
}

} // namespace Mirren::Audio::DSP::Filters

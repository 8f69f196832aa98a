// Channel routing of the input strips: parameters, routing map and the block copy through work
// streams.
#include "Mirren/Audio/DSP/Filters/ChannelsSelector.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ParamToInteger.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <algorithm>
#include <new>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeInteger;

namespace ChannelsSelectorLocal
{

// Work stream length when the set-up gives no max block size.
constexpr int32_t kDefaultWorkSamples = 128;

// "None;Channel 1;...;Channel N": the texts of the sources -1 .. N-1.
[[nodiscard]] Core::CCharString MakeSourceList(int32_t inputsCount)
{
    Core::CCharString list("None");
    Core::CCharString item;
    for (int32_t channel = 1; channel <= inputsCount; ++channel)
    {
        (void)item.Format(";Channel %d", channel);
        list.Append(item);
    }
    return list;
}

} // namespace ChannelsSelectorLocal
} // namespace

CChannelsSelector::CChannelsSelector(const Create& create)
    : processInfo(std::max(create.inputsCount, 0), std::max(create.outputsCount, 0)),
      hasChannelsParam(create.hasChannelsParam), activeCount(std::max(create.outputsCount, 1))
{
    const int32_t outputsCount = std::max(create.outputsCount, 0);
    routing.SetCount(outputsCount, true);
    for (int32_t output = 0; output < outputsCount; ++output)
        routing[output] = -1;
    BuildParams(std::max(create.inputsCount, 0));
}

CChannelsSelector::CChannelsSelector(const CChannelsSelector& other)
    : CBaseCoreDSPFilter(other), routing(other.routing), workStreams(other.workStreams),
      processInfo(other.processInfo), hasChannelsParam(other.hasChannelsParam),
      activeCount(other.activeCount)
{
}

void CChannelsSelector::BuildParams(int32_t inputsCount)
{
    const int32_t outputsCount = routing.GetCount();
    inputParams.Reserve(outputsCount + 1);
    if (hasChannelsParam)
    {
        DataModel::Objects::IParamValueToText* text =
            outputsCount == 2 ? static_cast<DataModel::Objects::IParamValueToText*>(
                                    new CEnumToText("Mono;Stereo", 1, false))
                              : new CParamValueToText("%.0f", false, "{value}");
        inputParams.Add(CParamInfo(kParamTypeInteger, 1.0, outputsCount, outputsCount, "Channels",
                                   nullptr, nullptr, text));
    }
    const Core::CCharString sources = ChannelsSelectorLocal::MakeSourceList(inputsCount);
    Core::CCharString name;
    for (int32_t output = 0; output < outputsCount; ++output)
    {
        (void)name.Format("Input %d", output);
        inputParams.Add(CParamInfo(kParamTypeInteger, -1.0, inputsCount - 1, output, name.c_str(),
                                   nullptr, nullptr, new CEnumToText(sources.c_str(), -1, false)));
    }
}

const IConstFilterProductInfo* CChannelsSelector::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Channels selector", "1.0",
                                         kEffectCopyright, "", kEffectCategory);
    return &info;
}

void CChannelsSelector::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    const int32_t outputsCount = routing.GetCount();
    const int32_t first = hasChannelsParam ? 1 : 0;
    const int32_t lastSource = processInfo.GetInputsInfo().GetCount() - 1;
    const int32_t count = std::min(values.GetCount() - first, outputsCount);
    for (int32_t output = 0; output < count; ++output)
    {
        const int32_t source = ParamToInteger(values.GetAt(output + first), -1, lastSource);
        routing[output] = source < inputChannels ? source : -1;
    }
    if (hasChannelsParam && values.GetCount() > 0)
        activeCount = ParamToInteger(values.GetAt(0), 1, std::max(outputsCount, 1));
}

void CChannelsSelector::Setup(const CFilterInitConfig& config, bool)
{
    const int32_t samples =
        config.maxBlockSize > 0 ? config.maxBlockSize : ChannelsSelectorLocal::kDefaultWorkSamples;
    workStreams.SetCount(outputChannels, true);
    for (int32_t index = 0; index < outputChannels; ++index)
    {
        CDynamicAudioStream& stream = workStreams.GetVector()[index];
        stream.SetSamplesCount(samples, true);
        stream.Clear();
    }
}

bool CChannelsSelector::RouteIntoWorkStreams(const IConstAudioStreams& inputs,
                                             int32_t samplesCount) noexcept
{
    const int32_t outputs = std::min(outputChannels, workStreams.GetCount());
    // A source the block does not carry (fewer streams than the input channel count) is none.
    const int32_t sourcesCount = std::min(inputChannels, inputs.GetCount());
    for (int32_t output = 0; output < outputs; ++output)
    {
        CDynamicAudioStream& stream = workStreams.GetVector()[output];
        try
        {
            stream.SetSamplesCount(samplesCount, false);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
        const int32_t source = routing[output % activeCount];
        if (source < 0 || source >= sourcesCount)
            ClearAudioStream(stream, samplesCount);
        else
            CopyAudioStream(inputs.GetAt(source), stream, samplesCount);
    }
    return true;
}

void CChannelsSelector::ProcessBlock(const CProcessContext& context) noexcept
{
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetCurrent());
    if (context.inputs != nullptr && context.outputs != nullptr && context.samplesCount >= 0)
    {
        // Without room for the block the outputs go silent rather than keep a stale block.
        if (RouteIntoWorkStreams(*context.inputs, context.samplesCount))
            CopyAudioStreams(workStreams, *context.outputs, context.samplesCount);
        else
            ClearAudioStreams(*context.outputs, context.samplesCount);
    }
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetNext());
}

} // namespace Mirren::Audio::DSP::Filters

// Channel routing of the input strips: parameters, routing map and the block copy through work
// streams.
#include "Mirren/Audio/DSP/Filters/ChannelsSelector.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AudioStreamReading.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ParamToInteger.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

constexpr int32_t kMostDirectOutputs = CChannelsSelector::kMostDirectOutputs;

// The addresses a block covers in a stream, from its lowest sample to one past its highest;
// empty for a stream without buffer or one whose samples are not read (silent). Compared as
// integers: the streams may lie in unrelated buffers. CSpan{} is the empty span; a plain
// declaration leaves it unset, so that a block's routes cost nothing until filled.
struct CSpan
{
    uintptr_t begin;
    uintptr_t end;
    const float* data;
    int increment;
};

// RT: the span of samplesCount samples from data at increment; empty for a null data.
[[nodiscard]] CSpan SpanOf(const float* data, int increment, int32_t samplesCount) noexcept
{
    if (data == nullptr)
        return {};
    const int64_t last = int64_t{samplesCount - 1} * increment;
    const float* low = data + std::min<int64_t>(last, 0);
    const float* high = data + std::max<int64_t>(last, 0) + 1;
    return {reinterpret_cast<uintptr_t>(low), reinterpret_cast<uintptr_t>(high), data, increment};
}

[[nodiscard]] bool Overlap(const CSpan& first, const CSpan& second) noexcept
{
    return first.data != nullptr && second.data != nullptr && first.begin < second.end &&
           second.begin < first.end;
}

// RT: target[k x targetIncrement] = read's sample k, for the samples CopyAudioStream writes
// (one for a stride of 0); nothing when the target is the source.
void CopySamples(const CSpan& read, float* target, int targetIncrement,
                 int32_t samplesCount) noexcept
{
    if (target == read.data && targetIncrement == read.increment)
        return;
    if (read.increment == 1 && targetIncrement == 1)
    {
        std::memmove(target, read.data, sizeof(float) * static_cast<size_t>(samplesCount));
        return;
    }
    const int32_t count = targetIncrement == 0 ? 1 : samplesCount;
    const std::ptrdiff_t readStride = read.increment;
    const std::ptrdiff_t targetStride = targetIncrement;
    for (int32_t sample = 0; sample < count; ++sample)
        target[sample * targetStride] = read.data[sample * readStride];
}

// One output of a block routed straight from the inputs. Filled field by field for the routed
// outputs only: a block sets up nothing for outputs it does not have.
struct CDirectRoute
{
    IAudioStream* output;
    float* target;
    // Null for none.
    const IAudioStream* source;
    // Address and stride first (begin and end 0: an empty span); the addresses they cover only
    // where a block needs them (SpanRoutes).
    CSpan written;
    CSpan read;
    // The output is its source (the same stream, or the same address and stride): copying
    // leaves the samples as they are.
    bool isInPlace;
    // The output and its source, if any, are work streams.
    bool isWork;
};

// RT: the output's side of route: false, with the output untouched, when it is silent (it may
// have a clear pending, which its address would perform at once); an audible output hands its
// address out without a change. Stream is IAudioStream, or the work stream, read inline.
template<class Stream>
[[nodiscard]] bool PointOutput(Stream& output, CDirectRoute& route) noexcept
{
    if (output.IsSilent())
        return false;
    route.target = output.GetData();
    route.written = {0, 0, route.target, output.GetIncrement()};
    return true;
}

// RT: the source's side of route: a silent source is read as zeros, from no address.
template<class Stream>
void PointSource(const Stream& source, CDirectRoute& route) noexcept
{
    if (source.IsSilent())
        return;
    const float* data = source.GetData();
    if (data != nullptr)
        route.read = {0, 0, data, source.GetIncrement()};
}

// RT: route's output and, with a source, its source, each through its own type where it is a
// work stream; false as PointOutput.
[[nodiscard]] bool PointRoute(IAudioStream& output, const IAudioStream* source,
                              CDirectRoute& route) noexcept
{
    route.output = &output;
    route.source = source;
    CDynamicAudioStream* workOutput = AsDynamicAudioStream(output);
    if (!(workOutput != nullptr ? PointOutput(*workOutput, route) : PointOutput(output, route)))
        return false;
    route.read = {};
    route.isWork = workOutput != nullptr;
    if (source != nullptr)
    {
        const CDynamicAudioStream* workSource = AsDynamicAudioStream(*source);
        route.isWork = route.isWork && workSource != nullptr;
        if (workSource != nullptr)
            PointSource(*workSource, route);
        else
            PointSource(*source, route);
    }
    route.isInPlace =
        source == &output || (route.read.data != nullptr && route.read.data == route.written.data &&
                              route.read.increment == route.written.increment);
    return true;
}

// RT: the addresses each route writes and reads. Not needed when every route is on work
// streams: each owns its buffer, so distinct work streams never overlap.
void SpanRoutes(CDirectRoute* routes, int32_t count, int32_t samplesCount) noexcept
{
    for (int32_t index = 0; index < count; ++index)
    {
        CDirectRoute& route = routes[index];
        route.written = SpanOf(route.target, route.written.increment, samplesCount);
        if (route.read.data != nullptr)
            route.read = SpanOf(route.read.data, route.read.increment, samplesCount);
    }
}

// RT: writing route first before route second reads leaves what second reads as it was.
[[nodiscard]] bool WriteSparesRead(const CDirectRoute& first, const CDirectRoute& second) noexcept
{
    // A route in place writes nothing.
    if (first.isInPlace)
        return true;
    return first.output != second.source && !Overlap(first.written, second.read);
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
    sources = routing;
    ResolveSources();
    BuildParams(std::max(create.inputsCount, 0));
}

CChannelsSelector::CChannelsSelector(const CChannelsSelector& other)
    : CBaseCoreDSPFilter(other), workStreamsCount(other.workStreamsCount),
      directSources(other.directSources), routing(other.routing), sources(other.sources),
      workStreams(other.workStreams), processInfo(other.processInfo),
      hasChannelsParam(other.hasChannelsParam), activeCount(other.activeCount)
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
    ResolveSources();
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
    workStreamsCount = workStreams.GetCount();
}

int32_t CChannelsSelector::GetSource(int32_t output, int32_t sourcesCount) const noexcept
{
    const int32_t source = sources[output];
    return source < 0 || source >= sourcesCount ? -1 : source;
}

int32_t CChannelsSelector::GetDirectSource(int32_t output, int32_t sourcesCount) const noexcept
{
    const int32_t source = directSources[static_cast<size_t>(output)];
    return source < 0 || source >= sourcesCount ? -1 : source;
}

void CChannelsSelector::ResolveSources() noexcept
{
    for (int32_t output = 0; output < sources.GetCount(); ++output)
        sources[output] = routing[output % activeCount];
    for (int32_t output = 0; output < kMostDirectOutputs; ++output)
    {
        directSources[static_cast<size_t>(output)] =
            output < sources.GetCount() ? sources[output] : -1;
    }
}

template<class Inputs, class Outputs>
CChannelsSelector::EWorkRoutes
CChannelsSelector::RouteWorkStreams(const Inputs& inputs, Outputs& outputs, int32_t routed,
                                    int32_t sourcesCount, int32_t samplesCount) noexcept
{
    constexpr size_t kMost = ChannelsSelectorLocal::kMostDirectOutputs;
    std::array<CDynamicAudioStream*, kMost> targets{};
    std::array<const CDynamicAudioStream*, kMost> sourceStreams{};
    // Left unset: the loop fills what a routed output uses.
    std::array<float*, kMost> written;
    // Null for a source that is none, silent or without buffer.
    std::array<const float*, kMost> read;
    // The addresses are taken in the general routes' order: each output's, then its source's.
    for (int32_t index = 0; index < routed; ++index)
    {
        const size_t at = static_cast<size_t>(index);
        targets[at] = AsDynamicAudioStream(outputs.GetAt(index));
        const int32_t source = GetDirectSource(index, sourcesCount);
        sourceStreams[at] = source < 0 ? nullptr : AsDynamicAudioStream(inputs.GetAt(source));
        if (targets[at] == nullptr || (source >= 0 && sourceStreams[at] == nullptr))
            return EWorkRoutes::kOtherKinds;
        if (targets[at]->IsSilent())
            return EWorkRoutes::kRefused;
        written[at] = targets[at]->GetData();
        read[at] = sourceStreams[at] == nullptr || sourceStreams[at]->IsSilent()
                       ? nullptr
                       : sourceStreams[at]->GetData();
    }
    // A route in place writes nothing; any other must not write a later route's source.
    for (size_t first = 0; first < static_cast<size_t>(routed); ++first)
    {
        if (sourceStreams[first] == targets[first])
            continue;
        for (size_t second = first + 1; second < static_cast<size_t>(routed); ++second)
        {
            if (targets[first] == sourceStreams[second])
                return EWorkRoutes::kRefused;
        }
    }
    for (size_t index = 0; index < static_cast<size_t>(routed); ++index)
    {
        if (read[index] != nullptr && written[index] != nullptr)
        {
            if (written[index] != read[index])
                std::memmove(written[index], read[index],
                             sizeof(float) * static_cast<size_t>(samplesCount));
        }
        else if (sourceStreams[index] == nullptr)
            ClearAudioStream(*targets[index], samplesCount);
        else
            CopyAudioStream(*sourceStreams[index], *targets[index], samplesCount);
    }
    return EWorkRoutes::kRouted;
}

bool CChannelsSelector::RouteDirectly(const IConstAudioStreams& inputs, IAudioStreams& outputs,
                                      int32_t samplesCount) noexcept
{
    const int32_t routed = std::min(outputChannels, workStreamsCount);
    // An empty block leaves an output as the work stream's earlier flag would have.
    if (samplesCount < 1 || routed < 1 || routed > ChannelsSelectorLocal::kMostDirectOutputs ||
        outputs.GetCount() != routed)
        return false;
    const int32_t sourcesCount = std::min(inputChannels, inputs.GetCount());
    // Work streams own their buffers: a stream is written or read by another only through the
    // same object, which the work routes compare without addresses or spans.
    // A chain hands its views: their entries are read inline.
    const CConstAudioStreamsView* inputView = AudioStreamDetail::AsStreamsView(inputs);
    CAudioStreamsView* outputView = AudioStreamDetail::AsStreamsView(outputs);
    const EWorkRoutes work =
        inputView != nullptr && outputView != nullptr
            ? RouteWorkStreams(*inputView, *outputView, routed, sourcesCount, samplesCount)
            : RouteWorkStreams(inputs, outputs, routed, sourcesCount, samplesCount);
    if (work != EWorkRoutes::kOtherKinds)
        return work == EWorkRoutes::kRouted;
    return RouteAnyStreams(inputs, outputs, routed, sourcesCount, samplesCount);
}

// Out of line: its route records would make every block set up their room on the stack.
[[gnu::noinline]] bool CChannelsSelector::RouteAnyStreams(const IConstAudioStreams& inputs,
                                                          IAudioStreams& outputs, int32_t routed,
                                                          int32_t sourcesCount,
                                                          int32_t samplesCount) noexcept
{
    using ChannelsSelectorLocal::CDirectRoute;
    // Left unset: PointRoute fills what a routed output uses.
    std::array<CDirectRoute, ChannelsSelectorLocal::kMostDirectOutputs> routes;
    bool isWork = true;
    for (int32_t index = 0; index < routed; ++index)
    {
        const int32_t source = GetDirectSource(index, sourcesCount);
        CDirectRoute& route = routes[static_cast<size_t>(index)];
        if (!ChannelsSelectorLocal::PointRoute(outputs.GetAt(index),
                                               source < 0 ? nullptr : &inputs.GetAt(source), route))
            return false;
        isWork = isWork && route.isWork;
    }
    if (!isWork)
        ChannelsSelectorLocal::SpanRoutes(routes.data(), routed, samplesCount);
    for (int32_t first = 0; first < routed; ++first)
    {
        for (int32_t second = first; second < routed; ++second)
        {
            if (!ChannelsSelectorLocal::WriteSparesRead(routes[static_cast<size_t>(first)],
                                                        routes[static_cast<size_t>(second)]))
                return false;
        }
    }
    for (int32_t index = 0; index < routed; ++index)
    {
        const CDirectRoute& route = routes[static_cast<size_t>(index)];
        // Audible into audible: the copy CopyAudioStream would make, from what is known.
        if (route.read.data != nullptr && route.target != nullptr)
            ChannelsSelectorLocal::CopySamples(route.read, route.target, route.written.increment,
                                               samplesCount);
        else if (route.source == nullptr)
            ClearAudioStream(*route.output, samplesCount);
        else
            CopyAudioStream(*route.source, *route.output, samplesCount);
    }
    return true;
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
        const int32_t source = GetSource(output, sourcesCount);
        if (source < 0)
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
        // The work streams are only needed when an output lies on an input that is still to
        // be read. Without room for the block the outputs go silent rather than keep a stale
        // block.
        const bool routed = RouteDirectly(*context.inputs, *context.outputs, context.samplesCount);
        if (!routed && RouteIntoWorkStreams(*context.inputs, context.samplesCount))
            CopyAudioStreams(workStreams, *context.outputs, context.samplesCount);
        else if (!routed)
            ClearAudioStreams(*context.outputs, context.samplesCount);
    }
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetNext());
}

} // namespace Mirren::Audio::DSP::Filters

// The multi-bus summer: routing matrix, groups and the per-branch sum.
#include "PluginsFilters/MultiBusSummer.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AudioStreamReading.h"
#include "Mirren/Audio/DSP/FilterParallelizer.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ParamToInteger.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace PluginsFilters
{

namespace
{

using Mirren::Audio::DSP::CProcessContext;
using Mirren::DataModel::Objects::CParamInfo;

[[nodiscard]] int32_t NonNegative(int32_t value) noexcept
{
    return value < 0 ? 0 : value;
}

// The parallel group's own definition, so that both sides always agree on what starts a pass.
[[nodiscard]] bool IsPassMarker(const CProcessContext& context) noexcept
{
    return Mirren::Audio::DSP::CFilterParallelizer::IsBlockStartMarker(context);
}

[[nodiscard]] Mirren::Audio::DSP::CProcessInfo OneConfiguration(int32_t inputs, int32_t outputs)
{
    const Mirren::Audio::DSP::CIOConfiguration configuration(inputs, outputs);
    return Mirren::Audio::DSP::CProcessInfo(1, &configuration, 0);
}

// Samples summed per step of the one-pass sum: a piece of the output stays in the first-level
// cache while every source is added to it.
constexpr int kSumPiece = 256;

// RT: target[k x stride] = data[0][k] + data[1][k] + ... for k < n, each addition rounded to
// float in source order, as a copy of the first source followed by one addition per source
// would leave it. count >= 1.
void SumSourcesInOnePass(const float* const* data, const int* increments, int count, float* target,
                         std::ptrdiff_t stride, int n) noexcept
{
    bool contiguous = stride == 1;
    for (int source = 0; source < count; ++source)
        contiguous = contiguous && increments[source] == 1;
    if (!contiguous)
    {
        for (int k = 0; k < n; ++k)
        {
            float sum = data[0][static_cast<std::ptrdiff_t>(k) * increments[0]];
            for (int source = 1; source < count; ++source)
                sum += data[source][static_cast<std::ptrdiff_t>(k) * increments[source]];
            target[k * stride] = sum;
        }
        return;
    }
    for (int k = 0; k < n; k += kSumPiece)
    {
        const int length = std::min(kSumPiece, n - k);
        float* piece = target + k;
        if (data[0] != target)
            std::memcpy(piece, data[0] + k, sizeof(float) * static_cast<size_t>(length));
        for (int source = 1; source < count; ++source)
        {
            const float* samples = data[source] + k;
            for (int j = 0; j < length; ++j)
                piece[j] += samples[j];
        }
    }
}

} // namespace

CMultiBusSummer::CMultiBusSummer(const CConfig& config)
    : channelsPerBus(NonNegative(config.channelsPerBus)), inputsCount(config.inputsCount),
      outputBusesCount(NonNegative(config.outputBusesCount)),
      groupsCount(NonNegative(config.groupsCount)), allRoutesOn(config.allRoutesOn),
      processInfo(
          OneConfiguration(channelsPerBus, channelsPerBus * (groupsCount + 1) * outputBusesCount))
{
    routes.assign(inputsCount, std::vector<uint8_t>(static_cast<size_t>(outputBusesCount), 0));
    for (std::vector<uint8_t>& row : routes)
    {
        for (int32_t bus = 0; bus < outputBusesCount; ++bus)
            row[static_cast<size_t>(bus)] = allRoutesOn || bus == 0 ? 1 : 0;
    }
    if (groupsCount > 0)
        groups.assign(inputsCount, 0);
    // One more for an audible output that the sum adds to.
    sourceData.assign(inputsCount + 1, nullptr);
    sourceIncrements.assign(inputsCount + 1, 0);
    BuildParams();
}

CMultiBusSummer::CMultiBusSummer(const CMultiBusSummer& other)
    : CBaseCoreDSPFilter(other), channelsPerBus(other.channelsPerBus),
      inputsCount(other.inputsCount), outputBusesCount(other.outputBusesCount),
      groupsCount(other.groupsCount), allRoutesOn(other.allRoutesOn), routes(other.routes),
      groups(other.groups), currentInput(0), processInfo(other.processInfo),
      sourceData(other.sourceData), sourceIncrements(other.sourceIncrements)
{
}

void CMultiBusSummer::BuildParams()
{
    const int64_t routesCount = int64_t{inputsCount} * outputBusesCount;
    inputParams.Reserve(static_cast<int>(routesCount + (groupsCount > 0 ? inputsCount : 0)));
    Mirren::Core::CCharString name;
    for (uint32_t input = 0; input < inputsCount; ++input)
    {
        for (int32_t bus = 0; bus < outputBusesCount; ++bus)
        {
            (void)name.Format("IN%u->OUT%d", input, bus);
            const double defaultValue = allRoutesOn || bus == 0 ? 1.0 : 0.0;
            inputParams.Add(CParamInfo(
                Mirren::DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, defaultValue, name.c_str(),
                nullptr, nullptr, new Mirren::DataModel::Objects::CEnumToText("Off;On", 0, false)));
        }
    }
    if (groupsCount == 0)
        return;
    for (uint32_t input = 0; input < inputsCount; ++input)
    {
        (void)name.Format("IN%u Group", input);
        inputParams.Add(CParamInfo(
            Mirren::DataModel::Objects::kParamTypeInteger, 0.0, groupsCount, 0.0, name.c_str(),
            nullptr, nullptr,
            new Mirren::DataModel::Objects::CParamValueToText("%.0f", false, "{value}")));
    }
}

const Mirren::Audio::DSP::IConstFilterProductInfo* CMultiBusSummer::GetProductInfo() const
{
    namespace Effects = Mirren::Audio::DSP::Filters;
    static const Mirren::Audio::DSP::CFilterProductInfo info(
        Effects::kEffectVendor, "Multi-Out Busses Summing Box", "1", Effects::kEffectCopyright, "",
        Effects::kEffectCategory);
    return &info;
}

void CMultiBusSummer::OnInputsChanged(
    const Mirren::Containers::IConstValueVector<double>& values) noexcept
{
    const int32_t routesCount = static_cast<int32_t>(inputsCount) * outputBusesCount;
    const int32_t expected =
        routesCount + (groupsCount > 0 ? static_cast<int32_t>(inputsCount) : 0);
    if (values.GetCount() < expected)
        return;
    for (uint32_t input = 0; input < inputsCount; ++input)
    {
        for (int32_t bus = 0; bus < outputBusesCount; ++bus)
        {
            const int32_t index = static_cast<int32_t>(input) * outputBusesCount + bus;
            routes[input][static_cast<size_t>(bus)] = values.GetAt(index) > 0.5 ? 1 : 0;
        }
        if (groupsCount > 0)
        {
            const double value = values.GetAt(routesCount + static_cast<int32_t>(input));
            groups[input] = Mirren::Audio::DSP::Filters::ParamToInteger(value, 0, groupsCount);
        }
    }
}

bool CMultiBusSummer::HasStreamsFor(const CProcessContext& context) const noexcept
{
    if (inputChannels > 0 &&
        (context.inputs == nullptr || context.inputs->GetCount() < inputChannels))
        return false;
    if (outputChannels > 0 &&
        (context.outputs == nullptr || context.outputs->GetCount() < outputChannels))
        return false;
    return true;
}

void CMultiBusSummer::ProcessBlock(const CProcessContext& context) noexcept
{
    RunBranch(context, true);
}

bool CMultiBusSummer::ProcessSilence(const CProcessContext& context) noexcept
{
    silenceMode = true;
    RunBranch(context, false);
    return false;
}

void CMultiBusSummer::RunBranch(const CProcessContext& context, bool sum) noexcept
{
    if (IsPassMarker(context))
    {
        currentInput = 0;
        return;
    }
    if (currentInput >= inputsCount || !HasStreamsFor(context))
        return;
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetCurrent());
    if (currentInput == 0 && context.outputs != nullptr)
        Mirren::Audio::DSP::ClearAudioStreams(*context.outputs, context.samplesCount);
    if (sum)
        AddBranch(context, currentInput);
    ++currentInput;
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetNext());
}

void CMultiBusSummer::AddBranch(const CProcessContext& context, uint32_t input) noexcept
{
    if (context.inputs == nullptr || context.outputs == nullptr || channelsPerBus == 0)
        return;
    const int32_t busWidth = channelsPerBus * (groupsCount + 1);
    // Fewer outputs than the full layout leave the last busses out.
    const int32_t busesPresent = std::min(outputBusesCount, outputChannels / busWidth);
    const int32_t channels = std::min(channelsPerBus, inputChannels);
    const int32_t groupOffset = groups.empty() ? 0 : channelsPerBus * groups[input];
    for (int32_t bus = 0; bus < busesPresent; ++bus)
    {
        if (routes[input][static_cast<size_t>(bus)] == 0)
            continue;
        const int32_t base = busWidth * bus + groupOffset;
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            Mirren::Audio::DSP::AddAudioStream(context.inputs->GetAt(channel),
                                               context.outputs->GetAt(base + channel),
                                               context.samplesCount);
        }
    }
}

bool CMultiBusSummer::SumBranches(const Mirren::Audio::DSP::IConstAudioStreams* const* branches,
                                  int32_t branchCount, int32_t branchWidth,
                                  Mirren::Audio::DSP::IAudioStreams& outputs,
                                  int32_t samplesCount) noexcept
{
    // Every per-branch call would be refused (see HasStreamsFor): left to them.
    if ((inputChannels > 0 && branchWidth < inputChannels) ||
        (outputChannels > 0 && outputs.GetCount() < outputChannels))
        return false;
    // What the marker and the Process calls leave in the base filter.
    silenceCounter = 0;
    silenceMode = false;
    signalSeen = signalSeen || (branchCount > 0 && samplesCount > 0);
    const uint32_t calls = std::min(static_cast<uint32_t>(std::max(branchCount, 0)), inputsCount);
    currentInput = calls;
    if (calls == 0)
        return true;
    // The first call clears the busses it is given (a bypassed branch is given none).
    if (branches[0] != nullptr)
        Mirren::Audio::DSP::ClearAudioStreams(outputs, samplesCount);
    if (channelsPerBus == 0 || samplesCount < 1)
        return true;
    const int32_t busWidth = channelsPerBus * (groupsCount + 1);
    const int32_t busesPresent = std::min(outputBusesCount, outputChannels / busWidth);
    const int32_t channels = std::min({channelsPerBus, inputChannels, branchWidth});
    for (int32_t bus = 0; bus < busesPresent; ++bus)
    {
        for (int32_t group = 0; group <= groupsCount; ++group)
        {
            const int32_t base = busWidth * bus + channelsPerBus * group;
            for (int32_t channel = 0; channel < channels; ++channel)
                SumChannel(branches, calls, bus, group, channel, outputs.GetAt(base + channel),
                           samplesCount);
        }
    }
    return true;
}

void CMultiBusSummer::SumChannel(const Mirren::Audio::DSP::IConstAudioStreams* const* branches,
                                 uint32_t calls, int32_t bus, int32_t group, int32_t channel,
                                 Mirren::Audio::DSP::IAudioStream& target,
                                 int32_t samplesCount) noexcept
{
    namespace Detail = Mirren::Audio::DSP::AudioStreamDetail;
    // Slot 0 is kept for the target itself when it already holds audio.
    int count = 1;
    for (uint32_t input = 0; input < calls; ++input)
    {
        const Mirren::Audio::DSP::IConstAudioStreams* branch = branches[input];
        const int32_t inputGroup = groups.empty() ? 0 : groups[input];
        if (branch == nullptr || inputGroup != group ||
            routes[input][static_cast<size_t>(bus)] == 0 || channel >= branch->GetCount())
            continue;
        // A silent source, or one without buffer, adds nothing, as in AddAudioStream.
        const Detail::CSourceView view = Detail::Read(branch->GetAt(channel));
        if (view.data == &Detail::kZeroSample)
            continue;
        sourceData[static_cast<size_t>(count)] = view.data;
        sourceIncrements[static_cast<size_t>(count)] = view.increment;
        ++count;
    }
    if (count == 1)
        return;
    const bool wasSilent = target.IsSilent();
    const int increment = target.GetIncrement();
    float* data = target.GetData();
    if (data == nullptr)
        return;
    // A silent target starts from a copy of the first source; an audible one is added to.
    const int first = wasSilent ? 1 : 0;
    sourceData[0] = data;
    sourceIncrements[0] = increment;
    // A stride of 0 holds one float: the sum happens once, for sample 0.
    const int written = increment == 0 ? std::min(samplesCount, 1) : samplesCount;
    SumSourcesInOnePass(sourceData.data() + first, sourceIncrements.data() + first, count - first,
                        data, increment == 0 ? 1 : increment, written);
}

} // namespace PluginsFilters

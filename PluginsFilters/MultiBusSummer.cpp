// The multi-bus summer: routing matrix, groups and the per-branch sum.
#include "PluginsFilters/MultiBusSummer.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AudioStreamReading.h"
#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"
#include "Mirren/Audio/DSP/FilterParallelizer.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ParamToInteger.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <typeinfo>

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

// Floats summed per step of the contiguous sums: four registers of sums stay live across the
// sources, enough independent additions to keep the adder busy.
constexpr int kSse2Lanes = 4;
constexpr int kSse2Step = 4 * kSse2Lanes;
constexpr int kAvxLanes = 8;
constexpr int kAvxStep = 4 * kAvxLanes;

// RT: target[k] = data[0][k] + data[1][k] + ... from sample first to n, one float at a time.
void SumTail(const float* const* data, int count, float* target, int first, int n) noexcept
{
    for (int k = first; k < n; ++k)
    {
        float sum = data[0][k];
        for (int source = 1; source < count; ++source)
            sum += data[source][k];
        target[k] = sum;
    }
}

// RT: the contiguous sum with four floats per register. Each sum stays in a register from the
// first source to the last, so every sample sees the same additions in the same order as the
// one-float loop, and the target is written once. The target may be data[0].
void SumContiguousSse2(const float* const* data, int count, float* target, int n) noexcept
{
    int k = 0;
    for (; k + kSse2Step <= n; k += kSse2Step)
    {
        const float* first = data[0] + k;
        __m128 sum0 = _mm_loadu_ps(first);
        __m128 sum1 = _mm_loadu_ps(first + kSse2Lanes);
        __m128 sum2 = _mm_loadu_ps(first + 2 * kSse2Lanes);
        __m128 sum3 = _mm_loadu_ps(first + 3 * kSse2Lanes);
        for (int source = 1; source < count; ++source)
        {
            const float* samples = data[source] + k;
            sum0 = _mm_add_ps(sum0, _mm_loadu_ps(samples));
            sum1 = _mm_add_ps(sum1, _mm_loadu_ps(samples + kSse2Lanes));
            sum2 = _mm_add_ps(sum2, _mm_loadu_ps(samples + 2 * kSse2Lanes));
            sum3 = _mm_add_ps(sum3, _mm_loadu_ps(samples + 3 * kSse2Lanes));
        }
        _mm_storeu_ps(target + k, sum0);
        _mm_storeu_ps(target + k + kSse2Lanes, sum1);
        _mm_storeu_ps(target + k + 2 * kSse2Lanes, sum2);
        _mm_storeu_ps(target + k + 3 * kSse2Lanes, sum3);
    }
    for (; k + kSse2Lanes <= n; k += kSse2Lanes)
    {
        __m128 sum = _mm_loadu_ps(data[0] + k);
        for (int source = 1; source < count; ++source)
            sum = _mm_add_ps(sum, _mm_loadu_ps(data[source] + k));
        _mm_storeu_ps(target + k, sum);
    }
    SumTail(data, count, target, k, n);
}

// RT: the same sum with eight floats per register, for processors with AVX2 (the run-time
// check is made once, see kSumContiguous). Additions only: no contraction can change a bit.
__attribute__((target("avx2"))) void SumContiguousAvx2(const float* const* data, int count,
                                                       float* target, int n) noexcept
{
    int k = 0;
    for (; k + kAvxStep <= n; k += kAvxStep)
    {
        const float* first = data[0] + k;
        __m256 sum0 = _mm256_loadu_ps(first);
        __m256 sum1 = _mm256_loadu_ps(first + kAvxLanes);
        __m256 sum2 = _mm256_loadu_ps(first + 2 * kAvxLanes);
        __m256 sum3 = _mm256_loadu_ps(first + 3 * kAvxLanes);
        for (int source = 1; source < count; ++source)
        {
            const float* samples = data[source] + k;
            sum0 = _mm256_add_ps(sum0, _mm256_loadu_ps(samples));
            sum1 = _mm256_add_ps(sum1, _mm256_loadu_ps(samples + kAvxLanes));
            sum2 = _mm256_add_ps(sum2, _mm256_loadu_ps(samples + 2 * kAvxLanes));
            sum3 = _mm256_add_ps(sum3, _mm256_loadu_ps(samples + 3 * kAvxLanes));
        }
        _mm256_storeu_ps(target + k, sum0);
        _mm256_storeu_ps(target + k + kAvxLanes, sum1);
        _mm256_storeu_ps(target + k + 2 * kAvxLanes, sum2);
        _mm256_storeu_ps(target + k + 3 * kAvxLanes, sum3);
    }
    for (; k + kAvxLanes <= n; k += kAvxLanes)
    {
        __m256 sum = _mm256_loadu_ps(data[0] + k);
        for (int source = 1; source < count; ++source)
            sum = _mm256_add_ps(sum, _mm256_loadu_ps(data[source] + k));
        _mm256_storeu_ps(target + k, sum);
    }
    SumTail(data, count, target, k, n);
}

using SumContiguousFunction = void (*)(const float* const*, int, float*, int) noexcept;

// Not RT: the contiguous sum for this processor, or the SSE2 one when wide sums are not allowed.
[[nodiscard]] SumContiguousFunction ChooseSumContiguous(bool allowWide) noexcept
{
    if (!allowWide)
        return SumContiguousSse2;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? SumContiguousAvx2 : SumContiguousSse2;
}

// RT: target[k x stride] = data[0][k] + data[1][k] + ... for k < n, each addition rounded to
// float in source order, as a copy of the first source followed by one addition per source
// would leave it. count >= 1. No source but data[0] may be the target: the group's sum streams
// are its own, never a branch's. contiguous: stride and every increment are 1, so that
// sumContiguous (one of the SumContiguous functions, with the same bits) may take it.
void SumSourcesInOnePass(const float* const* data, const int* increments, int count, float* target,
                         std::ptrdiff_t stride, int n, bool contiguous,
                         SumContiguousFunction sumContiguous) noexcept
{
    if (contiguous)
    {
        sumContiguous(data, count, target, n);
        return;
    }
    for (int k = 0; k < n; ++k)
    {
        float sum = data[0][static_cast<std::ptrdiff_t>(k) * increments[0]];
        for (int source = 1; source < count; ++source)
            sum += data[source][static_cast<std::ptrdiff_t>(k) * increments[source]];
        target[k * stride] = sum;
    }
}

// RT: Read for a stream of either kind: a work stream's flag and buffer are read inline, any
// other stream through its interface, with the same result. Always inline: a call would cost
// as much as the reads it saves.
[[nodiscard, gnu::always_inline]] inline Mirren::Audio::DSP::AudioStreamDetail::CSourceView
ReadSource(const Mirren::Audio::DSP::IAudioStream& stream) noexcept
{
    namespace Detail = Mirren::Audio::DSP::AudioStreamDetail;
    const Mirren::Audio::DSP::CDynamicAudioStream* workStream =
        Mirren::Audio::DSP::AsDynamicAudioStream(stream);
    if (workStream == nullptr)
        return Detail::Read(stream);
    if (workStream->IsSilent())
        return Detail::ReadZeros();
    const float* data = workStream->GetData();
    return data == nullptr ? Detail::ReadZeros() : Detail::CSourceView{data, 1};
}

// RT: streams as the exact type Streams when that is their type, else null: then their calls
// are direct and inline. The type information is compared by address, as AsDynamicAudioStream
// does; a copy of it elsewhere only sends the streams through their interface.
template<class Streams, class Interface>
[[nodiscard]] Streams* AsExactly(Interface& streams) noexcept
{
    if (&typeid(streams) != &typeid(Streams))
        return nullptr;
    if constexpr (std::is_const_v<Interface>)
        return static_cast<Streams*>(dynamic_cast<const void*>(&streams));
    else
        return static_cast<Streams*>(dynamic_cast<void*>(&streams));
}

// RT: hands add(channel, view) where each of the first channels channels of branch is read, for
// the channels the branch has. Streams is the branch's own type when known (a parallel group
// hands its branches' output views), else the interface.
template<class Streams, class Add>
void ReadBranchChannels(const Streams& branch, int32_t channels, const Add& add) noexcept
{
    const int32_t present = std::min(channels, branch.GetCount());
    for (int32_t channel = 0; channel < present; ++channel)
        add(channel, ReadSource(branch.GetAt(channel)));
}

// Where the count collected sources of one output channel are read: slot 0 is the target's,
// the sources follow from slot 1.
struct CCollectedSources
{
    const float** data;
    int* increments;
    int count;
    // Every source is read with increment 1.
    bool contiguous;
};

// RT: target becomes the sum of the collected sources, added in branch order to what it holds,
// or to nothing when it is silent or clears is set (the pass clears its outputs). Stream is
// the target's own type when it is a work stream (its calls are then inline), else the
// interface.
template<class Stream>
void SumIntoTarget(Stream& target, const CCollectedSources& sources, bool clears,
                   int32_t samplesCount, SumContiguousFunction sumContiguous) noexcept
{
    // A target that the clear would make silent would start from a copy of the first source:
    // the copy goes straight over it, neither zeroing it first nor reading it. A clear that
    // stops short of the stream's end leaves zeros that stay audible and are added to.
    const bool overwrites = clears && target.GetSamplesCount() == samplesCount;
    if (clears && !overwrites)
        Mirren::Audio::DSP::ClearAudioStream(target, samplesCount);
    const bool wasSilent = overwrites || target.IsSilent();
    const int increment = target.GetIncrement();
    float* data = target.GetData();
    if (data == nullptr)
        return;
    // A silent target starts from a copy of the first source; an audible one is added to.
    const int first = wasSilent ? 1 : 0;
    sources.data[0] = data;
    sources.increments[0] = increment;
    // A stride of 0 holds one float: the sum happens once, for sample 0.
    const int written = increment == 0 ? std::min(samplesCount, 1) : samplesCount;
    const std::ptrdiff_t stride = increment == 0 ? 1 : increment;
    const bool contiguous = stride == 1 && sources.contiguous && (first == 1 || increment == 1);
    SumSourcesInOnePass(sources.data + first, sources.increments + first,
                        sources.count + 1 - first, data, stride, written, contiguous,
                        sumContiguous);
}

// RT: target becomes the sum of the collected sources, added in branch order to what it holds,
// or to nothing when it is silent or clears is set (the pass clears its outputs); without
// sources it is only cleared when clears is set. Stream: a work stream, or the interface.
template<class Stream>
void SumChannel(const CCollectedSources& sources, bool clears, Stream& target,
                int32_t samplesCount, SumContiguousFunction sumContiguous) noexcept
{
    if (sources.count == 0)
    {
        if (clears)
            Mirren::Audio::DSP::ClearAudioStream(target, samplesCount);
        return;
    }
    if constexpr (std::is_same_v<Stream, Mirren::Audio::DSP::CDynamicAudioStream>)
    {
        SumIntoTarget(target, sources, clears, samplesCount, sumContiguous);
    }
    else if (auto* workStream = Mirren::Audio::DSP::AsDynamicAudioStream(target))
    {
        SumIntoTarget(*workStream, sources, clears, samplesCount, sumContiguous);
    }
    else
    {
        SumIntoTarget(target, sources, clears, samplesCount, sumContiguous);
    }
}

// Where each list of the summer's block state starts, in bytes, each at a multiple of 8 so
// that every list is aligned for its type; in the order a pass reads them.
struct CBlockStateLayout
{
    CBlockStateLayout(uint32_t inputs, int32_t channelsPerBus, int32_t outputBuses, int32_t groups)
    {
        const size_t lists = static_cast<size_t>(outputBuses) * static_cast<size_t>(groups + 1);
        const size_t listChannels = lists * static_cast<size_t>(channelsPerBus);
        // An input reaches at most one list per bus, in each channel; one more entry per slot
        // for an audible output that the sum adds to.
        const size_t sources = listChannels + size_t{inputs} * static_cast<size_t>(outputBuses) *
                                                  static_cast<size_t>(channelsPerBus);
        size_t at = 0;
        const auto place = [&at](size_t bytes)
        {
            const size_t start = at;
            at += (bytes + 7) / 8 * 8;
            return start;
        };
        inputListCounts = place(inputs * sizeof(uint32_t));
        inputLists = place(size_t{inputs} * lists * sizeof(uint32_t));
        sourceStarts = place(listChannels * sizeof(uint32_t));
        sourceCounts = place(listChannels * sizeof(int));
        sourcesContiguous = place(listChannels);
        sourceIncrements = place(sources * sizeof(int));
        sourceData = place(sources * sizeof(const float*));
        bytes = at;
    }

    size_t inputListCounts = 0;
    size_t inputLists = 0;
    size_t sourceStarts = 0;
    size_t sourceCounts = 0;
    size_t sourcesContiguous = 0;
    size_t sourceIncrements = 0;
    size_t sourceData = 0;
    size_t bytes = 0;
};

[[nodiscard]] size_t BlockStateBytes(uint32_t inputs, int32_t channelsPerBus, int32_t outputBuses,
                                     int32_t groups) noexcept
{
    return CBlockStateLayout(inputs, channelsPerBus, outputBuses, groups).bytes;
}

} // namespace

CMultiBusSummer::CMultiBusSummer(const CConfig& config)
    : channelsPerBus(NonNegative(config.channelsPerBus)), inputsCount(config.inputsCount),
      outputBusesCount(NonNegative(config.outputBusesCount)),
      groupsCount(NonNegative(config.groupsCount)), allRoutesOn(config.allRoutesOn),
      allowWideSums(config.allowWideSums), sumContiguous(ChooseSumContiguous(allowWideSums)),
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
    blockState.assign(BlockStateBytes(inputsCount, channelsPerBus, outputBusesCount, groupsCount),
                      std::byte{0});
    PointIntoBlockState();
    ListRoutedInputs();
    BuildParams();
}

CMultiBusSummer::CMultiBusSummer(const CMultiBusSummer& other)
    : CBaseCoreDSPFilter(other), channelsPerBus(other.channelsPerBus),
      inputsCount(other.inputsCount), outputBusesCount(other.outputBusesCount),
      groupsCount(other.groupsCount), allRoutesOn(other.allRoutesOn),
      allowWideSums(other.allowWideSums), currentInput(0), sumContiguous(other.sumContiguous),
      routes(other.routes), groups(other.groups), processInfo(other.processInfo),
      blockState(other.blockState)
{
    PointIntoBlockState();
}

void CMultiBusSummer::PointIntoBlockState() noexcept
{
    const CBlockStateLayout layout(inputsCount, channelsPerBus, outputBusesCount, groupsCount);
    std::byte* const base = blockState.data();
    inputListCounts = reinterpret_cast<uint32_t*>(base + layout.inputListCounts);
    inputLists = reinterpret_cast<uint32_t*>(base + layout.inputLists);
    sourceStarts = reinterpret_cast<uint32_t*>(base + layout.sourceStarts);
    sourceCounts = reinterpret_cast<int*>(base + layout.sourceCounts);
    sourcesContiguous = reinterpret_cast<uint8_t*>(base + layout.sourcesContiguous);
    sourceIncrements = reinterpret_cast<int*>(base + layout.sourceIncrements);
    sourceData = reinterpret_cast<const float**>(base + layout.sourceData);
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
    ListRoutedInputs();
}

void CMultiBusSummer::ListRoutedInputs() noexcept
{
    const size_t lists = static_cast<size_t>(outputBusesCount) * (groupsCount + 1);
    for (uint32_t input = 0; input < inputsCount; ++input)
    {
        const int32_t group = groups.empty() ? 0 : groups[input];
        uint32_t count = 0;
        for (int32_t bus = 0; bus < outputBusesCount; ++bus)
        {
            if (routes[input][static_cast<size_t>(bus)] == 0)
                continue;
            inputLists[input * lists + count] =
                static_cast<uint32_t>((bus * (groupsCount + 1) + group) * channelsPerBus);
            ++count;
        }
        inputListCounts[input] = count;
    }
    // Each slot's sources lie after the previous slot's, with room for every input routed to
    // its list: the entries a pass writes stay together.
    uint32_t start = 0;
    for (size_t list = 0; list < lists; ++list)
    {
        uint32_t routedCount = 0;
        for (uint32_t input = 0; input < inputsCount; ++input)
        {
            const uint32_t* const reached = inputLists + input * lists;
            routedCount += static_cast<uint32_t>(
                std::count(reached, reached + inputListCounts[input],
                           static_cast<uint32_t>(list * static_cast<size_t>(channelsPerBus))));
        }
        for (int32_t channel = 0; channel < channelsPerBus; ++channel)
        {
            sourceStarts[list * static_cast<size_t>(channelsPerBus) +
                         static_cast<size_t>(channel)] = start;
            start += routedCount + 1;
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
    const bool clears = branches[0] != nullptr;
    if (channelsPerBus == 0 || samplesCount < 1)
    {
        if (clears)
            Mirren::Audio::DSP::ClearAudioStreams(outputs, samplesCount);
        return true;
    }
    const int32_t busWidth = channelsPerBus * (groupsCount + 1);
    const int32_t busesPresent = std::min(outputBusesCount, outputChannels / busWidth);
    const int32_t channels = std::min({channelsPerBus, inputChannels, branchWidth});
    CollectSources(branches, calls, channels);
    // A group's sum streams are work streams: read without virtual calls.
    auto* const workOutputs = AsExactly<Mirren::Audio::DSP::CDynamicAudioStreams>(outputs);
    const int32_t outputCount = outputs.GetCount();
    // Output index = list x channelsPerBus + channel, list = bus x (g + 1) + group, counted
    // along.
    int32_t bus = 0;
    int32_t group = 0;
    int32_t channel = 0;
    for (int32_t index = 0; index < outputCount; ++index)
    {
        const size_t slot = static_cast<size_t>(index);
        const CCollectedSources sources{
            sourceData + sourceStarts[slot], sourceIncrements + sourceStarts[slot],
            bus < busesPresent && channel < channels ? sourceCounts[slot] : 0,
            sourcesContiguous[slot] != 0};
        if (workOutputs != nullptr)
            SumChannel(sources, clears, workOutputs->GetVector()[index], samplesCount,
                       sumContiguous);
        else
            SumChannel(sources, clears, outputs.GetAt(index), samplesCount, sumContiguous);
        if (++channel < channelsPerBus)
            continue;
        channel = 0;
        if (++group <= groupsCount)
            continue;
        group = 0;
        ++bus;
    }
    return true;
}

void CMultiBusSummer::CollectSources(
    const Mirren::Audio::DSP::IConstAudioStreams* const* branches, uint32_t calls,
    int32_t channels) noexcept
{
    namespace Detail = Mirren::Audio::DSP::AudioStreamDetail;
    const size_t lists = static_cast<size_t>(outputBusesCount) * (groupsCount + 1);
    const size_t listChannels = lists * static_cast<size_t>(channelsPerBus);
    // In locals: the lists are written through pointers that, as far as the compiler knows,
    // might point at these members, which it would then read again for every source.
    const uint32_t* const starts = sourceStarts;
    int* const counts = sourceCounts;
    uint8_t* const contiguous = sourcesContiguous;
    const float** const collectedData = sourceData;
    int* const collectedIncrements = sourceIncrements;
    std::fill(counts, counts + listChannels, 0);
    std::fill(contiguous, contiguous + listChannels, uint8_t{1});
    for (uint32_t input = 0; input < calls; ++input)
    {
        const uint32_t listCount = inputListCounts[input];
        // An input routed nowhere is never read.
        if (listCount == 0)
            continue;
        const uint32_t* const firstSlots = inputLists + input * lists;
        // Inputs are read in order: each list's sources stay in branch order.
        const auto add = [&](int32_t channel, const Detail::CSourceView& view)
        {
            // A silent source, or one without buffer, adds nothing, as in AddAudioStream.
            if (view.data == &Detail::kZeroSample)
                return;
            for (uint32_t index = 0; index < listCount; ++index)
            {
                const size_t slot = firstSlots[index] + static_cast<size_t>(channel);
                const size_t at = starts[slot] + static_cast<size_t>(++counts[slot]);
                collectedData[at] = view.data;
                collectedIncrements[at] = view.increment;
                if (view.increment != 1)
                    contiguous[slot] = 0;
            }
        };
        const Mirren::Audio::DSP::IConstAudioStreams* branch = branches[input];
        if (branch == nullptr)
            continue;
        if (const auto* view = AsExactly<const Mirren::Audio::DSP::CAudioStreamsView>(*branch))
            ReadBranchChannels(*view, channels, add);
        else
            ReadBranchChannels(*branch, channels, add);
    }
}

} // namespace PluginsFilters

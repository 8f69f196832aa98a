// The latency compensation filter: delay lines and the per-frame mix-down.
#include "PluginsFilters/CorvexLatencyFilter.h"

#include "Mirren/Audio/DSP/AudioStreamReading.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include <immintrin.h>

namespace PluginsFilters
{

namespace
{

[[nodiscard]] Mirren::Audio::DSP::CProcessInfo OnlyConfiguration(int32_t inputs, int32_t outputs)
{
    const Mirren::Audio::DSP::CIOConfiguration configuration(inputs, outputs);
    return Mirren::Audio::DSP::CProcessInfo(1, &configuration, 0);
}

// RT: the differences that adding +0 makes to values[index ...) from index on, one value at a
// time: the tail the vector loops leave.
[[nodiscard]] uint32_t ZeroAddedTail(const float* values, int32_t index, int32_t count) noexcept
{
    uint32_t changed = 0;
    for (; index < count; ++index)
    {
        changed |=
            std::bit_cast<uint32_t>(values[index] + 0.0f) ^ std::bit_cast<uint32_t>(values[index]);
    }
    return changed;
}

// RT: ChangesWithZeroAdded with 4-float vectors, two sums of differences at a time so that the
// loop waits on neither.
[[nodiscard]] bool ChangesWithZeroAddedSSE2(const float* values, int32_t count) noexcept
{
    constexpr int32_t kStep = 8;
    const __m128 zero = _mm_setzero_ps();
    __m128 first = zero;
    __m128 second = zero;
    int32_t index = 0;
    for (; index + kStep <= count; index += kStep)
    {
        const __m128 low = _mm_loadu_ps(values + index);
        const __m128 high = _mm_loadu_ps(values + index + 4);
        first = _mm_or_ps(first, _mm_xor_ps(_mm_add_ps(low, zero), low));
        second = _mm_or_ps(second, _mm_xor_ps(_mm_add_ps(high, zero), high));
    }
    // Every byte of a lane whose differences are all clear compares equal to 0.
    constexpr int kAllEqual = 0xFFFF;
    const __m128i differences = _mm_castps_si128(_mm_or_ps(first, second));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(differences, _mm_setzero_si128())) != kAllEqual)
        return true;
    return ZeroAddedTail(values, index, count) != 0;
}

// RT: the same with 8-float vectors; the same additions lane by lane, so the same answer.
__attribute__((target("avx2"))) [[nodiscard]] bool ChangesWithZeroAddedAVX2(const float* values,
                                                                            int32_t count) noexcept
{
    constexpr int32_t kStep = 16;
    const __m256 zero = _mm256_setzero_ps();
    __m256 first = zero;
    __m256 second = zero;
    int32_t index = 0;
    for (; index + kStep <= count; index += kStep)
    {
        const __m256 low = _mm256_loadu_ps(values + index);
        const __m256 high = _mm256_loadu_ps(values + index + 8);
        first = _mm256_or_ps(first, _mm256_xor_ps(_mm256_add_ps(low, zero), low));
        second = _mm256_or_ps(second, _mm256_xor_ps(_mm256_add_ps(high, zero), high));
    }
    const __m256i differences = _mm256_castps_si256(_mm256_or_ps(first, second));
    if (!_mm256_testz_si256(differences, differences))
        return true;
    return ZeroAddedTail(values, index, count) != 0;
}

// Read once: whether the processor runs the 8-float loop. The features are read first, since
// static initialisation may come before the run-time library's own.
const bool kHasAVX2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// RT: output[i] = live[i] + 0, which is what adding a line of zeros gives to the bit. live may
// be output.
void AddZeros(const float* live, float* output, int32_t count) noexcept
{
    // The vector loops straight, as ChangesWithZeroAdded picks them.
    if (output == live &&
        !(kHasAVX2 ? ChangesWithZeroAddedAVX2(live, count) : ChangesWithZeroAddedSSE2(live, count)))
        return;
    for (int32_t index = 0; index < count; ++index)
        output[index] = live[index] + 0.0f;
}

// RT: the block's first input when the block carries the area's inputs and that one is a work
// stream, else null: the one look a block of other streams pays before it takes the frame
// loop's binding.
[[nodiscard]] const Mirren::Audio::DSP::CDynamicAudioStream*
FirstWorkInput(const Mirren::Audio::DSP::CProcessContext& context, int32_t inputs) noexcept
{
    if (inputs < 1 || context.inputs == nullptr || context.inputs->GetCount() < inputs)
        return nullptr;
    return Mirren::Audio::DSP::AsDynamicAudioStream(context.inputs->GetAt(0));
}

// RT: stream is one of the first count of streams.
[[nodiscard]] bool IsAmong(const Mirren::Audio::DSP::CDynamicAudioStream* stream,
                           Mirren::Audio::DSP::CDynamicAudioStream* const* streams,
                           int32_t count) noexcept
{
    for (int32_t index = 0; index < count; ++index)
    {
        if (streams[index] == stream)
            return true;
    }
    return false;
}

// RT: how many of the count values end in +0 (all bits clear).
[[nodiscard]] int32_t CountTrailingZeros(const float* values, int32_t count) noexcept
{
    int32_t zeros = 0;
    while (zeros < count && std::bit_cast<uint32_t>(values[count - 1 - zeros]) == 0u)
        ++zeros;
    return zeros;
}

} // namespace

CCorvexLatencyFilter::CCorvexLatencyFilter(int32_t outputsCount, int32_t busesCount)
    : outputsCount(std::max(outputsCount, 0)),
      processInfo(
          OnlyConfiguration(this->outputsCount * std::max(busesCount, 0), this->outputsCount))
{
    area.ConstructFilterChannelArrays<float>(
        {processInfo.GetInputsInfo().GetCount(), this->outputsCount, 0});
    UpdateQuietLayout();
}

CCorvexLatencyFilter::CCorvexLatencyFilter(const CCorvexLatencyFilter& other)
    : CBaseCoreDSPFilter(other), outputsCount(other.outputsCount), area(other.area),
      processInfo(other.processInfo)
{
    UpdateQuietLayout();
}

const Mirren::Audio::DSP::IConstFilterProductInfo* CCorvexLatencyFilter::GetProductInfo() const
{
    namespace Effects = Mirren::Audio::DSP::Filters;
    static const Mirren::Audio::DSP::CFilterProductInfo info(
        Effects::kEffectVendor, "Multi-In Busses Summing Box with latency compensation", "1",
        Effects::kEffectCopyright, "", Effects::kEffectCategory);
    return &info;
}

bool CCorvexLatencyFilter::ChangesWithZeroAdded(const float* values, int32_t count,
                                                bool useAVX2) noexcept
{
    return useAVX2 ? ChangesWithZeroAddedAVX2(values, count)
                   : ChangesWithZeroAddedSSE2(values, count);
}

int32_t CCorvexLatencyFilter::LineLengthFor(int32_t delaySamples) noexcept
{
    return Mirren::Core::TCircularBuffer<float>::RoundLength(
        std::max(delaySamples + 1, kMinLineLength));
}

int32_t CCorvexLatencyFilter::GetLineLength() const noexcept
{
    return lines.empty() ? 0 : lineLength;
}

void CCorvexLatencyFilter::SetDelay(int32_t delaySamples) noexcept
{
    const int32_t newDelay = std::clamp(delaySamples, 0, maxDelay);
    if (newDelay == delay)
        return;
    MoveQuietPositions();
    delay = newDelay;
    const int32_t length = LineLengthFor(delay);
    if (length == lineLength)
        return;
    lineLength = length;
    // A line of another length holds no valid history; every line restarts, or the busses
    // would play back out of step.
    for (Mirren::Core::TCircularBuffer<float>& line : lines)
    {
        line.SetLength(lineLength);
        line.Clear();
    }
    MarkLinesCleared();
}

void CCorvexLatencyFilter::Setup(const Mirren::Audio::DSP::CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<float>({inputChannels, outputChannels, 0});
    const double rateLimit = std::ceil(std::max(sampleRate, 0.0) * kMaxDelaySeconds);
    maxDelay = static_cast<int32_t>(std::clamp(rateLimit, static_cast<double>(kMinLineLength - 1),
                                               static_cast<double>(kMaxDelaySamples)));
    delay = std::min(delay, maxDelay);
    lineLength = LineLengthFor(delay);
    const size_t linesCount = static_cast<size_t>(std::max(0, inputChannels - outputsCount));
    lines.resize(linesCount);
    lines.shrink_to_fit();
    // Storage for the longest delay, but rings only as long as the delay asks: the pages
    // beyond them cost no memory until a longer delay reaches them.
    const int32_t storageLength = LineLengthFor(maxDelay);
    for (Mirren::Core::TCircularBuffer<float>& line : lines)
    {
        line.Reserve(storageLength);
        line.SetLength(lineLength);
        line.Clear();
    }
    lineWatches.resize(linesCount);
    lineWatches.shrink_to_fit();
    // Every ring starts again at position 0.
    quietSamples = 0;
    MarkLinesCleared();
    UpdateQuietLayout();
}

void CCorvexLatencyFilter::ResetState() noexcept
{
    for (Mirren::Core::TCircularBuffer<float>& line : lines)
        line.Clear();
    quietSamples = 0;
    MarkLinesCleared();
}

void CCorvexLatencyFilter::MarkLinesCleared() noexcept
{
    for (CLineWatch& watch : lineWatches)
        watch.zerosPushed = lineLength;
    areLinesZero = true;
}

void CCorvexLatencyFilter::UpdateQuietLayout() noexcept
{
    inputsCount = area.GetInputsCount();
    isQuietLayout = outputsCount != 0 && area.GetOutputsCount() == outputsCount &&
                    inputsCount == outputsCount + GetLinesCount() &&
                    inputsCount + outputsCount <= kMostWorkStreams;
}

void CCorvexLatencyFilter::MoveQuietPositions() noexcept
{
    if (quietSamples == 0)
        return;
    // A ring's length divides 2^32: the sum taken modulo 2^32 moves each as the blocks would.
    for (Mirren::Core::TCircularBuffer<float>& ring : lines)
    {
        const uint32_t mask = static_cast<uint32_t>(ring.GetMask());
        ring.SetPosition(ring.GetPosition() + static_cast<int32_t>(quietSamples & mask));
    }
    quietSamples = 0;
}

void CCorvexLatencyFilter::ProcessBlock(const Mirren::Audio::DSP::CProcessContext& context) noexcept
{
    using Loop = Mirren::Audio::DSP::TFrameLoop<float>;
    if (ProcessQuietWorkBlock(context))
        return;
    MoveQuietPositions();
    int32_t rampOrders = 0;
    bool isPlain = false;
    const Mirren::Audio::DSP::CDynamicAudioStream* firstInput =
        FirstWorkInput(context, area.GetInputsCount());
    if (firstInput == nullptr || !PrepareWorkStreams(context, *firstInput, rampOrders, isPlain))
    {
        if (!Loop::PrepareBlock(*this, area, context, *this, rampOrders))
            return;
        isPlain = HasPlainStreams();
        if (isPlain)
            ReadSyncedSilence(*context.inputs, context.samplesCount);
    }
    if (isPlain)
    {
        MoveSpans(context.samplesCount);
    }
    else
    {
        Loop::RunFrames(area, context.samplesCount, rampOrders, *this);
        // The frames' values are not followed: the lines count as holding audio until they
        // have taken a whole line of zeros again.
        if (context.samplesCount > 0)
        {
            for (CLineWatch& watch : lineWatches)
                watch.zerosPushed = 0;
        }
    }
    areLinesZero = AreLinesZero();
    Loop::FinishBlock(*this, context);
}

bool CCorvexLatencyFilter::ProcessQuietWorkBlock(
    const Mirren::Audio::DSP::CProcessContext& context) noexcept
{
    // The plain layout, as HasPlainStreams asks it, on a block with samples.
    if (!isQuietLayout || context.samplesCount < 1 || !areLinesZero ||
        context.inputs == nullptr || context.outputs == nullptr)
        return false;
    // A chain hands its views: their entries are read inline.
    namespace Detail = Mirren::Audio::DSP::AudioStreamDetail;
    const Mirren::Audio::DSP::CConstAudioStreamsView* inputView =
        Detail::AsStreamsView(*context.inputs);
    Mirren::Audio::DSP::CAudioStreamsView* outputView = Detail::AsStreamsView(*context.outputs);
    if (inputView != nullptr && outputView != nullptr)
        return ProcessQuietWorkBlock(context, *inputView, *outputView);
    return ProcessQuietWorkBlock(context, *context.inputs, *context.outputs);
}

template<class Inputs, class Outputs>
bool CCorvexLatencyFilter::ProcessQuietWorkBlock(const Mirren::Audio::DSP::CProcessContext& context,
                                                 const Inputs& inputStreams,
                                                 Outputs& outputStreams) noexcept
{
    using Mirren::Audio::DSP::AsDynamicAudioStream;
    using Mirren::Audio::DSP::CDynamicAudioStream;
    // Read once: the stream calls below could, for all the compiler knows, change them.
    const int32_t outputs = outputsCount;
    const int32_t inputs = inputsCount;
    const int32_t samplesCount = context.samplesCount;
    // On streams of the block's length at least: a stream with samples has a buffer.
    if (inputStreams.GetCount() < inputs || outputStreams.GetCount() < outputs)
        return false;
    std::array<CDynamicAudioStream*, kMostWorkStreams> workOutputs;
    for (int32_t index = 0; index < outputs; ++index)
    {
        CDynamicAudioStream* output = AsDynamicAudioStream(outputStreams.GetAt(index));
        if (output == nullptr || output->GetSamplesCount() < samplesCount)
            return false;
        workOutputs[static_cast<size_t>(index)] = output;
    }
    std::array<const CDynamicAudioStream*, kMostWorkStreams> workInputs;
    for (int32_t index = 0; index < inputs; ++index)
    {
        const CDynamicAudioStream* input = AsDynamicAudioStream(inputStreams.GetAt(index));
        if (input == nullptr || input->GetSamplesCount() < samplesCount)
            return false;
        // A synced stream must stay silent once the outputs took their writable addresses,
        // which turn a stream audible: it is silent and none of them.
        if (index >= outputs && (!input->IsSilent() || IsAmong(input, workOutputs.data(), outputs)))
            return false;
        workInputs[static_cast<size_t>(index)] = input;
    }
    // The block leaves every line as it is, bar the write position: the frame loop's steps on
    // the streams, in PrepareWorkStreams's order, then the live pair plus +0.
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetCurrent());
    std::array<const float*, kMostWorkStreams> live;
    for (int32_t index = 0; index < inputs; ++index)
        live[static_cast<size_t>(index)] = workInputs[static_cast<size_t>(index)]->GetData();
    std::array<float*, kMostWorkStreams> written;
    for (int32_t index = 0; index < outputs; ++index)
        written[static_cast<size_t>(index)] = workOutputs[static_cast<size_t>(index)]->GetData();
    // The lines' watches are left as they are: a block that reads their marks sets them first.
    const size_t linesCount = static_cast<size_t>(inputs - outputs);
    quietSamples += static_cast<uint32_t>(samplesCount);
    for (int32_t channel = 0; channel < outputs; ++channel)
    {
        const size_t at = static_cast<size_t>(channel);
        // Every line is quiet: a channel that takes one takes +0, any other the live pair.
        if (at < linesCount)
            AddZeros(live[at], written[at], samplesCount);
        else if (written[at] != live[at])
            std::copy_n(live[at], samplesCount, written[at]);
    }
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetNext());
    return true;
}

bool CCorvexLatencyFilter::AreLinesZero() const noexcept
{
    // Every line has the same length.
    const int32_t length = lineLength;
    for (const CLineWatch& watch : lineWatches)
    {
        if (watch.zerosPushed < length)
            return false;
    }
    return true;
}

bool CCorvexLatencyFilter::PrepareWorkStreams(
    const Mirren::Audio::DSP::CProcessContext& context,
    const Mirren::Audio::DSP::CDynamicAudioStream& firstInput, int32_t& rampOrders,
    bool& isPlain) noexcept
{
    using Mirren::Audio::DSP::AsDynamicAudioStream;
    using Mirren::Audio::DSP::CDynamicAudioStream;
    const int32_t inputs = area.GetInputsCount();
    const int32_t outputs = area.GetOutputsCount();
    if (inputs + outputs > kMostWorkStreams ||
        (outputs > 0 && (context.outputs == nullptr || context.outputs->GetCount() < outputs)))
        return false;
    // Every stream is asked its kind before any is touched.
    std::array<const CDynamicAudioStream*, kMostWorkStreams> workInputs;
    std::array<CDynamicAudioStream*, kMostWorkStreams> workOutputs;
    workInputs[0] = &firstInput;
    for (int32_t index = 1; index < inputs; ++index)
    {
        workInputs[static_cast<size_t>(index)] = AsDynamicAudioStream(context.inputs->GetAt(index));
        if (workInputs[static_cast<size_t>(index)] == nullptr)
            return false;
    }
    for (int32_t index = 0; index < outputs; ++index)
    {
        workOutputs[static_cast<size_t>(index)] =
            AsDynamicAudioStream(context.outputs->GetAt(index));
        if (workOutputs[static_cast<size_t>(index)] == nullptr)
            return false;
    }
    rampOrders = 0;
    if (const Mirren::Audio::DSP::IConstFilterPropertiesVariations* changes = context.inputChanges)
    {
        UpdateInputs(changes->GetCurrent());
        rampOrders = changes->GetVariations(Mirren::Audio::DSP::kInputKindParams).GetCount();
    }
    bool plain =
        outputsCount != 0 && outputs == outputsCount && inputs == outputsCount + GetLinesCount();
    Mirren::Audio::DSP::CFilterInputSlot* inputSlots = area.GetInputSlots();
    for (int32_t index = 0; index < inputs; ++index)
    {
        inputSlots[index] = {workInputs[static_cast<size_t>(index)]->GetData(), 1, 0};
        plain = plain && inputSlots[index].data != nullptr;
    }
    Mirren::Audio::DSP::CFilterOutputSlot* outputSlots = area.GetOutputSlots();
    for (int32_t index = 0; index < outputs; ++index)
    {
        outputSlots[index] = {workOutputs[static_cast<size_t>(index)]->GetData(), 1, 0};
        plain = plain && outputSlots[index].data != nullptr;
    }
    isPlain = plain;
    if (!plain)
        return true;
    // Read after the outputs took their writable addresses, as ReadSyncedSilence reads them.
    for (size_t line = 0; line < lines.size(); ++line)
    {
        const CDynamicAudioStream& synced = *workInputs[static_cast<size_t>(outputsCount) + line];
        lineWatches[line].isSyncedSilent =
            synced.IsSilent() && synced.GetSamplesCount() >= context.samplesCount;
    }
    return true;
}

bool CCorvexLatencyFilter::HasPlainStreams() noexcept
{
    const int32_t inputs = area.GetInputsCount();
    if (outputsCount == 0 || area.GetOutputsCount() != outputsCount ||
        inputs != outputsCount + GetLinesCount())
        return false;
    const Mirren::Audio::DSP::CFilterInputSlot* inputSlots = area.GetInputSlots();
    for (int32_t index = 0; index < inputs; ++index)
    {
        if (inputSlots[index].data == nullptr || inputSlots[index].increment != 1)
            return false;
    }
    const Mirren::Audio::DSP::CFilterOutputSlot* outputSlots = area.GetOutputSlots();
    for (int32_t index = 0; index < outputsCount; ++index)
    {
        if (outputSlots[index].data == nullptr || outputSlots[index].increment != 1)
            return false;
    }
    return true;
}

void CCorvexLatencyFilter::ReadSyncedSilence(const Mirren::Audio::DSP::IConstAudioStreams& inputs,
                                             int32_t samplesCount) noexcept
{
    for (size_t line = 0; line < lines.size(); ++line)
    {
        const Mirren::Audio::DSP::IAudioStream& synced =
            inputs.GetAt(outputsCount + static_cast<int32_t>(line));
        lineWatches[line].isSyncedSilent =
            synced.IsSilent() && synced.GetSamplesCount() >= samplesCount;
    }
}

size_t CCorvexLatencyFilter::MarkQuietLines(int32_t samplesCount) noexcept
{
    size_t quietLines = 0;
    for (size_t line = 0; line < lines.size(); ++line)
    {
        CLineWatch& watch = lineWatches[line];
        Mirren::Core::TCircularBuffer<float>& ring = lines[line];
        watch.isQuiet = watch.zerosPushed >= ring.GetCount() && watch.isSyncedSilent;
        if (!watch.isQuiet)
            continue;
        ++quietLines;
        // Zeros pushed into zeros change nothing but the write position; moving it keeps the
        // line where the pushes would have left it, whatever delay change comes next.
        ring.SetPosition(ring.GetPosition() + (samplesCount & ring.GetMask()));
    }
    return quietLines;
}

bool CCorvexLatencyFilter::IsChannelQuiet(int32_t channel) const noexcept
{
    const size_t first = static_cast<size_t>(channel);
    if (first >= lines.size())
        return false;
    for (size_t line = first; line < lines.size(); line += static_cast<size_t>(outputsCount))
    {
        if (!lineWatches[line].isQuiet)
            return false;
    }
    return true;
}

void CCorvexLatencyFilter::FollowZeros(size_t line, const float* values, int32_t count) noexcept
{
    CLineWatch& watch = lineWatches[line];
    const int32_t zeros = CountTrailingZeros(values, count);
    const int64_t run = zeros < count ? int64_t{zeros} : int64_t{watch.zerosPushed} + count;
    // The count stops at the ring's length, which is all a line can hold.
    watch.zerosPushed = static_cast<int32_t>(std::min<int64_t>(run, lines[line].GetCount()));
}

void CCorvexLatencyFilter::MoveSpans(int32_t samplesCount) noexcept
{
    const Mirren::Audio::DSP::CFilterInputSlot* inputSlots = area.GetInputSlots();
    const Mirren::Audio::DSP::CFilterOutputSlot* outputSlots = area.GetOutputSlots();
    if (MarkQuietLines(samplesCount) == lines.size())
    {
        // No line is pushed or read: the block is one span, whatever the lines' room.
        for (int32_t channel = 0; channel < outputsCount; ++channel)
        {
            const float* live = inputSlots[channel].data;
            float* output = outputSlots[channel].data;
            // A channel without lines takes the live pair as it is.
            if (IsChannelQuiet(channel))
                AddZeros(live, output, samplesCount);
            else if (output != live)
                std::copy_n(live, samplesCount, output);
        }
        return;
    }
    // A span's delayed read must not reach samples the same span overwrote: at most the ring's
    // storage less the delay per step.
    const int32_t longestSpan = lines.empty() ? samplesCount : lines.front().GetCount() - delay;
    for (int32_t start = 0; start < samplesCount; start += longestSpan)
    {
        const int32_t count = std::min(longestSpan, samplesCount - start);
        // Every synced span goes into its line before any output is written, so that an output
        // sharing storage with a synced input is read before it is overwritten.
        for (size_t line = 0; line < lines.size(); ++line)
        {
            if (lineWatches[line].isQuiet)
                continue;
            const float* values =
                inputSlots[outputsCount + static_cast<int32_t>(line)].data + start;
            lines[line].PushSpan(values, count);
            FollowZeros(line, values, count);
        }
        for (int32_t channel = 0; channel < outputsCount; ++channel)
        {
            const float* live = inputSlots[channel].data + start;
            float* output = outputSlots[channel].data + start;
            // Quiet lines would add +0 each: adding it once gives the same bits.
            if (IsChannelQuiet(channel))
            {
                AddZeros(live, output, count);
                continue;
            }
            if (output != live)
                std::copy_n(live, count, output);
            // In channel order, as the frame loop adds them: the same sums to the bit.
            for (size_t line = static_cast<size_t>(channel); line < lines.size();
                 line += static_cast<size_t>(outputsCount))
                lines[line].AddDelayedSpan(delay, count, output);
        }
    }
}

void CCorvexLatencyFilter::ProcessFrame(float* channels) noexcept
{
    if (outputsCount == 0)
        return;
    float* delayed = channels + outputsCount;
    for (Mirren::Core::TCircularBuffer<float>& line : lines)
    {
        line.Push(*delayed);
        *delayed = line.GetDelayed(delay);
        ++delayed;
    }
    const int32_t inputs = area.GetInputsCount();
    for (int32_t channel = outputsCount; channel < inputs; ++channel)
        channels[channel % outputsCount] += channels[channel];
}

} // namespace PluginsFilters

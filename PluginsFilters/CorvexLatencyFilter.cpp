// The latency compensation filter: delay lines and the per-frame mix-down.
#include "PluginsFilters/CorvexLatencyFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

#include <algorithm>
#include <cmath>

namespace PluginsFilters
{

namespace
{

[[nodiscard]] Mirren::Audio::DSP::CProcessInfo OnlyConfiguration(int32_t inputs, int32_t outputs)
{
    const Mirren::Audio::DSP::CIOConfiguration configuration(inputs, outputs);
    return Mirren::Audio::DSP::CProcessInfo(1, &configuration, 0);
}

} // namespace

CCorvexLatencyFilter::CCorvexLatencyFilter(int32_t outputsCount, int32_t busesCount)
    : outputsCount(std::max(outputsCount, 0)),
      processInfo(
          OnlyConfiguration(this->outputsCount * std::max(busesCount, 0), this->outputsCount))
{
    area.Construct<float>({processInfo.GetInputsInfo().GetCount(), this->outputsCount, 0});
}

CCorvexLatencyFilter::CCorvexLatencyFilter(const CCorvexLatencyFilter& other)
    : CBaseCoreDSPFilter(other), area(other.area), outputsCount(other.outputsCount),
      processInfo(other.processInfo)
{
}

const Mirren::Audio::DSP::IConstFilterProductInfo* CCorvexLatencyFilter::GetProductInfo() const
{
    namespace Effects = Mirren::Audio::DSP::Filters;
    static const Mirren::Audio::DSP::CFilterProductInfo info(
        Effects::kEffectVendor, "Multi-In Busses Summing Box with latency compensation", "1",
        Effects::kEffectCopyright, "", Effects::kEffectCategory);
    return &info;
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
}

void CCorvexLatencyFilter::Setup(const Mirren::Audio::DSP::CFilterInitConfig&, bool)
{
    area.Construct<float>({inputChannels, outputChannels, 0});
    const double rateLimit = std::ceil(std::max(sampleRate, 0.0) * kMaxDelaySeconds);
    maxDelay = static_cast<int32_t>(std::clamp(
        rateLimit, static_cast<double>(kMinLineLength - 1), static_cast<double>(kMaxDelaySamples)));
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
}

void CCorvexLatencyFilter::ResetState() noexcept
{
    for (Mirren::Core::TCircularBuffer<float>& line : lines)
        line.Clear();
}

void CCorvexLatencyFilter::ProcessBlock(const Mirren::Audio::DSP::CProcessContext& context) noexcept
{
    using Loop = Mirren::Audio::DSP::TFrameLoop<float>;
    int32_t rampOrders = 0;
    if (!Loop::PrepareBlock(*this, area, context, *this, rampOrders))
        return;
    if (HasPlainStreams())
        MoveSpans(context.samplesCount);
    else
        Loop::RunFrames(area, context.samplesCount, rampOrders, *this);
    Loop::FinishBlock(*this, context);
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

void CCorvexLatencyFilter::MoveSpans(int32_t samplesCount) noexcept
{
    const Mirren::Audio::DSP::CFilterInputSlot* inputSlots = area.GetInputSlots();
    const Mirren::Audio::DSP::CFilterOutputSlot* outputSlots = area.GetOutputSlots();
    // A span's delayed read must not reach samples the same span overwrote: at most the ring's
    // storage less the delay per step.
    const int32_t longestSpan = lines.empty() ? samplesCount : lines.front().GetCount() - delay;
    for (int32_t start = 0; start < samplesCount; start += longestSpan)
    {
        const int32_t count = std::min(longestSpan, samplesCount - start);
        // Every synced span goes into its line before any output is written, so that an output
        // sharing storage with a synced input is read before it is overwritten.
        for (size_t line = 0; line < lines.size(); ++line)
            lines[line].PushSpan(inputSlots[outputsCount + line].data + start, count);
        for (int32_t channel = 0; channel < outputsCount; ++channel)
        {
            float* output = outputSlots[channel].data + start;
            if (output != inputSlots[channel].data + start)
                std::copy_n(inputSlots[channel].data + start, count, output);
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

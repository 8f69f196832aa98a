// The sweep filter: parameters, the design values of each type, the swept filter per frame and
// the block with its tempo lock.
#include "Mirren/Audio/DSP/Filters/SimpleAutoFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"
#include "Mirren/Audio/DSP/Filters/BiquadParamInfos.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ModulationParams.h"
#include "Mirren/Audio/DSP/Filters/ProcessedChannels.h"
#include "Mirren/DataModel/LogPositionMapper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Filters
{
namespace
{
namespace SimpleAutoFilterLocal
{

// Turns a set of parameters into a swept second-order filter for each channel. Settings enter
// record 0 through OnInputsChanged, and ramp increments enter the higher records through
// LoadRamps. UpdateModulation derives the oscillators' motion, filterType, q and outputGain from
// record 0, and ProcessFrame combines these with the angle and depth it takes straight from that
// record. ProcessBlock applies the tempo lock before it runs the frames, so they already use the
// corrected motion. Setup has to create the channels and fill their oscillator tables before that.
constexpr int32_t kParamsCount = 10;
constexpr int32_t kTableSize = 4096;
constexpr int32_t kLowPass = 0;
constexpr int32_t kHighPass = 1;
constexpr int32_t kBandPass = 2;
constexpr int32_t kNotch = 3;
// The sweep stops here, well below the Nyquist angle, where the designs still behave.
constexpr double kHighestSweepAngle = 0.9;
constexpr double kLowestFrequencyHz = 20.0;
constexpr double kHighestFrequencyHz = 10000.0;

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    // Built on the first call and shared by all instances. The order of the Add calls fixes the
    // indices that ReadValues uses, so a parameter inserted or moved here needs the same change
    // there and in kParamsCount.
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(MakeListInfo("Type", "LP;HP;BP;Notch", kNotch));
        auto frequency = MakeFrequencyInfo("Freq", kLowestFrequencyHz, 1000.0);
        frequency.SetMax(kHighestFrequencyHz);
        frequency.SetPositionMapper(
            new DataModel::Objects::CLogPositionMapper(DataModel::Objects::kParamTypeReal,
                                                       kLowestFrequencyHz, kHighestFrequencyHz),
            true);
        result.Add(frequency);
        result.Add(MakeRealInfo("Resonance", 0.0, 100.0, 50.0, "%", "%.0f"));
        result.Add(MakeRealInfo("Depth", 0.0, 100.0, 50.0, "%", "%.0f"));
        // The default is the single-precision 0.4 widened to double, about 0.400000006, so it does
        // not compare equal to a plain 0.4.
        result.Add(MakeLFORateInfo("Rate", 20.0, static_cast<double>(0.4f)));
        result.Add(MakeLFOSyncRateInfo("Sync Rate", 13.0));
        result.Add(MakeRealInfo("Spread", 0.0, 100.0, 0.0, "%", "%.0f"));
        result.Add(MakeSwitchInfo("Sync"));
        result.Add(MakeRealInfo("Dephase", 0.0, 100.0, 0.0, "%", "%.0f"));
        result.Add(MakeLockedGainInfo("Gain", -20.0, 20.0));
        return result;
    }();
    return infos;
}

// The type list's index: nearest, limited to the four types (NaN reads as the low-pass).
[[nodiscard]] int32_t FilterTypeIndex(double type) noexcept
{
    if (!(type > 0.0))
        return kLowPass;
    if (type >= kNotch)
        return kNotch;
    // Here the value lies strictly between 0 and 3, so the cast cannot overflow: 1.4 becomes 1.9
    // and gives 1, 2.6 becomes 3.1 and gives 3.
    return static_cast<int32_t>(type + 0.5);
}

// The swept angle's factor for an oscillator value m: from 0 at -1 through 1 at 0 to 2 at +1,
// rising with the square and falling with the square root.
[[nodiscard]] double SweepFactor(double m) noexcept
{
    // Both branches give 1 at m = 0, so the sweep has no jump there. An m of 0.5 gives 1.25, an m
    // of -0.5 gives about 0.707.
    if (m >= 0.0)
        return m * m + 1.0;
    // A depth beyond 100 % (aggregates pass values unclamped) stops at 0 instead of giving NaN,
    // which the filter memories would keep for good.
    return std::sqrt(std::max(m + 1.0, 0.0));
}

} // namespace SimpleAutoFilterLocal
} // namespace

CSimpleAutoFilter::Channel::Channel() : lfo(SimpleAutoFilterLocal::kTableSize) {}

CSimpleAutoFilter::CSimpleAutoFilter() : CSimpleAutoFilter(Config()) {}

CSimpleAutoFilter::CSimpleAutoFilter(const Config& config)
    : processInfo(CreateWithConfigurations(config.channelsCount))
{
    // Sized for the largest configuration here; Setup sizes it again for the channel counts
    // actually in use.
    area.ConstructFilterChannelArrays<double>({config.channelsCount, config.channelsCount, 0});
    SetInputParamsInfo(SimpleAutoFilterLocal::GetParamsInfo());
    secondOutputParams.CopyFrom(GetLFOOutputInfos());
}

const IConstFilterProductInfo* CSimpleAutoFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Sweep Filter", "1.1", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

// Serves settings (record 0) and ramp increments (higher records) alike. The conversions below are
// plain scalings without an offset, so the same formulas hold for a value and for a difference of
// values. An added constant would break the ramps.
void CSimpleAutoFilter::ReadValues(const Containers::IConstValueVector<double>& values,
                                   int32_t record) noexcept
{
    // A set of another size leaves the record as it was, since the fixed indices below need all
    // ten values.
    if (values.GetCount() != SimpleAutoFilterLocal::kParamsCount)
        return;
    Values& target = records[static_cast<size_t>(record)];
    // 4 and 6 are the list positions of "Rate" and "Spread".
    target.Read(values, 4, 6);
    target.type = values.GetAt(0);
    // 1000 Hz at 48 kHz gives about 0.131 radians per sample. The division is why OnInputsChanged
    // waits for a sample rate.
    target.angle = 2.0 * std::numbers::pi * values.GetAt(1) / sampleRate;
    target.resonance = values.GetAt(2) * 0.01;
    target.depth = values.GetAt(3) * 0.01;
}

void CSimpleAutoFilter::AdvanceRamps(int32_t orders) noexcept
{
    AdvanceRecords(records, orders);
}

void CSimpleAutoFilter::LoadRamps(const IConstVariations& variations) noexcept
{
    // The order of each increment set becomes its record index, so increments get the same unit
    // conversion as the settings.
    LoadRampRecords(records, variations,
                    [this](const auto& values, int32_t order) { ReadValues(values, order); });
}

// Runs after new settings, after a change of the tempo lock and as the frame loop's coefficient
// update. It works from record 0 alone, so it can be repeated at no risk of accumulating anything.
void CSimpleAutoFilter::UpdateModulation() noexcept
{
    const Values& values = records[0];
    filterType = SimpleAutoFilterLocal::FilterTypeIndex(values.type);
    if (!channels.empty())
    {
        const double rate = LFORateHz(values.rate, values.sync, values.syncIndex, tempoSync);
        const auto count = static_cast<int32_t>(channels.size());
        // Neighbouring channels lie one width apart, the first half a width before the common
        // phase term. With two channels and a spread of 0.5 the width is 0.25 and the offsets are
        // -0.125 and +0.125.
        const double width = values.spread / count;
        // Dephase counts only in proportion to sync; with sync at 0 it has no effect.
        const double phaseTerm = values.sync * values.dephase;
        for (int32_t index = 0; index < count; ++index)
            SetLFOMotion(channels[static_cast<size_t>(index)].lfo,
                         phaseTerm - width * 0.5 + index * width, rate, sampleRate);
    }
    const double resonance = values.resonance;
    switch (filterType)
    {
    case SimpleAutoFilterLocal::kBandPass:
        // Unlike in the low-pass and high-pass case, q falls as the resonance rises: 2 at 0 %,
        // 0.04 at 100 %. The notch uses the same curve at twice the height, 4 down to 0.08.
        q = (4.0 - 3.92 * std::sqrt(resonance)) * 0.5;
        // Raises the level from a factor of 1 at 0 % to about 3.16 at 100 %, before the gain
        // setting.
        outputGain = std::pow(10.0, resonance * 0.5) * values.gain;
        break;
    case SimpleAutoFilterLocal::kNotch:
        q = 4.0 - 3.92 * std::sqrt(resonance);
        outputGain = values.gain;
        break;
    default:
        // From 0.708 at 0 % to 10 at 100 %, with the level held down as the peak rises.
        q = std::pow(10.0, 1.15 * resonance - 0.15);
        // At 0 % the root is almost exactly 1, so the gain passes unchanged; at 100 % it is about
        // 3.76, leaving a factor of about 0.27.
        outputGain = values.gain / std::sqrt(q * std::numbers::sqrt2);
        break;
    }
}

// The range of q depends on the type, so filterType and q must come from the same UpdateModulation
// run. The default branch takes the low-pass, so out is written for any filterType.
void CSimpleAutoFilter::Design(double angle, Functions::BiquadCoefficients& out) const noexcept
{
    switch (filterType)
    {
    case SimpleAutoFilterLocal::kHighPass:
        DesignHighPass(angle, q, out);
        break;
    case SimpleAutoFilterLocal::kBandPass:
        DesignBandPass(angle, q, out);
        break;
    case SimpleAutoFilterLocal::kNotch:
        DesignNotch(angle, q, out);
        break;
    default:
        DesignLowPass(angle, q, out);
        break;
    }
}

void CSimpleAutoFilter::ProcessFrame(double* frame) noexcept
{
    const Values& values = records[0];
    const double syncOffset = tempoSync.smoothedOffset * values.sync;
    const auto count = static_cast<int32_t>(channels.size());
    for (int32_t index = 0; index < count; ++index)
    {
        Channel& channel = channels[static_cast<size_t>(index)];
        const double m = channel.lfo.Step(syncOffset) * values.depth;
        // The limit also acts on the set frequency itself: 10000 Hz at 44.1 kHz is about 1.42
        // radians, so the angle stays at 0.9, about 6317 Hz, for every m from 0 up.
        const double angle = std::min(SimpleAutoFilterLocal::SweepFactor(m) * values.angle,
                                      SimpleAutoFilterLocal::kHighestSweepAngle);
        Design(angle, channel.coefficients);
        const Functions::BiquadCoefficients& c = channel.coefficients;
        const double x = frame[index];
        // The feedback products are added, so outputCoeff1 and outputCoeff2 carry the minus signs
        // of the usual difference equation. Flushing happens before y is stored, which keeps
        // denormals out of the recursion.
        const double y = Algorithm::FlushDenormal(
            c.inputCoeff1 * channel.x1 + c.inputCoeff0 * x + c.inputCoeff2 * channel.x2 +
            c.outputCoeff1 * channel.y1 + c.outputCoeff2 * channel.y2);
        // The older memories take over the newer ones before those are overwritten; the other
        // order would lose a sample.
        channel.x2 = channel.x1;
        channel.y2 = channel.y1;
        channel.x1 = x;
        channel.y1 = y;
        // The gain is applied after y went into the memory, so a gain change never feeds back
        // through the filter.
        frame[index] = y * outputGain;
    }
    // Once per frame, after all channels have used the same offset.
    tempoSync.Smooth();
}

void CSimpleAutoFilter::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    if (sampleRate == 0.0)
        return;
    ReadValues(values, 0);
    UpdateModulation();
}

void CSimpleAutoFilter::OnSilence(int32_t samplesCount) noexcept
{
    for (Channel& channel : channels)
    {
        channel.lfo.Advance(samplesCount);
        channel.lfo.WrapPhase();
    }
}

void CSimpleAutoFilter::UpdateOutputValues() noexcept
{
    double value = 0.0;
    if (!channels.empty())
    {
        const Values& values = records[0];
        // The phase term passed here leaves out the spread part that UpdateModulation adds to the
        // first channel.
        value = ReadLFOMeter(channels.front().lfo, tempoSync.smoothedOffset, values.sync,
                             values.sync * values.dephase);
    }
    outputValues.SetAt(0, (value + 1.0) * 50.0);
}

void CSimpleAutoFilter::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    FitToProcessedChannels(channels, inputChannels, outputChannels);
    // Filled after the channels are fitted, so newly added ones get their table too.
    for (Channel& channel : channels)
        channel.lfo.FillSine(-1.0f, 1.0f);
    tempoSync.SetSampleRate(sampleRate);
}

// The records and the values derived from them are left alone, so the settings survive a reset.
void CSimpleAutoFilter::ResetState() noexcept
{
    for (Channel& channel : channels)
    {
        channel.x1 = 0.0;
        channel.x2 = 0.0;
        channel.y1 = 0.0;
        channel.y2 = 0.0;
        channel.lfo.SetPosition(0);
    }
    tempoSync.ResetOffsets();
}

void CSimpleAutoFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    int32_t rampOrders = 0;
    // On false nothing else happens: no lock, no frames and no FinishBlock.
    if (!TFrameLoop<double>::PrepareBlock(*this, area, context, *this, rampOrders))
        return;
    // The first channel's oscillator stands for all in the lock. The emptiness test must come
    // first, as front() needs an element. A true result calls for new rates, because LFORateHz
    // reads tempoSync.
    if (!channels.empty() && LockToTransport(tempoSync, channels.front().lfo, sampleRate,
                                             context.transport, records[0].syncIndex))
        UpdateModulation();
    TFrameLoop<double>::RunFrames(area, context.samplesCount, rampOrders, *this);
    TFrameLoop<double>::FinishBlock(*this, context);
    for (Channel& channel : channels)
        channel.lfo.WrapPhase();
}

} // namespace Mirren::Audio::DSP::Filters

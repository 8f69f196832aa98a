// The wah: parameters, the bell between its two ends, the pedal moved by the follower or the
// oscillator pair, the frame arithmetic, the block with its tempo lock and the response curves.
#include "Mirren/Audio/DSP/Filters/TovinWah.h"

#include "Mirren/Audio/DSP/Algorithm/LFOPair.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ModulationParams.h"
#include "Mirren/Audio/DSP/Filters/TovinWahParams.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Mirren::Audio::DSP::Filters
{
namespace
{
namespace TovinWahLocal
{

constexpr int32_t kParamsCount = 22;
constexpr double kLn10 = 2.302585092994046;
// The oscillator pair's lock closes 90 % of a gap in 20 ms: a wah pedal may take its time.
constexpr double kLockDecadesPerSecond = 50.0;
// The follower's tail: three of its decades, 60 dB.
constexpr double kTailDecades = 3.0;

// The bell at angle w with bandwidth value k and peak amplitude a (centre gain a²), the
// feed-forward part scaled by gain.
[[nodiscard]] Functions::BiquadCoefficients ScaledBell(double w, double k, double a,
                                                       double gain) noexcept
{
    // Scaling only the input side changes the level of the whole curve and leaves its poles alone.
    Functions::BiquadCoefficients result;
    DesignPeak(w, k, a, result);
    result.inputCoeff0 *= gain;
    result.inputCoeff1 *= gain;
    result.inputCoeff2 *= gain;
    return result;
}

// Geometric, so equal pedal travel gives equal ratios: between 400 and 1600 the middle position
// gives 400 * 4^0.5 = 800. Position 0 returns low and 1 returns high. Both ends must be positive,
// because their ratio is raised to a fractional power.
[[nodiscard]] double Interpolate(double low, double high, double position) noexcept
{
    return low * std::pow(high / low, position);
}

} // namespace TovinWahLocal
} // namespace

// ProcessFrame runs this for each sample, and PublishCurves runs it on a copy. The gain stays
// apart from the coefficients, so the filter's feedback memories hold the output before that gain
// and a moving gain does not disturb them.
void CTovinWah::WahFilter::SetPedalPosition(double position) noexcept
{
    currentGain = TovinWahLocal::Interpolate(gainLo, gainHi, position);
    const double peak = TovinWahLocal::Interpolate(peakLo, peakHi, position);
    const double bandwidth = TovinWahLocal::Interpolate(bandwidthLo, bandwidthHi, position);
    const double angle = TovinWahLocal::Interpolate(angleLo, angleHi, position);
    DesignPeak(angle, bandwidth, peak, coefficients);
}

CTovinWah::CTovinWah(int32_t channelsCount) : processInfo(CreateWithConfigurations(channelsCount))
{
    area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
    SetInputParamsInfo(GetTovinWahParamsInfo());
    secondOutputParams.CopyFrom(GetTovinWahOutputInfos());
    SetOutputCurvesInfo(GetTovinWahCurvesInfo());
    LinkCurves();
}

// Written out because curvesDb points at the object's own curves: copied pointers would make the
// clone show the curves of its source. LinkCurves therefore points them at the new object's
// members.
CTovinWah::CTovinWah(const CTovinWah& other)
    : CBaseCoreDSPFilter(other), processInfo(other.processInfo), area(other.area),
      records(other.records), filter(other.filter), memories(other.memories),
      invSampleRate(other.invSampleRate), autoModeOn(other.autoModeOn), lfoModeOn(other.lfoModeOn),
      follower(other.follower), lfoA(other.lfoA), lfoB(other.lfoB), swingWeight(other.swingWeight),
      tempoSync(other.tempoSync), outputValues(other.outputValues), curves(other.curves)
{
    LinkCurves();
}

// Each shown curve chains the linear gain of one biquad with the conversion to dB. The dirty flags
// are cleared because linking alone brings no new curve; UpdateOutputObjects sets them once
// coefficients change.
void CTovinWah::LinkCurves()
{
    for (int index = 0; index < kCurvesCount; ++index)
    {
        Math::CFunctionsComposition& composition = curvesDb[static_cast<size_t>(index)];
        composition.SetFunctionAt(0, &curves[static_cast<size_t>(index)]);
        composition.SetFunctionAt(1, Math::TFunction<&Math::FunctionsLibrary::TodB>::GetInstance());
        curvesValues.GetPointers()[index] = &composition;
        curvesDirty.GetAt(index).ClearDirty();
    }
}

const IConstFilterProductInfo* CTovinWah::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Tovin Wah", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

int32_t CTovinWah::GetTailLength() const noexcept
{
    // With the pedal moved by hand no tail is reported. Otherwise a hold of 0 and a release of
    // 4800 samples give 3 * 4800 = 14400 samples.
    if (!autoModeOn)
        return 0;
    const double samples =
        follower.holdSamples + std::trunc(TovinWahLocal::kTailDecades * follower.releaseSamples);
    constexpr double kLongest = std::numeric_limits<int32_t>::max();
    // The limit is tested in double, before the cast, because converting a double beyond the
    // int32_t range is undefined.
    return samples >= kLongest ? std::numeric_limits<int32_t>::max()
                               : static_cast<int32_t>(std::max(samples, 0.0));
}

// Serves both the settings (record 0) and the ramp increments (the records above). The linear
// values are only scaled, with no offset, so their increments convert the same way. Increments in
// dB come out of FromdB as factors, which is why StepValues multiplies gains and peaks but adds
// the rest. A new parameter must follow one of these two patterns.
void CTovinWah::ReadValues(const Containers::IConstValueVector<double>& values,
                           int32_t record) noexcept
{
    using Math::FunctionsLibrary::FromdB;
    // A vector of another count leaves the record as it was.
    if (values.GetCount() != TovinWahLocal::kParamsCount)
        return;
    Values& target = records[static_cast<size_t>(record)];
    const double toAngle = 2.0 * std::numbers::pi * invSampleRate;
    target.inGain = FromdB(values.GetAt(0));
    target.outGain = FromdB(values.GetAt(1));
    target.position = values.GetAt(2) * 0.01;
    target.autoMode = values.GetAt(3);
    // A depth of 100 becomes 2, not 1. The oscillator's factor of 0.25 in ProcessFrame relies on
    // that, and it lets the follower reach the full travel before the level reaches 1.
    target.depth = values.GetAt(4) * 0.02;
    target.sensitivity = values.GetAt(5) * 0.05;
    target.attackSamples = values.GetAt(6) * sampleRate * 0.001;
    target.releaseSamples = values.GetAt(7) * sampleRate * 0.001;
    target.loAngle = values.GetAt(8) * toAngle;
    target.loBandwidth = values.GetAt(9) * 0.5;
    // Halved in dB because the bell's centre gain is the square of this amplitude: 12 dB is stored
    // as 6 dB, about 2, whose square of about 4 is 12 dB again.
    target.loPeak = FromdB(values.GetAt(10) * 0.5);
    target.loGain = FromdB(values.GetAt(11));
    target.hiAngle = values.GetAt(12) * toAngle;
    target.hiBandwidth = values.GetAt(13) * 0.5;
    target.hiPeak = FromdB(values.GetAt(14) * 0.5);
    target.hiGain = FromdB(values.GetAt(15));
    target.autoType = values.GetAt(16);
    target.rate = values.GetAt(17);
    target.syncIndex = values.GetAt(18);
    target.swing = values.GetAt(19) * 0.01;
    target.sync = values.GetAt(20);
    target.phaseOffset = values.GetAt(21) * -0.01;
}

void CTovinWah::StepValues(int32_t order) noexcept
{
    // The follower times, the depth and the switches keep their block-start values: they take
    // the block-end values with the ramp's end state.
    Values& value = records[static_cast<size_t>(order)];
    const Values& step = records[static_cast<size_t>(order) + 1];
    value.inGain *= step.inGain;
    value.outGain *= step.outGain;
    value.position += step.position;
    value.loAngle += step.loAngle;
    value.loBandwidth += step.loBandwidth;
    value.loPeak *= step.loPeak;
    value.loGain *= step.loGain;
    value.hiAngle += step.hiAngle;
    value.hiBandwidth += step.hiBandwidth;
    value.hiPeak *= step.hiPeak;
    value.hiGain *= step.hiGain;
    value.rate += step.rate;
    value.syncIndex += step.syncIndex;
    value.swing += step.swing;
    value.phaseOffset += step.phaseOffset;
}

void CTovinWah::AdvanceRamps(int32_t orders) noexcept
{
    // From the highest order down, so each increment has moved before the record below adds it.
    // With a value of 0, a step of 1 and a second-order step of 0.5, the first call gives a step
    // of 1.5 and a value of 1.5, the next 2 and 3.5.
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        StepValues(order);
}

void CTovinWah::LoadRamps(const IConstVariations& variations) noexcept
{
    LoadRampRecords(records, variations,
                    [this](const auto& values, int32_t order) { ReadValues(values, order); });
}

void CTovinWah::UpdateModulation() noexcept
{
    const Values& values = records[0];
    // Makes the next PublishCurves hand out new curves even when the pedal stands still.
    curvesChanged = true;
    filter.gainLo = values.loGain;
    filter.gainHi = values.hiGain;
    filter.peakLo = values.loPeak;
    filter.peakHi = values.hiPeak;
    // Below 44.1 kHz the top of the frequency ranges lies at or above the Nyquist frequency,
    // where the bell turns unstable: both ends stop where the other biquads stop.
    filter.angleLo = LimitAngle(values.loAngle);
    filter.angleHi = LimitAngle(values.hiAngle);
    filter.bandwidthLo = values.loBandwidth;
    filter.bandwidthHi = values.hiBandwidth;
    follower.Setup(values.attackSamples, 0, values.releaseSamples);
    // The oscillators are left alone while the follower drives the pedal, so lfoModeOn must be up
    // to date before this call, as OnInputsChanged arranges.
    if (!lfoModeOn)
        return;
    const double rate = LFORateHz(values.rate, values.sync, values.syncIndex, tempoSync);
    // With sync at 0 the product is 0, so the phase offset counts only while the oscillators are
    // locked to the tempo.
    const double phaseTerm = values.sync * values.phaseOffset;
    if (sampleRate != 0.0)
    {
        const double size = lfoA.GetSize();
        // Table positions per sample: a table of 1024 entries at 2 Hz and 48000 samples per second
        // advances 1024 * 2 / 48000, about 0.043. Both oscillators get the same increment, so
        // their distance stays fixed.
        const double increment = LimitToCycle(size * rate / sampleRate, size);
        // ReadValues negates the phase offset, so this product can be negative and has to be
        // wrapped into the table.
        lfoA.offset = WrapToCycle(size * phaseTerm, size);
        lfoA.increment = increment;
        // Positive swing reads the peaked shape half a cycle later, inverted by the mix.
        lfoB.offset = WrapToCycle(size * (values.swing > 0.0 ? phaseTerm + 0.5 : phaseTerm), size);
        lfoB.increment = increment;
    }
    swingWeight = Algorithm::LFOPairWeight(values.swing);
}

// A logarithmic curve that gives 0 at level 0 and exactly depth at level 1. Sensitivity lifts the
// quiet levels between: at level 0.1 and depth 1, a stored sensitivity of 1 gives log(1.2) /
// log(3), about 0.17, and one of 5 gives log(3.6) / log(27), about 0.39. The divisor is at least
// log(2), so it cannot be zero.
double CTovinWah::EnvelopeAmount(double level) const noexcept
{
    const Values& values = records[0];
    const double sensitivity = values.sensitivity * values.sensitivity;
    return std::log((sensitivity + 1.0) * level + 1.0) / std::log(sensitivity + 2.0) * values.depth;
}

// A positive depth covers a share of the way left up to 1, any other depth a share of the way down
// to 0. From 0.4, an amount of 0.5 gives 0.4 + 0.6 * 0.5 = 0.7, and -0.5 gives 0.4 * 0.5 = 0.2.
// Since the amount is clamped, a position within 0 to 1 stays there.
double CTovinWah::MovePedal(double position, double amount, double depth) noexcept
{
    const double limited = std::clamp(amount, -1.0, 1.0);
    if (depth > 0.0)
        return position + (1.0 - position) * limited;
    return position * (limited + 1.0);
}

// The position ProcessFrame would use, worked out without advancing the oscillators or the
// follower, for the output value and the curves. A change to the pedal arithmetic in one of the
// two must be made in the other, or the display drifts from the sound.
double CTovinWah::CurrentPosition() const noexcept
{
    const Values& values = records[0];
    if (!autoModeOn)
        return values.position;
    double amount = 0.0;
    if (lfoModeOn)
    {
        const double samples =
            lfoA.GetSamplesIntoCycle(0.0) + tempoSync.smoothedOffset * values.sync;
        const float value =
            Algorithm::PeekLFOPair(lfoA, lfoB, swingWeight, samples * lfoA.increment + lfoA.offset,
                                   samples * lfoB.increment + lfoB.offset);
        amount = (value + 1.0) * values.depth * 0.25;
    }
    else
    {
        amount = EnvelopeAmount(follower.GetState(0).envelopeLevel);
    }
    return MovePedal(values.position, amount, values.depth);
}

void CTovinWah::ProcessFrame(double* frame) noexcept
{
    const Values& values = records[0];
    const auto count = static_cast<int32_t>(memories.size());
    double sum = 0.0;
    for (int32_t index = 0; index < count; ++index)
    {
        // The gain is applied in place before the sum, so the follower reacts to the level after
        // the input gain.
        frame[index] *= values.inGain;
        sum += frame[index];
    }
    double position = values.position;
    if (autoModeOn)
    {
        double amount = 0.0;
        if (lfoModeOn)
        {
            const float value = Algorithm::ReadLFOPair(lfoA, lfoB, swingWeight,
                                                       tempoSync.smoothedOffset * values.sync);
            tempoSync.Smooth();
            // An oscillator value from -1 to 1 becomes 0 to 2 and the stored depth reaches 2 at
            // 100, so the factor of 0.25 brings the full swing to 0 to 1.
            amount = (value + 1.0) * values.depth * 0.25;
        }
        else
        {
            // One level for all channels keeps their filters on the same pedal position: 0.6 and
            // 0.2 give 0.4. The mean is taken before the absolute value, so channels of opposite
            // sign cancel. The test avoids a division by zero when no channel is processed.
            const double level = count > 0 ? std::fabs(sum / count) : 0.0;
            amount = EnvelopeAmount(follower.Step(0, level));
        }
        position = MovePedal(position, amount, values.depth);
    }
    filter.SetPedalPosition(position);
    const Functions::BiquadCoefficients& c = filter.coefficients;
    for (int32_t index = 0; index < count; ++index)
    {
        Memory& memory = memories[static_cast<size_t>(index)];
        const double x = frame[index];
        // The output terms are added, so the feedback coefficients must already carry their sign.
        const double y = Algorithm::FlushDenormal(
            c.inputCoeff1 * memory.x1 + c.inputCoeff0 * x + c.inputCoeff2 * memory.x2 +
            c.outputCoeff1 * memory.y1 + c.outputCoeff2 * memory.y2);
        // The older slots take over the previous sample before it is overwritten; the other order
        // would lose it.
        memory.x2 = memory.x1;
        memory.y2 = memory.y1;
        memory.x1 = x;
        memory.y1 = y;
        // Both gains come after y has been stored, so they stay outside the feedback.
        frame[index] = y * filter.currentGain * values.outGain;
    }
}

void CTovinWah::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // Without a rate the angles would all come out as 0, so nothing is read.
    if (sampleRate == 0.0)
        return;
    ReadValues(values, 0);
    autoModeOn = records[0].autoMode > 0.5;
    lfoModeOn = records[0].autoType > 0.5;
    UpdateModulation();
    PublishCurves();
}

void CTovinWah::OnSilence(int32_t samplesCount) noexcept
{
    // The filter memories restart from zero after silence, while the oscillators below move on by
    // the silent samples, so their phase is where it would be had the block been processed.
    if (samplesCount > 0)
        std::fill(memories.begin(), memories.end(), Memory{});
    for (Algorithm::CLFO* lfo : {&lfoA, &lfoB})
    {
        lfo->Advance(samplesCount);
        lfo->WrapPhase();
    }
    PublishCurves();
}

void CTovinWah::UpdateOutputValues() noexcept
{
    outputValues.SetAt(0, CurrentPosition() * 100.0);
}

void CTovinWah::PublishCurves() noexcept
{
    // In auto mode the pedal may have moved since the last call, so the curves go out each time;
    // otherwise only after UpdateModulation changed something.
    if (!curvesChanged && !autoModeOn)
        return;
    ShownCurves& shown = shownCurves.GetBack();
    // A copy takes the new position, so the coefficients the audio is using stay untouched.
    WahFilter current = filter;
    current.SetPedalPosition(CurrentPosition());
    const double gain = current.currentGain;
    shown.pedal = current.coefficients;
    // The curve has to include the gain that ProcessFrame multiplies in after the filter, so here
    // it goes into the feed-forward part.
    shown.pedal.inputCoeff0 *= gain;
    shown.pedal.inputCoeff1 *= gain;
    shown.pedal.inputCoeff2 *= gain;
    const Values& values = records[0];
    shown.low = TovinWahLocal::ScaledBell(LimitAngle(values.loAngle), values.loBandwidth,
                                          values.loPeak, filter.gainLo);
    shown.high = TovinWahLocal::ScaledBell(LimitAngle(values.hiAngle), values.hiBandwidth,
                                           values.hiPeak, filter.gainHi);
    curvesChanged = false;
    shownCurves.Publish();
}

void CTovinWah::UpdateOutputObjects()
{
    if (!shownCurves.Fetch())
        return;
    for (Functions::CBiquadGain& curve : curves)
        curve.SetInverseSampleRate(invSampleRate);
    // Curve 0 is the low end, 1 the current pedal position and 2 the high end. A curve is marked
    // dirty only when SetCoefficients returns true, so a moving pedal need not mark the two ends.
    const ShownCurves& shown = shownCurves.GetFront();
    if (curves[1].SetCoefficients(shown.pedal))
        curvesDirty.GetAt(1).SetDirty();
    if (curves[0].SetCoefficients(shown.low))
        curvesDirty.GetAt(0).SetDirty();
    if (curves[2].SetCoefficients(shown.high))
        curvesDirty.GetAt(2).SetDirty();
}

void CTovinWah::Setup(const CFilterInitConfig&, bool)
{
    invSampleRate = sampleRate != 0.0 ? 1.0 / sampleRate : 0.0;
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    // One memory per channel that is both read and written: 6 inputs and 2 outputs give 2.
    // ProcessFrame takes its channel count from this size.
    memories.resize(static_cast<size_t>(std::max(std::min(inputChannels, outputChannels), 0)));
    memories.shrink_to_fit();
    Algorithm::FillLFOPair(lfoA, lfoB);
    tempoSync.SetSampleRate(sampleRate);
    // At 48000 samples per second this is 1 - exp(-115.13 / 48000), about 0.0024. Over 960
    // samples, or 20 ms, the remaining gap shrinks to exp(-2.303), a tenth.
    tempoSync.smoothingCoefficient = sampleRate > 0.0
                                         ? 1.0 - std::exp(-TovinWahLocal::kLockDecadesPerSecond *
                                                          TovinWahLocal::kLn10 / sampleRate)
                                         : 0.0;
}

void CTovinWah::ResetState() noexcept
{
    std::fill(memories.begin(), memories.end(), Memory{});
    follower.ResetEnvelopes();
    // Both oscillators return to 0 together, since the mix of the pair relies on their fixed
    // distance.
    lfoA.SetPosition(0);
    lfoB.SetPosition(0);
    tempoSync.ResetOffsets();
    PublishCurves();
}

void CTovinWah::ProcessBlock(const CProcessContext& context) noexcept
{
    int32_t rampOrders = 0;
    if (!TFrameLoop<double>::PrepareBlock(*this, area, context, *this, rampOrders))
        return;
    // Before the frames, so that a change of tempo gives the oscillators their new rate for this
    // whole block.
    if (LockToTransport(tempoSync, lfoA, sampleRate, context.transport, records[0].syncIndex))
        UpdateModulation();
    TFrameLoop<double>::RunFrames(area, context.samplesCount, rampOrders, *this);
    TFrameLoop<double>::FinishBlock(*this, context);
    // Wrapped once per block, after the frames, so the phases do not grow without limit. The
    // curves are published last and so show the pedal where the block left it.
    lfoA.WrapPhase();
    lfoB.WrapPhase();
    PublishCurves();
}

} // namespace Mirren::Audio::DSP::Filters

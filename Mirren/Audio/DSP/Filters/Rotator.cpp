// The rotator: settings, rotor speed and tempo lock, the per-channel Doppler delay, tremolo and
// swept low-pass, the meters and the saved rotor position.
#include "Mirren/Audio/DSP/Filters/Rotator.h"

#include "Mirren/Audio/DSP/Algorithm/LFOPair.h"
#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/RotatorParamInfos.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Filters
{
namespace
{
namespace RotatorLocal
{

// Each entry is both the index of a parameter in the incoming value vector and the index of its
// converted value in a record, so the order has to match the table from GetRotatorParamsInfo.
// kResetLFO must stay last, because StepValues steps the fields before it.
enum Field : size_t
{
    kTremolo,
    kDoppler,
    kHighCut,
    kSpeed,
    kBrake,
    kReverse,
    kWarping,
    kLowRate,
    kHighRate,
    kSyncLowRate,
    kSyncHighRate,
    kAccel,
    kDecel,
    kLevel,
    kSpread,
    kDryWet,
    kSync,
    kDephase,
    kResetLFO,
};

constexpr int32_t kTablePoints = 4096;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The Doppler line's reach: 2 ms, the constant in single precision.
constexpr double kDopplerSeconds = static_cast<double>(0.002f);
// "Hi Cut" below 21999.99 Hz, in radians per sample times the sample rate.
constexpr double kHighCutOffRadiansHz = 138230.01392609783;
constexpr double kTopCutoffHz = 22000.0;
// The sweep's top: 0.9 π.
constexpr double kHighestTopCutoff = 2.827433388230814;
// The low-pass turns unstable at half the sample rate: the swept cutoff stays just below.
constexpr double kHighestCutRadians = 0.499 * kTwoPi;
constexpr double kLowestCutRadians = 1e-9;
constexpr double kInverseSqrt2 = 0.7071067811865476;
// The Doppler depth closes 90 % of a change every 50 ms.
constexpr double kDepthDecadesPerSecond = 20.0;
// Below this speed difference (rotations per second) the rotor counts as steady and may follow
// the tempo.
constexpr double kSteadySpeed = 0.001;

// The negated comparison also catches a NaN. A cutoff of 0 would make the sweep multiply 0 by
// infinity, and that result ends here as the lowest cutoff instead of reaching the filter's state,
// where it would stay.
[[nodiscard]] double LimitCutRadians(double radians) noexcept
{
    if (!(radians > kLowestCutRadians))
        return kLowestCutRadians;
    return std::min(radians, kHighestCutRadians);
}

} // namespace RotatorLocal
} // namespace

CRotator::Channel::Channel() : lfoA(RotatorLocal::kTablePoints), lfoB(RotatorLocal::kTablePoints) {}

CRotator::CRotator(const Config& config)
    : processInfo(CreateWithConfigurations(config.channelsCount))
{
    area.ConstructFilterChannelArrays<double>({config.channelsCount, config.channelsCount, 0});
    SetInputParamsInfo(GetRotatorParamsInfo());
    secondOutputParams.CopyFrom(GetRotatorMetersInfo());
}

const IConstFilterProductInfo* CRotator::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Rotator", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

int32_t CRotator::GetTailLength() const noexcept
{
    // currentDepth is the longest delay in samples that ProcessChannel asks for; the tail is twice
    // that, rounded. A depth of 48 samples reports 96.
    return static_cast<int32_t>(2.0 * currentDepth + 0.5);
}

void CRotator::UpdateInternalState() noexcept
{
    // A position is stored only while the brake holds the rotor, matching ProcessBlock, which
    // applies a loaded position only under the brake. The first channel's lfoA stands for the
    // whole rotor.
    const bool isBraked = records[0][RotatorLocal::kBrake] > 0.5;
    state.SetPosition(!channels.empty() && isBraked
                          ? channels.front().lfoA.GetNormalizedPhase(0.0)
                          : CRotatorState::kNoPosition);
}

// Converts one set of parameters to working units. Each conversion is a plain scaling without an
// offset, so the same code serves the values (record 0) and their per-sample increments (records 1
// and 2). A set of the wrong size leaves the record as it was.
void CRotator::ReadValues(const Containers::IConstValueVector<double>& values,
                          int32_t record) noexcept
{
    if (values.GetCount() != static_cast<int32_t>(kFieldsCount))
        return;
    Values& target = records[static_cast<size_t>(record)];
    // A value of 100 becomes 0.5, because ProcessChannel multiplies it by rotor - 1, which spans
    // 2: at rotor -1 the gain then just reaches 0.
    target[RotatorLocal::kTremolo] = values.GetAt(RotatorLocal::kTremolo) * 0.01 * 0.5;
    // A value of 100 becomes half of the 2 ms reach, about 48 samples at 48000 Hz.
    target[RotatorLocal::kDoppler] = values.GetAt(RotatorLocal::kDoppler) * 0.005 * twoMsSamples;
    target[RotatorLocal::kHighCut] =
        values.GetAt(RotatorLocal::kHighCut) * RotatorLocal::kTwoPi / sampleRate;
    target[RotatorLocal::kSpeed] = values.GetAt(RotatorLocal::kSpeed);
    target[RotatorLocal::kBrake] = values.GetAt(RotatorLocal::kBrake);
    // Doubled so that 1 minus this field is a direction: 1 when the parameter is 0, -1 when it is
    // 1.
    target[RotatorLocal::kReverse] = values.GetAt(RotatorLocal::kReverse) * 2.0;
    target[RotatorLocal::kWarping] = values.GetAt(RotatorLocal::kWarping) * 0.01;
    // Turns per minute to turns per second: 408 becomes 6.8.
    target[RotatorLocal::kLowRate] = values.GetAt(RotatorLocal::kLowRate) / 60.0;
    target[RotatorLocal::kHighRate] = values.GetAt(RotatorLocal::kHighRate) / 60.0;
    target[RotatorLocal::kSyncLowRate] = values.GetAt(RotatorLocal::kSyncLowRate);
    target[RotatorLocal::kSyncHighRate] = values.GetAt(RotatorLocal::kSyncHighRate);
    // Seconds to samples, the unit in which UpdateModulation derives its coefficients.
    target[RotatorLocal::kAccel] = values.GetAt(RotatorLocal::kAccel) * sampleRate;
    target[RotatorLocal::kDecel] = values.GetAt(RotatorLocal::kDecel) * sampleRate;
    target[RotatorLocal::kLevel] = values.GetAt(RotatorLocal::kLevel) * 0.01;
    target[RotatorLocal::kSpread] = values.GetAt(RotatorLocal::kSpread) * 0.01;
    target[RotatorLocal::kDryWet] = values.GetAt(RotatorLocal::kDryWet) * 0.01;
    target[RotatorLocal::kSync] = values.GetAt(RotatorLocal::kSync);
    target[RotatorLocal::kDephase] = values.GetAt(RotatorLocal::kDephase) * 0.01;
    target[RotatorLocal::kResetLFO] = values.GetAt(RotatorLocal::kResetLFO);
}

void CRotator::StepValues(int32_t order) noexcept
{
    Values& value = records[static_cast<size_t>(order)];
    const Values& step = records[static_cast<size_t>(order) + 1];
    // "Reset LFO" is a trigger: it fires on a change, never by steps.
    for (size_t field = 0; field < RotatorLocal::kResetLFO; ++field)
        value[field] += step[field];
}

void CRotator::LoadRamps(const IConstVariations& variations) noexcept
{
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Zeroed first, so that an order the block does not carry, or a set ReadValues rejects,
        // adds nothing.
        records[static_cast<size_t>(order)].fill(0.0);
        if (order <= variations.GetCount())
            ReadValues(variations.GetAt(order - 1), order);
    }
}

void CRotator::AdvanceRamps(int32_t orders) noexcept
{
    // With value 1, step 0.1 and second-order step 0.01, the step becomes 0.11 first and the value
    // then 1.11.
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        StepValues(order);
}

// Derives the depth and speed targets and the glide coefficients from record 0. It runs after new
// inputs and again from StartBlock, because the synced speed also depends on the tempo.
void CRotator::UpdateModulation() noexcept
{
    const Values& values = records[0];
    targetDepth = values[RotatorLocal::kDoppler];
    // Closes 90 % of a speed difference within the set time: 1 s at 48000 Hz gives about 0.000048
    // per sample, and after 48000 samples a tenth remains. A time of 0 gives 1, an immediate jump.
    accelCoefficient = 1.0 - std::exp(-std::numbers::ln10 / values[RotatorLocal::kAccel]);
    decelCoefficient = 1.0 - std::exp(-std::numbers::ln10 / values[RotatorLocal::kDecel]);
    if (values[RotatorLocal::kSync] <= 0.5)
    {
        // Speed blends the two rates: 0.8 and 6.8 turns per second with Speed at 0.5 give 3.8.
        targetSpeed = values[RotatorLocal::kLowRate] +
                      (values[RotatorLocal::kHighRate] - values[RotatorLocal::kLowRate]) *
                          values[RotatorLocal::kSpeed];
    }
    else
    {
        const double division =
            values[RotatorLocal::kSyncLowRate] +
            (values[RotatorLocal::kSyncHighRate] - values[RotatorLocal::kSyncLowRate]) *
                values[RotatorLocal::kSpeed];
        // Cycles per quarter note times quarter notes per second: half a cycle at 120 beats per
        // minute is 0.5 * 2 = 1 turn per second.
        targetSpeed =
            Algorithm::LFOSyncCyclesPerQuarterNote(division) * tempoSync.beatsPerSecond;
    }
    // The brake stops the rotor at once, where it stands.
    if (values[RotatorLocal::kBrake] > 0.5)
    {
        targetSpeed = 0.0;
        currentSpeed = 0.0;
    }
}

void CRotator::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // The conversions divide by the sample rate and scale with it, so values arriving before it is
    // known are dropped.
    if (sampleRate == 0.0 || values.GetCount() != static_cast<int32_t>(kFieldsCount))
        return;
    ReadValues(values, 0);
    // A trigger changes state each time it fires.
    const bool isResetFired = records[0][RotatorLocal::kResetLFO] > 0.5;
    // Both directions count, 0 to 1 as well as 1 to 0; an unchanged value leaves the phases alone,
    // so other parameters can move without restarting the rotor.
    if (isResetFired != wasResetFired)
    {
        wasResetFired = isResetFired;
        for (Channel& channel : channels)
        {
            channel.lfoA.SetPosition(0);
            channel.lfoB.SetPosition(0);
        }
    }
    UpdateModulation();
}

void CRotator::UpdateOutputValues() noexcept
{
    if (channels.empty())
    {
        // The readings of a rotor at its middle: (0 + 1) * 50 is 50.
        meters.SetAt(0, 50.0);
        meters.SetAt(1, 0.0);
        return;
    }
    const Values& values = records[0];
    const Channel& channel = channels.front();
    const double dephase = values[RotatorLocal::kDephase];
    // Rebuilds the read position as ProcessFrame sets it up, but without the spread between
    // channels, so the meters show the rotor and not the first channel's place on it.
    const double positionA = syncCorrection * channel.lfoA.increment + channel.lfoA.phase +
                             channel.lfoA.GetSize() * dephase;
    const double positionB =
        syncCorrection * channel.lfoB.increment + channel.lfoB.phase +
        channel.lfoB.GetSize() * (channel.warpWeight > 0.0f ? dephase + 0.5 : dephase);
    // Clamped because the arc sine below has no result outside -1 to 1.
    const double rotor = std::clamp(
        static_cast<double>(Algorithm::PeekLFOPair(channel.lfoA, channel.lfoB,
                                                   channel.warpWeight, positionA, positionB)),
        -1.0, 1.0);
    meters.SetAt(0, (rotor + 1.0) * 50.0);
    // fmod keeps the sign of its first operand, so a negative phase has to be lifted by one turn
    // before the halves are told apart.
    double cycle = std::fmod(channel.lfoA.GetNormalizedPhase(syncCorrection) + dephase, 1.0);
    if (cycle < 0.0)
        cycle += 1.0;
    // The arc sine alone cannot tell the two halves of a turn apart, so the cycle decides. A rotor
    // value of 0.5 gives 30 degrees, which becomes 60 in the first half and 300 in the second.
    // Reverse negates the angle, turning 60 into -60, and the step below makes that 300.
    const double degrees = std::asin(rotor) * 180.0 / std::numbers::pi;
    double angle =
        (cycle >= 0.5 ? degrees + 270.0 : 90.0 - degrees) * (1.0 - values[RotatorLocal::kReverse]);
    if (angle < 0.0)
        angle += 360.0;
    meters.SetAt(1, angle);
}

void CRotator::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    const auto count = static_cast<size_t>(std::max(std::min(inputChannels, outputChannels), 0));
    channels.resize(count);
    channels.shrink_to_fit();
    twoMsSamples = sampleRate * RotatorLocal::kDopplerSeconds;
    // The reach rounded to whole samples plus one more: 97 at 48000 Hz. The extra sample matters
    // because ProcessChannel interpolates with the neighbour one sample older than the whole
    // delay.
    const int32_t request = static_cast<int32_t>(twoMsSamples + 0.5) + 1;
    for (Channel& channel : channels)
    {
        channel.line.SetCount(request);
        Algorithm::FillLFOPair(channel.lfoA, channel.lfoB);
        // Only the delayed signal goes on to the tremolo and the low-pass; the audible dry share
        // is mixed at the end of ProcessChannel.
        channel.wet = 1.0;
        channel.dry = 0.0;
    }
    // About 0.00096 per sample at 48000 Hz. Without a sample rate the coefficient is 1, so the
    // depth would jump straight to its target.
    depthCoefficient =
        sampleRate > 0.0 ? 1.0 - std::pow(10.0, -RotatorLocal::kDepthDecadesPerSecond / sampleRate)
                         : 1.0;
    // 22000 Hz is about 2.88 radians at 48000 Hz and is held at 0.9 π; at 96000 Hz it is about
    // 1.44 and stays.
    topCutoff = sampleRate > 0.0
                    ? std::min(RotatorLocal::kTwoPi * RotatorLocal::kTopCutoffHz / sampleRate,
                               RotatorLocal::kHighestTopCutoff)
                    : 1.0;
    tempoSync.SetSampleRate(sampleRate);
}

void CRotator::ResetState() noexcept
{
    // Makes the next StartBlock read the transport whatever the speeds are and start at the
    // targets instead of gliding to them.
    isInitialised = false;
    tempoSync.ResetOffsets();
    currentDepth = targetDepth;
    currentSpeed = targetSpeed;
    syncCorrection = 0.0;
    for (Channel& channel : channels)
    {
        channel.line.Clear();
        channel.x1 = channel.x2 = channel.y1 = channel.y2 = 0.0;
        channel.lfoA.SetPosition(0);
        channel.lfoB.SetPosition(0);
    }
}

// Ties the rotor to the transport. While the speed still glides nothing is done, since the
// position would be compared against a rate the rotor has not reached; the first block after a
// reset goes through regardless.
void CRotator::StartBlock(const CProcessContext& context) noexcept
{
    if (channels.empty() ||
        (std::fabs(targetSpeed - currentSpeed) >= RotatorLocal::kSteadySpeed && isInitialised))
        return;
    const Values& values = records[0];
    const double division =
        values[RotatorLocal::kSyncLowRate] +
        (values[RotatorLocal::kSyncHighRate] - values[RotatorLocal::kSyncLowRate]) *
            values[RotatorLocal::kSpeed];
    const double cyclesPerQuarterNote =
        Algorithm::kLFOSyncRates[static_cast<size_t>(Algorithm::LFOSyncRateIndex(division))];
    // The first channel's position can speak for all: the phases are set together and advance at
    // one speed, and the channels differ by their offsets alone.
    const bool isTempoChanged = tempoSync.UpdateFromTransport(
        sampleRate, channels.front().lfoA.GetSamplesIntoCycle(0.0), context.transport,
        cyclesPerQuarterNote);
    if (!isTempoChanged && isInitialised)
        return;
    // A changed tempo alters the synced target speed, so the targets are worked out again before
    // they are used.
    UpdateModulation();
    if (isInitialised)
        return;
    // The first block takes the targets over directly, now that the tempo is known; otherwise
    // playback would begin with an audible run-up.
    currentDepth = targetDepth;
    currentSpeed = targetSpeed;
    // The brake suppresses the tempo correction, which would shift a rotor that is meant to stand
    // still.
    syncCorrection = values[RotatorLocal::kBrake] == 0.0
                         ? tempoSync.smoothedOffset * values[RotatorLocal::kSync]
                         : 0.0;
    isInitialised = true;
}

void CRotator::ProcessBlock(const CProcessContext& context) noexcept
{
    if (sampleRate == 0.0)
        return;
    // Kept for the whole block, so that ProcessFrame does not ask again for each frame.
    isSilentBlock = IsInSilenceMode();
    int32_t rampOrders = 0;
    if (!TFrameLoop<double>::PrepareBlock(*this, area, context, *this, rampOrders))
        return;
    StartBlock(context);
    // A loaded place waits for the brake: a turning rotor has no place to keep.
    if (pendingPosition >= 0.0 && records[0][RotatorLocal::kBrake] > 0.5)
    {
        for (Channel& channel : channels)
        {
            // Both tables take the same phase; the half turn between them under warping is added
            // as an offset in ProcessFrame. Clearing the pending place afterwards makes it apply
            // once.
            channel.lfoA.SetNormalizedPhase(pendingPosition);
            channel.lfoB.SetNormalizedPhase(pendingPosition);
        }
        pendingPosition = CRotatorState::kNoPosition;
    }
    TFrameLoop<double>::RunFrames(area, context.samplesCount, rampOrders, *this);
    TFrameLoop<double>::FinishBlock(*this, context);
    for (Channel& channel : channels)
    {
        channel.lfoA.WrapPhase();
        channel.lfoB.WrapPhase();
    }
}

// Moves speed and tempo correction by one sample. During a speed change the correction glides with
// the same coefficient as the speed, so that both settle together; at a steady speed it follows
// the smoothed offset directly, or is 0 under the brake.
void CRotator::StepSpeed() noexcept
{
    const Values& values = records[0];
    const double pull = tempoSync.smoothedOffset * values[RotatorLocal::kSync];
    if (targetSpeed != currentSpeed)
    {
        const double coefficient =
            targetSpeed > currentSpeed ? accelCoefficient : decelCoefficient;
        currentSpeed += (targetSpeed - currentSpeed) * coefficient;
        syncCorrection += (pull - syncCorrection) * coefficient;
    }
    else
    {
        syncCorrection = values[RotatorLocal::kBrake] == 0.0 ? pull : 0.0;
    }
    // Values fading towards 0 would otherwise linger in the denormal range, where arithmetic can
    // be much slower.
    currentSpeed = Algorithm::FlushDenormal(currentSpeed);
    syncCorrection = Algorithm::FlushDenormal(syncCorrection);
}

double CRotator::ProcessChannel(Channel& channel, double input, float rotor) noexcept
{
    const Values& values = records[0];
    // The delay is 0 at rotor 1 and the full depth at rotor -1; its change over time is what bends
    // the pitch.
    const double delay = currentDepth * 0.5 * (1.0 - rotor);
    const auto whole = static_cast<int32_t>(delay);
    const double fraction = delay - whole;
    channel.line.Push(input);
    // Linear interpolation between neighbouring samples: a delay of 12.25 takes three quarters of
    // sample 12 and one quarter of sample 13. Whole-sample steps would click as the delay moves.
    const double newer = channel.line.GetDelayed(whole);
    const double older = channel.line.GetDelayed(whole + 1);
    double value = (newer + (older - newer) * fraction) * channel.wet + input * channel.dry;
    // Squaring deepens the dip: with the field at 0.25 and rotor at -1 the factor is 0.5 and the
    // gain 0.25.
    const double tremolo = 1.0 + (rotor - 1.0) * values[RotatorLocal::kTremolo];
    value *= tremolo * tremolo;
    if (values[RotatorLocal::kHighCut] < RotatorLocal::kHighCutOffRadiansHz / sampleRate)
    {
        // The cutoff sweeps geometrically from this value at rotor -1 to topCutoff at rotor 1. For
        // 1000 Hz at 48000 Hz that is 0.131 to 2.827 radians, with the middle at their geometric
        // mean, about 0.608 or 4650 Hz.
        const double lowest = values[RotatorLocal::kHighCut];
        // Below 44.1 kHz the sweep would pass half the rate, where the design turns unstable.
        const double radians = RotatorLocal::LimitCutRadians(
            lowest * std::pow(topCutoff / lowest, (rotor + 1.0) * 0.5));
        // The inverse root of 2 sets a quality factor of 0.707, a second-order low-pass without a
        // peak. The coefficients below are scaled so that a constant signal passes with gain 1.
        const double s = std::sin(radians) * RotatorLocal::kInverseSqrt2;
        const double k = std::cos(radians);
        const double norm = 1.0 / (1.0 + s);
        const double b0 = (1.0 - k) * 0.5 * norm;
        const double b1 = (1.0 - k) * norm;
        const double filtered =
            Algorithm::FlushDenormal(b0 * value + b1 * channel.x1 + b0 * channel.x2 +
                                     2.0 * k * norm * channel.y1 - (1.0 - s) * norm * channel.y2);
        // The older samples move on before the newer ones are overwritten; the other order would
        // lose one sample of history.
        channel.x2 = channel.x1;
        channel.y2 = channel.y1;
        channel.x1 = value;
        channel.y1 = filtered;
        value = filtered;
    }
    // A mix of 0 returns the input and 1 the effect alone. Level is squared, so 50 % leaves a
    // quarter of the amplitude.
    return input +
           values[RotatorLocal::kDryWet] *
               (values[RotatorLocal::kLevel] * values[RotatorLocal::kLevel] * value - input);
}

void CRotator::ProcessFrame(double* frame) noexcept
{
    // Smoothed before StepSpeed, which reads the offset for this same frame.
    tempoSync.Smooth();
    currentDepth =
        Algorithm::FlushDenormal(currentDepth + (targetDepth - currentDepth) * depthCoefficient);
    StepSpeed();
    const Values& values = records[0];
    const auto count = static_cast<int32_t>(channels.size());
    // Also guards the division by the channel count below.
    if (count == 0)
        return;
    // The channels share one turn: two of them at full spread are 0.5 apart, at 0.25 and -0.25 of
    // a cycle once start has added half a spacing. Reverse negates the spacing and so swaps them.
    const auto spacing = static_cast<float>((1.0 - values[RotatorLocal::kReverse]) / count *
                                            values[RotatorLocal::kSpread]);
    const double start = static_cast<double>(spacing * 0.5f) + values[RotatorLocal::kDephase];
    const float warpWeight = Algorithm::LFOPairWeight(values[RotatorLocal::kWarping]);
    for (int32_t index = 0; index < count; ++index)
    {
        Channel& channel = channels[static_cast<size_t>(index)];
        const double cycle = start - static_cast<double>(static_cast<float>(index) * spacing);
        const double pointsA = channel.lfoA.GetSize();
        const double pointsB = channel.lfoB.GetSize();
        channel.lfoA.offset = pointsA * cycle;
        // Table points per sample: 2 turns per second at 48000 Hz over 4096 points is about 0.17.
        channel.lfoA.increment = pointsA * currentSpeed / sampleRate;
        // While warping is on, the second table is read half a turn away from the first.
        channel.lfoB.offset =
            pointsB * (values[RotatorLocal::kWarping] > 0.0 ? cycle + 0.5 : cycle);
        channel.lfoB.increment = pointsB * currentSpeed / sampleRate;
        // Stored for UpdateOutputValues, which reads the pair again outside the frame loop.
        channel.warpWeight = warpWeight;
        const float rotor =
            Algorithm::ReadLFOPair(channel.lfoA, channel.lfoB, warpWeight, syncCorrection);
        // Silence is decided only here, so depth, speed and the table reads go on during silent
        // blocks, while the delay line and the low-pass state stay as they were.
        frame[index] = isSilentBlock ? 0.0 : ProcessChannel(channel, frame[index], rotor);
    }
}

} // namespace Mirren::Audio::DSP::Filters

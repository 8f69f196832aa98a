// The multi-channel harmonizer's set-up, parameter application, per-channel detection and mixing.
#include "Mirren/Audio/DSP/Filters/SimpleHarmonizerMultiMono.h"

#include "Mirren/Audio/DSP/Algorithm/DiatonicShift.h"
#include "Mirren/Audio/DSP/Algorithm/ProcessOversampled.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/DSP/Filters/ProcessedChannels.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Filters
{
// Gives each processed channel its own decimator, period detector and pair of voices, so that
// channels carrying different melodies are shifted by different intervals. The detector settings,
// key, parameter records, voice switches and oversampler are shared. Setup fits the per-channel
// vectors to the smaller of the input and output counts and must run before values are accepted.
// OnInputsChanged then fills record 0, and Update turns it into window lengths and gains, as it
// also does for the frame loop during ramps. For each frame, ProcessFrame first updates the
// increments from the detectors, then shifts and mixes every channel.
CSimpleHarmonizerMultiMono::CSimpleHarmonizerMultiMono(int32_t channelsCount)
    : processInfo(CreateWithConfigurations(channelsCount)), oversampler(1, 2),
      voice1(static_cast<size_t>(std::max(channelsCount, 0))),
      voice2(static_cast<size_t>(std::max(channelsCount, 0)))
{
    area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
    SetInputParamsInfo(Harmonizer::GetParamsInfo());
}

const IConstFilterProductInfo* CSimpleHarmonizerMultiMono::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Harmonizer MC", "1.0", kEffectCopyright,
                                         "", kEffectCategory);
    return &info;
}

double CSimpleHarmonizerMultiMono::ShiftToIncrement(double shift, int pitchClass) noexcept
{
    // The scale step is first turned into semitones, which depend on where the note lies in the
    // key, and then into a rate. An octave up is 12 semitones and gives 1 - 2 = -1, an octave down
    // gives 1 - 0.5 = 0.5, and no shift gives 0.
    return Algorithm::SemitonesToIncrement(Algorithm::DiatonicSemitones(shift, pitchClass));
}

void CSimpleHarmonizerMultiMono::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    const auto count = static_cast<size_t>(std::max(std::min(inputChannels, outputChannels), 0));
    // One stage count serves all decimators, because a single decimated rate is used to read every
    // channel's lag.
    const int stages = Harmonizer::DecimationStages(sampleRate, Harmonizer::kSetupFloorHz);
    FitToProcessedChannels(decimators, inputChannels, outputChannels);
    for (Algorithm::CCascadeDecimator& decimator : decimators)
    {
        decimator.SetStageCount(stages);
        decimator.Design(Harmonizer::kDecimatorOrder, Harmonizer::kDeepCoefficients);
    }
    decimatedRate = sampleRate / (1 << stages);
    // This count sizes the shared settings and each channel's state alike. They have to agree,
    // since every state is run with the same settings.
    const auto lags = static_cast<int>(decimatedRate * Harmonizer::kDetectorSeconds);
    FitToProcessedChannels(states, inputChannels, outputChannels);
    settings.SetSmoothingLength(lags);
    for (Algorithm::CAutocorrelationState& state : states)
        state.SetSize(lags);
    oversampler.Configure(static_cast<int>(count), 1);
    oversampler.SetStages(oversampling == 2 ? 1 : 0, Harmonizer::kStageOrder,
                          Harmonizer::kSteepCoefficients);
    FitToProcessedChannels(voice1, inputChannels, outputChannels);
    FitToProcessedChannels(voice2, inputChannels, outputChannels);
    // The histories are allocated here for the longest lookahead, so that later parameter changes
    // only move the window within them.
    const int32_t capacity = Harmonizer::HistoryCapacity(sampleRate);
    for (size_t channel = 0; channel < count; ++channel)
    {
        voice1[channel].channel.SetCapacity(capacity);
        voice2[channel].channel.SetCapacity(capacity);
    }
    maxLookaheadSamples = Harmonizer::kMaxLookaheadSeconds * sampleRate;
    // ProcessFrame takes its channel count from the size of this vector, and indexes the
    // decimators, states and voices with it. None of those may be shorter.
    gains.resize(count);
}

void CSimpleHarmonizerMultiMono::ResetVoices(
    std::vector<Algorithm::CPitchShiftChannelVoice>& voices) noexcept
{
    for (Algorithm::CPitchShiftChannelVoice& voice : voices)
        voice.channel.Reset();
}

void CSimpleHarmonizerMultiMono::ResetState() noexcept
{
    ResetVoices(voice1);
    oversampler.ResetStates();
    ResetVoices(voice2);
}

void CSimpleHarmonizerMultiMono::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    // Nothing is touched when the rate is unknown or the set is incomplete, so the previous
    // parameters stay in force as a whole.
    if (sampleRate == 0.0 || values.GetCount() != Harmonizer::kParamsCount)
        return;
    key = Harmonizer::ListIndex(values.GetAt(Harmonizer::kKeyParam), -Harmonizer::kMaxKey,
                                Harmonizer::kMaxKey);
    const Algorithm::DetectionRange& range = Algorithm::kDetectionRanges[static_cast<size_t>(
        Harmonizer::ListIndex(values.GetAt(Harmonizer::kRangeParam), 0, 3))];
    const int stages =
        Harmonizer::DecimationStages(sampleRate, Harmonizer::kHighestFactor * range.highestHz);
    // All channels change their stage count together, before the shared decimated rate is
    // recomputed from it.
    for (Algorithm::CCascadeDecimator& decimator : decimators)
        decimator.SetStageCount(stages);
    decimatedRate = sampleRate / (1 << stages);
    // Setup gives all states the same size, so the first one speaks for all. Without channels
    // there is no first one to ask, and the limit becomes 0.
    const int sized = states.empty() ? 0 : static_cast<int>(states.front().lagSums.size());
    // One period of the lowest frequency bounds the search, cut to what Setup sized: 6000 Hz over
    // a lowest frequency of 80 Hz would give 75 lags.
    settings.SetLagRange(0, std::min(static_cast<int>(decimatedRate / range.lowestHz), sized),
                         Harmonizer::kPeakThreshold, Harmonizer::kLagWeight);

    const bool isVoice1On = values.GetAt(Harmonizer::kVoice1Param) > 0.5;
    // One switch governs this voice on every channel. The histories are cleared only when it goes
    // from off to on, since they were not fed while it was off.
    if (isVoice1On && !voice1On)
        ResetVoices(voice1);
    voice1On = isVoice1On;
    const bool isVoice2On = values.GetAt(Harmonizer::kVoice2Param) > 0.5;
    if (isVoice2On && !voice2On)
        ResetVoices(voice2);
    voice2On = isVoice2On;

    const int factor = values.GetAt(Harmonizer::kAntialiasParam) > 0.5 ? 2 : 1;
    // Samples stored at the former processing rate cannot be continued at the new one, so the
    // oversampler and all voices on all channels start empty.
    if (factor != oversampling)
    {
        oversampler.SetStages(factor == 2 ? 1 : 0, Harmonizer::kStageOrder,
                              Harmonizer::kSteepCoefficients);
        oversampling = factor;
        oversampler.ResetStates();
        ResetVoices(voice1);
        ResetVoices(voice2);
    }
    // Each channel's windows are rescaled in place: the phases run on.
    const int mode = Harmonizer::ListIndex(values.GetAt(Harmonizer::kModeParam), 0, 2);
    for (size_t channel = 0; channel < voice1.size(); ++channel)
    {
        (void)voice1[channel].voice.SetMode(mode);
        (void)voice2[channel].voice.SetMode(mode);
    }
    Harmonizer::ReadValues(values, sampleRate, records[0]);
    Update();
    // All channels share one mode and one window, so the first voice gives the tail, converted
    // from the processing rate back to input samples. With no channels the tail keeps its former
    // value.
    if (!voice1.empty())
        tail = static_cast<int32_t>(voice1.front().voice.length / oversampling);
}

void CSimpleHarmonizerMultiMono::Update() noexcept
{
    const Harmonizer::Values& values = records[0];
    // Aggregates pass values unclamped: the histories hold the longest lookahead.
    const double window =
        oversampling * std::clamp(values[Harmonizer::kLookaheadParam], 0.0, maxLookaheadSamples);
    // The window is the same for every channel and is multiplied by the number of taps: a
    // lookahead of 480 at factor 2 gives 960, and 1920 with one extra tap.
    for (size_t channel = 0; channel < voice1.size(); ++channel)
    {
        Algorithm::CPitchShiftVoice& first = voice1[channel].voice;
        Algorithm::CPitchShiftVoice& second = voice2[channel].voice;
        first.length = (first.extraTaps + 1) * window;
        second.length = (second.extraTaps + 1) * window;
    }
    Harmonizer::ApplyPanLaw(values, inputChannels, gains);
}

void CSimpleHarmonizerMultiMono::LoadRamps(const IConstVariations& variations) noexcept
{
    // Each order's steps pass through the same conversion as the values themselves, so the
    // increments are in the units of record 0.
    LoadRampRecords(
        records, variations,
        [this](const auto& values, int32_t order)
        { Harmonizer::ReadValues(values, sampleRate, records[static_cast<size_t>(order)]); });
}

void CSimpleHarmonizerMultiMono::AdvanceRamps(int32_t orders) noexcept
{
    // Stepping from the highest order down lets record 0 move by a slope that has itself already
    // moved in this step.
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        Harmonizer::StepValues(records[static_cast<size_t>(order)],
                               records[static_cast<size_t>(order) + 1]);
}

void CSimpleHarmonizerMultiMono::ProcessVoices(int channel, double& sample) noexcept
{
    const auto index = static_cast<size_t>(channel);
    const double x = sample;
    double result = 0.0;
    if (voice1On)
    {
        // Both voices start from the unshifted input, as Process writes its output over the sample
        // it is given.
        double shifted = x;
        voice1[index].voice.Process(voice1[index].channel, shifted);
        result = shifted * gains[index].voice1;
    }
    if (voice2On)
    {
        double shifted = x;
        voice2[index].voice.Process(voice2[index].channel, shifted);
        result += shifted * gains[index].voice2;
    }
    sample = result;
}

void CSimpleHarmonizerMultiMono::ProcessFrame(double* frame) noexcept
{
    const Harmonizer::Values& values = records[0];
    const auto count = static_cast<int>(gains.size());
    for (int channel = 0; channel < count; ++channel)
    {
        const auto index = static_cast<size_t>(channel);
        // A copy is pushed because the decimator changes its argument, while the frame must keep
        // the input for the mix below.
        double decimated = frame[channel];
        // Most frames only feed the decimator when it has several stages. Skipping ahead affects
        // this channel alone, and its voices keep the increments they have.
        if (!decimators[index].Push(decimated))
            continue;
        const double lag = states[index].Detect(settings, decimated);
        if (lag <= 0.0)
            continue;
        const int pitchClass =
            Harmonizer::PitchClass(Harmonizer::NoteOfLag(decimatedRate, lag), key);
        // The shift is read from record 0 at each detection, so a changed shift or key is heard
        // from the next period found.
        if (voice1On)
            voice1[index].voice.increment =
                ShiftToIncrement(values[Harmonizer::kVoice1ShiftParam], pitchClass);
        if (voice2On)
            voice2[index].voice.increment =
                ShiftToIncrement(values[Harmonizer::kVoice2ShiftParam], pitchClass);
    }
    const int level = oversampler.GetActiveStages();
    auto leaf = [this](int channel, double& sample) noexcept { ProcessVoices(channel, sample); };
    for (int channel = 0; channel < count; ++channel)
    {
        const double y =
            Algorithm::ProcessOversampled(oversampler, frame[channel], channel, level, leaf);
        // The dry part comes straight from the frame and does not pass through the oversampler.
        // The frame is overwritten only here, after this channel's detector has read it.
        frame[channel] = gains[static_cast<size_t>(channel)].dry * frame[channel] + y;
    }
}

void CSimpleHarmonizerMultiMono::ProcessBlock(const CProcessContext& context) noexcept
{
    // The phases are not wrapped here: after a shortened window the engine brings each back by
    // one window length per sample.
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
}

} // namespace Mirren::Audio::DSP::Filters

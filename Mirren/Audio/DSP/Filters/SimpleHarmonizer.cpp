// The harmonizer's set-up, parameter application, detection and per-frame mixing.
#include "Mirren/Audio/DSP/Filters/SimpleHarmonizer.h"

#include "Mirren/Audio/DSP/Algorithm/DiatonicShift.h"
#include "Mirren/Audio/DSP/Algorithm/ProcessOversampled.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Filters
{
// Sums the input channels into one signal, finds its period at a decimated rate, and turns that
// into increments for two pitch-shifting voices, mixed onto the dry signal of each output. Setup
// sizes the memories from the sample rate and has to run before parameters count, since
// OnInputsChanged ignores values while the rate is 0. New values land in record 0, from which
// Update derives window lengths and gains. ProcessBlock lets the frame loop call ProcessFrame,
// where detection sets the increments before the voices run. The increments outlive a detection,
// so the last interval holds until the next one.
CSimpleHarmonizer::CSimpleHarmonizer(int32_t channelsCount)
    : processInfo(CreateWithConfigurations(channelsCount)), oversampler(1, 2)
{
    area.ConstructFilterChannelArrays<double>({channelsCount, channelsCount, 0});
    voice1.SetChannelCount(channelsCount);
    voice2.SetChannelCount(channelsCount);
    SetInputParamsInfo(Harmonizer::GetParamsInfo());
}

const IConstFilterProductInfo* CSimpleHarmonizer::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Harmonizer", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CSimpleHarmonizer::Setup(const CFilterInitConfig&, bool)
{
    area.ConstructFilterChannelArrays<double>({inputChannels, outputChannels, 0});
    decimator.SetStageCount(Harmonizer::DecimationStages(sampleRate, Harmonizer::kSetupFloorHz));
    decimator.Design(Harmonizer::kDecimatorOrder, Harmonizer::kDeepCoefficients);
    decimatedRate = sampleRate / (1 << decimator.GetStageCount());
    // The same lag count sizes the settings and the state. OnInputsChanged later uses the size of
    // the state's lag sums as its upper limit, so both must be sized here first.
    const auto lags = static_cast<int>(decimatedRate * Harmonizer::kDetectorSeconds);
    settings.SetSmoothingLength(lags);
    state.SetSize(lags);
    // Only a channel with both an input and an output gets voices and gains. The lower bound of 0
    // keeps a negative count from turning into a huge size in the resize below.
    const int count = std::max(std::min(inputChannels, outputChannels), 0);
    oversampler.Configure(count, 1);
    // The stages are set again from the factor in force, because OnInputsChanged sets them only
    // when the factor changes.
    oversampler.SetStages(oversampling == 2 ? 1 : 0, Harmonizer::kStageOrder,
                          Harmonizer::kSteepCoefficients);
    voice1.SetChannelCount(count);
    voice2.SetChannelCount(count);
    const int32_t capacity = Harmonizer::HistoryCapacity(sampleRate);
    for (Algorithm::CSharedPitchShiftVoice* voice : {&voice1, &voice2})
    {
        for (Algorithm::CPitchShiftChannel& channel : voice->channels)
            channel.SetCapacity(capacity);
    }
    maxLookaheadSamples = Harmonizer::kMaxLookaheadSeconds * sampleRate;
    gains.resize(static_cast<size_t>(count));
}

void CSimpleHarmonizer::ResetState() noexcept
{
    voice1.Reset();
    oversampler.ResetStates();
    voice2.Reset();
}

void CSimpleHarmonizer::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    // The values are read by position, so a set of another size is dropped whole and the earlier
    // state stays.
    if (sampleRate == 0.0 || values.GetCount() != Harmonizer::kParamsCount)
        return;
    key = Harmonizer::ListIndex(values.GetAt(Harmonizer::kKeyParam), -Harmonizer::kMaxKey,
                                Harmonizer::kMaxKey);
    const Algorithm::DetectionRange& range = Algorithm::kDetectionRanges[static_cast<size_t>(
        Harmonizer::ListIndex(values.GetAt(Harmonizer::kRangeParam), 0, 3))];
    // The range decides how far the signal may be decimated. The decimated rate has to follow at
    // once, as both the lag limit below and the note computed in ApplyDetection rest on it.
    decimator.SetStageCount(
        Harmonizer::DecimationStages(sampleRate, Harmonizer::kHighestFactor * range.highestHz));
    decimatedRate = sampleRate / (1 << decimator.GetStageCount());
    // The lags never exceed what set-up sized, whatever the rate did since.
    const int maxLag = std::min(static_cast<int>(decimatedRate / range.lowestHz),
                                static_cast<int>(state.lagSums.size()));
    // The longest lag is one period of the lowest frequency searched: at a decimated rate of 6000
    // Hz, a lowest frequency of 50 Hz would give 120 samples.
    settings.SetLagRange(0, maxLag, Harmonizer::kPeakThreshold, Harmonizer::kLagWeight);

    const bool isVoice1On = values.GetAt(Harmonizer::kVoice1Param) > 0.5;
    // A voice that is off is not processed, so its history stands still. Clearing it on the change
    // from off to on keeps old sound from being played, while repeating the same value clears
    // nothing.
    if (isVoice1On && !voice1On)
        voice1.Reset();
    voice1On = isVoice1On;
    const bool isVoice2On = values.GetAt(Harmonizer::kVoice2Param) > 0.5;
    if (isVoice2On && !voice2On)
        voice2.Reset();
    voice2On = isVoice2On;

    const int factor = values.GetAt(Harmonizer::kAntialiasParam) > 0.5 ? 2 : 1;
    // The voices run at the oversampled rate. After a change of factor their histories would hold
    // samples taken at the old rate, so everything that stores samples is cleared.
    if (factor != oversampling)
    {
        oversampler.SetStages(factor == 2 ? 1 : 0, Harmonizer::kStageOrder,
                              Harmonizer::kSteepCoefficients);
        oversampling = factor;
        oversampler.ResetStates();
        voice1.Reset();
        voice2.Reset();
    }
    const int mode = Harmonizer::ListIndex(values.GetAt(Harmonizer::kModeParam), 0, 2);
    if (voice1.voice.SetMode(mode))
        voice1.Reset();
    if (voice2.voice.SetMode(mode))
        voice2.Reset();
    Harmonizer::ReadValues(values, sampleRate, records[0]);
    Update();
    // The window length counts samples at the processing rate, the tail input samples. With a
    // lookahead of 480, factor 2 and one extra tap, the length is 2 * 960 = 1920 and the tail 960.
    tail = static_cast<int32_t>(voice1.voice.length / oversampling);
}

void CSimpleHarmonizer::Update() noexcept
{
    const Harmonizer::Values& values = records[0];
    // Aggregates pass values unclamped: the histories hold the longest lookahead.
    const double window =
        oversampling * std::clamp(values[Harmonizer::kLookaheadParam], 0.0, maxLookaheadSamples);
    voice1.voice.length = (voice1.voice.extraTaps + 1) * window;
    voice2.voice.length = (voice2.voice.extraTaps + 1) * window;
    Harmonizer::ApplyPanLaw(values, inputChannels, gains);
}

void CSimpleHarmonizer::LoadRamps(const IConstVariations& variations) noexcept
{
    LoadRampRecords(
        records, variations,
        [this](const auto& values, int32_t order)
        { Harmonizer::ReadValues(values, sampleRate, records[static_cast<size_t>(order)]); });
}

void CSimpleHarmonizer::AdvanceRamps(int32_t orders) noexcept
{
    // The highest order goes first, so with two orders record 1 is stepped by record 2 before
    // record 0 is stepped by the updated record 1.
    for (int32_t order = LimitRampOrders(orders) - 1; order >= 0; --order)
        Harmonizer::StepValues(records[static_cast<size_t>(order)],
                               records[static_cast<size_t>(order) + 1]);
}

void CSimpleHarmonizer::ApplyDetection(double lag) noexcept
{
    // At a decimated rate of 6000 Hz, a lag of about 13.64 samples is 440 Hz, which is note 69.
    detectedNote = Harmonizer::NoteOfLag(decimatedRate, lag);
    const int pitchClass = Harmonizer::PitchClass(detectedNote, key);
    const Harmonizer::Values& values = records[0];
    // A voice that is off keeps its older increment, and after being switched on uses it until the
    // next detection.
    if (voice1On)
    {
        voice1.voice.increment = Algorithm::SemitonesToIncrement(
            Algorithm::DiatonicSemitones(values[Harmonizer::kVoice1ShiftParam], pitchClass));
    }
    if (voice2On)
    {
        voice2.voice.increment = Algorithm::SemitonesToIncrement(
            Algorithm::DiatonicSemitones(values[Harmonizer::kVoice2ShiftParam], pitchClass));
    }
}

void CSimpleHarmonizer::ProcessVoices(int channel, double& sample) noexcept
{
    const double x = sample;
    const Harmonizer::CHarmonyGains& channelGains = gains[static_cast<size_t>(channel)];
    double result = 0.0;
    if (voice1On)
    {
        // Process replaces its argument with the shifted sample, so each voice gets its own copy
        // of the input. The result holds the voices alone, and is 0 with both off.
        double shifted = x;
        voice1.voice.Process(voice1.channels[static_cast<size_t>(channel)], shifted);
        result = shifted * channelGains.voice1;
    }
    if (voice2On)
    {
        double shifted = x;
        voice2.voice.Process(voice2.channels[static_cast<size_t>(channel)], shifted);
        result += shifted * channelGains.voice2;
    }
    sample = result;
}

void CSimpleHarmonizer::ProcessFrame(double* frame) noexcept
{
    double sum = 0.0;
    // The sum must be complete before the mixing loop below overwrites the frame.
    for (int32_t channel = 0; channel < inputChannels; ++channel)
        sum += frame[channel];
    if (decimator.Push(sum))
    {
        const double lag = state.Detect(settings, sum);
        // A lag of 0 or less means no period was found, and the voices go on with their last
        // interval.
        if (lag > 0.0)
            ApplyDetection(lag);
    }
    const int level = oversampler.GetActiveStages();
    auto leaf = [this](int channel, double& sample) noexcept { ProcessVoices(channel, sample); };
    const auto count = static_cast<int>(gains.size());
    for (int channel = 0; channel < count; ++channel)
    {
        const double y =
            Algorithm::ProcessOversampled(oversampler, frame[channel], channel, level, leaf);
        frame[channel] = gains[static_cast<size_t>(channel)].dry * frame[channel] + y;
    }
}

void CSimpleHarmonizer::ProcessBlock(const CProcessContext& context) noexcept
{
    TFrameLoop<double>::ProcessFrames(*this, area, context, *this);
    // Phases left beyond a window that got shorter during the block are brought back here in one
    // go.
    voice1.WrapPhases();
    voice2.WrapPhases();
}

} // namespace Mirren::Audio::DSP::Filters

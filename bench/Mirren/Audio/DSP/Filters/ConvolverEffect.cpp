// The convolver effect set up as the convolver benchmarks run it.
#include "ConvolverEffect.h"

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/FilterInitialization.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/Filters/ConvolverInfos.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioDataPropertyValue.h"

#include <algorithm>
#include <random>

namespace FiltersBench
{

namespace
{

constexpr double kSampleRate = 48000.0;

// The stream is sized before GetData is called, since the copy writes that many samples through
// the pointer. Inputs and outputs get the same noise, from the fixed seed 3.
void FillStreams(Mirren::Audio::DSP::CDynamicAudioStreams& streams, int samples)
{
    const std::vector<float> noise = DecayingNoise(static_cast<size_t>(samples), 3u);
    streams.SetCount(1, false);
    streams.GetVector()[0].SetSamplesCount(samples, false);
    std::copy(noise.begin(), noise.end(), streams.GetVector()[0].GetData());
}

} // namespace

// The envelope falls in a straight line from 0.1 and ends one step above zero: for a length of 4
// the factors are 0.1, 0.075, 0.05 and 0.025. A length of 0 gives an empty vector, and the
// division is never reached.
std::vector<float> DecayingNoise(size_t length, unsigned seed)
{
    std::minstd_rand generator(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> samples(length);
    for (size_t k = 0; k < length; ++k)
        samples[k] = noise(generator) * 0.1f * (1.0f - static_cast<float>(k) / length);
    return samples;
}

CConvolverEffect::CConvolverEffect(const std::vector<float>& samples, int block)
{
    auto* clip = new Mirren::Audio::CAudioData();
    clip->SetSampleRate(kSampleRate);
    clip->SetChannelsCount(1);
    clip->SetSamplesCount(static_cast<int64_t>(samples.size()));
    // The benchmarks pass a temporary vector, so the clip gets a heap copy that outlives this
    // constructor.
    auto* copy = new float[samples.size()];
    std::copy(samples.begin(), samples.end(), copy);
    clip->SetChannel(0, copy, static_cast<int>(samples.size()), 0, 1, true);
    using Shared =
        Mirren::Core::RefCountItemPtr<const Mirren::DataModel::Objects::IDynamicPropertyValue&>;
    response = Shared::Adopt(
        Mirren::Core::MTRefCountItem<const Mirren::DataModel::Objects::IDynamicPropertyValue&>::
            Create(new Mirren::Audio::CAudioDataPropertyValue(clip, false)));

    Mirren::Audio::DSP::CFilterProperties values;
    values.InitializeFrom(convolver);
    // Set after InitializeFrom, so that these two values go on top of what it fills in from the
    // convolver.
    values.GetParamsValues().SetAt(Mirren::Audio::DSP::Filters::kConvolverNormalize, 0.0);
    values.GetCustomPropertiesValues().SetAt(0, response.GetItem());
    Mirren::Audio::DSP::CFilterInitConfig config;
    config.maxBlockSize = block;
    config.inputChannels = 1;
    config.outputChannels = 1;
    Mirren::Audio::DSP::InitializeFilter(convolver, kSampleRate, config, &values);
    // Without this wait the first block below, and the timed ones after it, could run before the
    // response is prepared.
    convolver.WaitUntilPrepared();

    FillStreams(inputs, block);
    FillStreams(outputs, block);
    // The context keeps the addresses of this object's own streams, so a copied or moved object
    // would still point at the old one's.
    context = Mirren::Audio::DSP::CProcessContext{&inputs, &outputs, block};
    convolver.Process(context);
    // Read after one untimed block; a tail length of 0 counts as a response not taken, and the
    // benchmarks then skip the run with an error.
    isReady = convolver.GetTailLength() != 0;
}

} // namespace FiltersBench

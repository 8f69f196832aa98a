// What the tests of the modulation effects share: a host transport at a fixed tempo, and the
// output of a run of blocks collected with the input given by absolute sample index.
#pragma once

#include "Mirren/Audio/Plugin/TransportInfo.h"
#include "tests/Support/EffectTestDriver.h"

#include <functional>
#include <vector>

namespace Mirren::Testing
{

// A playing 4/4 transport; the test moves its song position.
class CFakeTransport : public Audio::DSP::ITransportInfo
{
public:
    double tempo = 120.0;
    bool playing = true;
    double quarterNotes = 0.0;

    double GetTempo() const override { return tempo; }
    int32_t GetTimeSigNumerator() const override { return 4; }
    int32_t GetTimeSigDenominator() const override { return 4; }
    bool IsPlaying() const override { return playing; }
    bool IsCycleActive() const override { return false; }
    bool IsRecording() const override { return false; }
    int64_t GetProjectTimeSamples() const override { return 0; }
    double GetProjectTimeSeconds() const override { return 0.0; }
    double GetProjectTimeMusic() const override { return quarterNotes; }
    double GetBarPositionMusic() const override { return 0.0; }
    double GetCycleStartMusic() const override { return 0.0; }
    double GetCycleEndMusic() const override { return 0.0; }
    int32_t GetFrameRate() const override { return 0; }
    double GetSMPTEOffset() const override { return 0.0; }
};

// Runs blocks of blockSize with input signal(channel, absolute sample) and returns output
// channel's samples in order.
inline std::vector<float> CollectOutput(CEffectTestDriver& driver, int blocks, int blockSize,
                                        const std::function<float(int, int)>& signal,
                                        int channel = 0)
{
    std::vector<float> result;
    result.reserve(static_cast<size_t>(blocks) * static_cast<size_t>(blockSize));
    for (int block = 0; block < blocks; ++block)
    {
        const int start = block * blockSize;
        driver.SetInputSignal([&signal, start](int ch, int sample)
                              { return signal(ch, start + sample); });
        driver.Process(blockSize);
        for (int sample = 0; sample < blockSize; ++sample)
            result.push_back(driver.Output(channel, sample));
    }
    return result;
}

// A unit impulse at sample 0.
inline float Impulse(int, int sample)
{
    return sample == 0 ? 1.0f : 0.0f;
}

} // namespace Mirren::Testing

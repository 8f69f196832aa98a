// The transport an oversampled plug-in sees: the host's, with its positions moved to the
// oversampled rate and back by the delay of the input resampler.
#pragma once

#include "Mirren/Audio/MIDI/TransportInfo.h"

namespace Mirren::Audio::PluginHost
{

// Built on the stack for one block. With no host transport every query answers 0 or false.
class CLocalTransportInfoWrapper final : public DSP::ITransportInfo
{
public:
    // inputDelay in host samples; sampleRate the host's.
    CLocalTransportInfoWrapper(const DSP::ITransportInfo* host, double ratio, double inputDelay,
                               double sampleRate) noexcept
        : host(host), ratio(ratio), inputDelay(inputDelay), sampleRate(sampleRate)
    {
    }

    [[nodiscard]] double GetTempo() const override;
    [[nodiscard]] int32_t GetTimeSigNumerator() const override;
    [[nodiscard]] int32_t GetTimeSigDenominator() const override;
    [[nodiscard]] bool IsPlaying() const override;
    [[nodiscard]] bool IsCycleActive() const override;
    [[nodiscard]] bool IsRecording() const override;
    [[nodiscard]] int64_t GetProjectTimeSamples() const override;
    [[nodiscard]] double GetProjectTimeSeconds() const override;
    [[nodiscard]] double GetProjectTimeMusic() const override;
    [[nodiscard]] double GetBarPositionMusic() const override;
    [[nodiscard]] double GetCycleStartMusic() const override;
    [[nodiscard]] double GetCycleEndMusic() const override;
    [[nodiscard]] int32_t GetFrameRate() const override;
    [[nodiscard]] double GetSMPTEOffset() const override;

private:
    const DSP::ITransportInfo* const host;
    const double ratio;
    const double inputDelay;
    const double sampleRate;
};

} // namespace Mirren::Audio::PluginHost

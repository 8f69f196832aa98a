// The host's transport of one VST3 block as the framework's transport interface, so that the core
// filter reads tempo, position and play state without knowing the plug-in format.
#pragma once

#include "Mirren/Audio/MIDI/TransportInfo.h"

namespace Steinberg::Vst
{
struct ProcessContext;
} // namespace Steinberg::Vst

namespace MirrenExt::VST3Plugin
{

// Built on the stack by the process call for one block and never kept: it only points at the
// host's context, whose validity flags decide every answer. A null context answers 0 and false.
// RT: every query is a plain read.
class CVST3TransportInfo final : public Mirren::Audio::DSP::ITransportInfo
{
public:
    explicit CVST3TransportInfo(const Steinberg::Vst::ProcessContext* context) noexcept
        : context(context)
    {
    }

    [[nodiscard]] double GetTempo() const override;
    [[nodiscard]] int32_t GetTimeSigNumerator() const override;
    [[nodiscard]] int32_t GetTimeSigDenominator() const override;
    [[nodiscard]] bool IsPlaying() const override;
    [[nodiscard]] bool IsCycleActive() const override;
    [[nodiscard]] bool IsRecording() const override;
    [[nodiscard]] int64_t GetProjectTimeSamples() const override;
    // 0 when the host gives a sample rate of 0.
    [[nodiscard]] double GetProjectTimeSeconds() const override;
    [[nodiscard]] double GetProjectTimeMusic() const override;
    [[nodiscard]] double GetBarPositionMusic() const override;
    [[nodiscard]] double GetCycleStartMusic() const override;
    [[nodiscard]] double GetCycleEndMusic() const override;
    [[nodiscard]] int32_t GetFrameRate() const override;
    [[nodiscard]] double GetSMPTEOffset() const override;

private:
    [[nodiscard]] bool HasFlag(unsigned flag) const noexcept;

    const Steinberg::Vst::ProcessContext* context;
};

} // namespace MirrenExt::VST3Plugin

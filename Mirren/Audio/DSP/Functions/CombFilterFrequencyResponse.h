// What the response curves of the feed-forward comb share: its gains, its delay, its sample rate
// and their stored entries.
#pragma once

#include "Mirren/Math/Function.h"

namespace Mirren::Audio::DSP::Functions
{

// Base of CCombFilterGain; it evaluates nothing itself. The owning comb filter writes the members
// directly when its curves are refreshed. Stored as the doubles "dry", "wet", "delay",
// "invSampleRate".
class CCombFilterFrequencyResponse : public virtual Math::IFunction
{
public:
    // Weight of the undelayed signal.
    double dry = 1.0;
    // Weight of the delayed signal.
    double wet = 0.0;
    // Delay in samples, possibly fractional.
    double delay = 0.0;
    // 1 / sample rate in seconds.
    double invSampleRate = 0.0;

    // Writes all four entries; true only when every write succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads all four entries. A missing one keeps its value in an incremental stream; in a
    // complete stream it takes its default (dry 1, the others 0). True only when every entry was
    // read.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

protected:
    CCombFilterFrequencyResponse() = default;
    CCombFilterFrequencyResponse(const CCombFilterFrequencyResponse&) = default;
    CCombFilterFrequencyResponse& operator=(const CCombFilterFrequencyResponse&) = default;
    ~CCombFilterFrequencyResponse() override = default;
};

} // namespace Mirren::Audio::DSP::Functions

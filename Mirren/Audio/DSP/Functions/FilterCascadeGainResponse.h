// The gain curve of a cascade of filter sections, as high-order filters publish it: second-order
// stages and, for an odd order, one first-order stage.
#pragma once

#include "Mirren/Audio/DSP/Functions/BiquadGain.h"
#include "Mirren/Audio/DSP/Functions/MonoQuadGain.h"
#include "Mirren/Core/DynamicVector.h"
#include "Mirren/Math/Function.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Functions
{

// Evaluate(frequency in Hz) = (odd stage used ? odd stage's gain : 1.0) × the product of the
// stages' gains, a product of linear gains (a sum in dB). The default object has no stage and no
// odd stage: 1.0 at every frequency. Threads as for the section curves: changed by its owner
// alone, evaluated by any number of readers while it does not change.
//
// Stored as the object "biquads" (an Int32 "filterCount" and one object "filter0", "filter1", ...
// per stage with the stage's entries), the bool "useOddStage" and the object "oddFilter" (the
// first-order gain's entries).
class CFilterCascadeGainResponse : public virtual Math::IFunction
{
public:
    static constexpr const char* kClassId = "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}";
    // The most stages a stream may announce: far above any filter order in use, low enough that
    // a corrupt or hostile count cannot size a large allocation.
    static constexpr int32_t kMaxStoredStages = 1024;

    using CStages = Core::TDynamicVector<CBiquadGain>;

    CFilterCascadeGainResponse() = default;
    CFilterCascadeGainResponse(const CFilterCascadeGainResponse&) = default;
    CFilterCascadeGainResponse& operator=(const CFilterCascadeGainResponse&) = default;
    ~CFilterCascadeGainResponse() override = default;

    // The stages in cascade order; their coefficients are set in place.
    [[nodiscard]] CStages& GetStages() noexcept { return stages; }
    [[nodiscard]] const CStages& GetStages() const noexcept { return stages; }
    // Not RT: may reallocate the stages. Keeps the first stages; stages added at the end are
    // identity sections (gain 1). A negative count is read as 0.
    void SetStageCount(int count);

    [[nodiscard]] bool IsOddStageUsed() const noexcept { return isOddStageUsed; }
    void SetOddStageUsed(bool isUsed) noexcept { isOddStageUsed = isUsed; }
    [[nodiscard]] CMonoQuadGain& GetOddStage() noexcept { return oddStage; }
    [[nodiscard]] const CMonoQuadGain& GetOddStage() const noexcept { return oddStage; }

    // Gives every stage and the odd stage 1 / sampleRateHz; a rate that is not a positive finite
    // number gives 0, which evaluates every frequency at DC, rather than a negative or infinite
    // frequency scale.
    void SetSampleRate(double sampleRateHz) noexcept;

    [[nodiscard]] double Evaluate(double frequencyHz) const override;
    [[nodiscard]] Math::IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // Writes the three entries; true only when every write succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads the three entries. A missing entry keeps its value in an incremental stream; in a
    // complete stream it takes its default (no stage, odd stage off, odd stage all 0) and the read
    // fails. The stage count, when present, resizes the stages as SetStageCount does before they
    // are read; a stored stage that is missing from a complete stream becomes an identity
    // section. A count below 0 or above kMaxStoredStages fails and leaves the stages as they
    // were, and so does a count missing from a complete stream. True when every entry was read or
    // the stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    CStages stages;
    bool isOddStageUsed = false;
    CMonoQuadGain oddStage;
};

} // namespace Mirren::Audio::DSP::Functions

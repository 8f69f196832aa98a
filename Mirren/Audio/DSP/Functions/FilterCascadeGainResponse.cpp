// The gain of a cascade of sections, its stored entries and its registration for creation by
// class id.
#include "Mirren/Audio/DSP/Functions/FilterCascadeGainResponse.h"

#include "Mirren/Audio/DSP/Functions/ResponseEntries.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Runtime/StaticFactory.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Mirren::Audio::DSP::Functions
{

namespace
{

// Object: the stages. Bool: whether the odd stage counts. Object: the odd stage.
constexpr char kStagesEntry[] = "biquads";
constexpr char kOddStageUsedEntry[] = "useOddStage";
constexpr char kOddStageEntry[] = "oddFilter";
// The prefix of the stage count "filterCount" and of the stages "filter0", "filter1", ...
constexpr char kStagePrefix[] = "filter";

class CStagesSerializer : public virtual Serialization::ISerialize
{
public:
    explicit CStagesSerializer(const CFilterCascadeGainResponse::CStages& stages) noexcept
        : stages(stages)
    {
    }

    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        Core::CCharString name;
        Serialization::FormatContainerCountName(kStagePrefix, name);
        const int32_t count = stages.GetCount();
        bool isComplete = stream.WriteInt32(name.c_str(), count);
        for (int32_t index = 0; index < count; ++index)
        {
            Serialization::FormatContainerItemName(kStagePrefix, static_cast<size_t>(index), name);
            isComplete = stream.WriteObject(name.c_str(), stages[index]) && isComplete;
        }
        return isComplete;
    }

private:
    const CFilterCascadeGainResponse::CStages& stages;
};

class CStagesDeSerializer : public virtual Serialization::IDeSerialize
{
public:
    explicit CStagesDeSerializer(CFilterCascadeGainResponse& cascade) noexcept : cascade(cascade) {}

    // False until the stream hands over the stored object: a missing object is not a refused one.
    [[nodiscard]] bool WasRead() const noexcept { return wasRead; }

    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        wasRead = true;
        const bool isIncremental = stream.IsIncremental();
        Core::CCharString name;
        Serialization::FormatContainerCountName(kStagePrefix, name);
        int32_t count = 0;
        if (stream.ReadInt32(name.c_str(), count))
        {
            // A stream may come from a file or a peer: its count must not size the stages
            // unchecked.
            if (count < 0 || count > CFilterCascadeGainResponse::kMaxStoredStages)
                return false;
            cascade.SetStageCount(count);
        }
        else if (!isIncremental)
        {
            return false;
        }
        CFilterCascadeGainResponse::CStages& stages = cascade.GetStages();
        bool isComplete = true;
        for (int index = 0; index < stages.GetCount(); ++index)
        {
            Serialization::FormatContainerItemName(kStagePrefix, static_cast<size_t>(index), name);
            if (stream.ReadObject(name.c_str(), stages[index]))
                continue;
            isComplete = false;
            if (!isIncremental)
                stages[index] = CBiquadGain();
        }
        return isComplete || isIncremental;
    }

private:
    CFilterCascadeGainResponse& cascade;
    bool wasRead = false;
};

// Reads the odd stage from its object. A missing object resets it in a complete stream.
[[nodiscard]] bool ReadOddStage(Serialization::IReadDataStream& stream, CMonoQuadGain& oddStage)
{
    if (stream.ReadObject(kOddStageEntry, oddStage))
        return true;
    if (!stream.IsIncremental())
        oddStage = CMonoQuadGain();
    return false;
}

} // namespace

void CFilterCascadeGainResponse::SetStageCount(int count)
{
    count = std::max(count, 0);
    const int keptCount = std::min(count, stages.GetCount());
    stages.SetCount(count, true);
    // A vector that shrank and grew again without reallocating still holds the old stages past
    // the kept ones; new stages must be identity sections whatever the array held.
    for (int index = keptCount; index < count; ++index)
        stages[index] = CBiquadGain();
}

void CFilterCascadeGainResponse::SetSampleRate(double sampleRateHz) noexcept
{
    const bool isUsable = std::isfinite(sampleRateHz) && sampleRateHz > 0.0;
    const double inverseSampleRate = isUsable ? 1.0 / sampleRateHz : 0.0;
    for (CBiquadGain& stage : stages)
        stage.SetInverseSampleRate(inverseSampleRate);
    oddStage.SetInverseSampleRate(inverseSampleRate);
}

double CFilterCascadeGainResponse::Evaluate(double frequencyHz) const
{
    double gain = isOddStageUsed ? oddStage.Evaluate(frequencyHz) : 1.0;
    for (const CBiquadGain& stage : stages)
        gain *= stage.Evaluate(frequencyHz);
    return gain;
}

Math::IFunction* CFilterCascadeGainResponse::Clone() const
{
    return new CFilterCascadeGainResponse(*this);
}

bool CFilterCascadeGainResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isComplete = stream.WriteObject(kStagesEntry, CStagesSerializer(stages));
    isComplete = stream.WriteBool(kOddStageUsedEntry, isOddStageUsed) && isComplete;
    isComplete = stream.WriteObject(kOddStageEntry, oddStage) && isComplete;
    return isComplete;
}

bool CFilterCascadeGainResponse::DeSerialize(Serialization::IReadDataStream& stream)
{
    CStagesDeSerializer stagesReader(*this);
    bool isComplete = stream.ReadObject(kStagesEntry, stagesReader);
    if (!stagesReader.WasRead() && !stream.IsIncremental())
        SetStageCount(0);
    isComplete = ReadBoolEntry(stream, kOddStageUsedEntry, isOddStageUsed, false) && isComplete;
    isComplete = ReadOddStage(stream, oddStage) && isComplete;
    return isComplete || stream.IsIncremental();
}

} // namespace Mirren::Audio::DSP::Functions

MIRREN_REGISTER_CLASS(Mirren::Audio::DSP::Functions::CFilterCascadeGainResponse,
                      Mirren::Math::IFunction);

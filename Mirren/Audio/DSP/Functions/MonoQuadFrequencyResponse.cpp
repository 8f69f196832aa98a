// The coefficients of a first-order section as stored entries.
#include "Mirren/Audio/DSP/Functions/MonoQuadFrequencyResponse.h"

#include "Mirren/Audio/DSP/Functions/ResponseEntries.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Audio::DSP::Functions
{

// Saves and restores the three coefficients and the inverse sample rate of a first-order section.
// It shares entry names with the second-order section, so renaming one of those constants changes
// both stored forms. Each call is made whether or not an earlier one failed, and the flag gathers
// the results.
bool CMonoQuadFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isComplete = stream.WriteDouble(kInputCoefficient0Entry, coefficients.b0);
    isComplete = stream.WriteDouble(kInputCoefficient1Entry, coefficients.b1) && isComplete;
    isComplete = stream.WriteDouble(kOutputCoefficient1Entry, coefficients.a1) && isComplete;
    isComplete = stream.WriteDouble(kInverseSampleRateEntry, inverseSampleRate) && isComplete;
    return isComplete;
}

bool CMonoQuadFrequencyResponse::DeSerialize(Serialization::IReadDataStream& stream)
{
    // The fallback is 0, not the 1 of the second-order section, so an empty complete stream does
    // not restore an identity section.
    bool isComplete = ReadDoubleEntry(stream, kInputCoefficient0Entry, coefficients.b0, 0.0);
    isComplete =
        ReadDoubleEntry(stream, kInputCoefficient1Entry, coefficients.b1, 0.0) && isComplete;
    isComplete =
        ReadDoubleEntry(stream, kOutputCoefficient1Entry, coefficients.a1, 0.0) && isComplete;
    isComplete =
        ReadDoubleEntry(stream, kInverseSampleRateEntry, inverseSampleRate, 0.0) && isComplete;
    // A partial incremental update counts as success.
    return isComplete || stream.IsIncremental();
}

} // namespace Mirren::Audio::DSP::Functions

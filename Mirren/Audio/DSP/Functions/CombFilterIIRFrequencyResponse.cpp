// The values of a feedback comb as stored entries.
#include "Mirren/Audio/DSP/Functions/CombFilterIIRFrequencyResponse.h"

#include "Mirren/Audio/DSP/Functions/ResponseEntries.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Audio::DSP::Functions
{

namespace
{

// Names that presets and states hold, so they never change.
constexpr char kIIRCombDryEntry[] = "dry";
constexpr char kIIRCombWetEntry[] = "wet";
constexpr char kCombFeedbackEntry[] = "feedback";
constexpr char kIIRCombDelayEntry[] = "delay";

} // namespace

// Each write stands left of &&, so a failure is remembered but the later entries are still
// written.
bool CCombFilterIIRFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isComplete = stream.WriteDouble(kIIRCombDryEntry, dry);
    isComplete = stream.WriteDouble(kIIRCombWetEntry, wet) && isComplete;
    isComplete = stream.WriteDouble(kCombFeedbackEntry, feedback) && isComplete;
    // Stores the delay without the extra sample of the loop; CCombFilterIIRGain::Evaluate adds
    // that 1 itself, so adding it here would count it twice.
    isComplete = stream.WriteDouble(kIIRCombDelayEntry, delay) && isComplete;
    isComplete = stream.WriteDouble(kInverseSampleRateEntry, invSampleRate) && isComplete;
    return isComplete;
}

// An incremental stream that lacks an entry gives false here, although the member keeps its value.
// Members read before or after a missing entry are still updated.
bool CCombFilterIIRFrequencyResponse::DeSerialize(Serialization::IReadDataStream& stream)
{
    bool isComplete = ReadDoubleEntry(stream, kIIRCombDryEntry, dry, 1.0);
    isComplete = ReadDoubleEntry(stream, kIIRCombWetEntry, wet, 0.0) && isComplete;
    // With all the fallbacks taken, the loop term is 0 and CCombFilterIIRGain evaluates to 1 / 1 =
    // 1.
    isComplete = ReadDoubleEntry(stream, kCombFeedbackEntry, feedback, 0.0) && isComplete;
    isComplete = ReadDoubleEntry(stream, kIIRCombDelayEntry, delay, 0.0) && isComplete;
    isComplete = ReadDoubleEntry(stream, kInverseSampleRateEntry, invSampleRate, 0.0) && isComplete;
    return isComplete;
}

} // namespace Mirren::Audio::DSP::Functions

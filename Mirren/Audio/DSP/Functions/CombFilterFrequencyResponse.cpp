// The values of a feed-forward comb as stored entries.
#include "Mirren/Audio/DSP/Functions/CombFilterFrequencyResponse.h"

#include "Mirren/Audio/DSP/Functions/ResponseEntries.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Audio::DSP::Functions
{

namespace
{

// Names that presets and states hold, so they never change.
constexpr char kCombDryEntry[] = "dry";
constexpr char kCombWetEntry[] = "wet";
constexpr char kCombDelayEntry[] = "delay";

} // namespace

// Tries all four writes even after one fails, because each call stands left of &&.
bool CCombFilterFrequencyResponse::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isComplete = stream.WriteDouble(kCombDryEntry, dry);
    isComplete = stream.WriteDouble(kCombWetEntry, wet) && isComplete;
    isComplete = stream.WriteDouble(kCombDelayEntry, delay) && isComplete;
    isComplete = stream.WriteDouble(kInverseSampleRateEntry, invSampleRate) && isComplete;
    return isComplete;
}

// Assigns the members one by one, so a false result can leave some of them already changed. The
// final flag ignores IsIncremental(), unlike the biquad reader's: a partial incremental stream
// reports false here.
bool CCombFilterFrequencyResponse::DeSerialize(Serialization::IReadDataStream& stream)
{
    bool isComplete = ReadDoubleEntry(stream, kCombDryEntry, dry, 1.0);
    isComplete = ReadDoubleEntry(stream, kCombWetEntry, wet, 0.0) && isComplete;
    isComplete = ReadDoubleEntry(stream, kCombDelayEntry, delay, 0.0) && isComplete;
    // The fallback 0 makes the cosine's argument 0 in CCombFilterGain::Evaluate, so each finite
    // frequency gives |dry + wet|.
    isComplete = ReadDoubleEntry(stream, kInverseSampleRateEntry, invSampleRate, 0.0) && isComplete;
    return isComplete;
}

} // namespace Mirren::Audio::DSP::Functions

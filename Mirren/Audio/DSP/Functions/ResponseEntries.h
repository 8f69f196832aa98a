// The stored entries of the response curves: names that presets and states hold, so they never
// change, and the reading rule that every curve applies to a missing entry.
#pragma once

namespace Mirren::Serialization
{
class IReadDataStream;
} // namespace Mirren::Serialization

namespace Mirren::Audio::DSP::Functions
{

// Doubles: the feed-forward coefficients b0, b1, b2 and the added feedback coefficients a1, a2.
inline constexpr char kInputCoefficient0Entry[] = "inputCoeff0";
inline constexpr char kInputCoefficient1Entry[] = "inputCoeff1";
inline constexpr char kInputCoefficient2Entry[] = "inputCoeff2";
inline constexpr char kOutputCoefficient1Entry[] = "outputCoeff1";
inline constexpr char kOutputCoefficient2Entry[] = "outputCoeff2";
// Double: 1 / sample rate in seconds.
inline constexpr char kInverseSampleRateEntry[] = "invSampleRate";

// Reads the double name into value. When it cannot be read, an incremental stream keeps value and
// a complete one sets it to defaultValue. True only when the entry was read.
[[nodiscard]] bool ReadDoubleEntry(Serialization::IReadDataStream& stream, const char* name,
                                   double& value, double defaultValue);

// The same for a bool entry.
[[nodiscard]] bool ReadBoolEntry(Serialization::IReadDataStream& stream, const char* name,
                                 bool& value, bool defaultValue);

} // namespace Mirren::Audio::DSP::Functions

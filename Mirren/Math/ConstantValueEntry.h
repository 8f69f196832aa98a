// The one stored entry of the constant curves, surfaces and numbers, shared so that the three
// classes read a missing entry alike.
#pragma once

namespace Mirren::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Mirren::Serialization

namespace Mirren::Math
{

// Double: the constant's value. Every stored constant holds it, so the name never changes.
inline constexpr char kConstantValueEntry[] = "value";

// Writes value under kConstantValueEntry; the stream's result.
[[nodiscard]] bool WriteConstantValue(Serialization::IWriteDataStream& stream, double value);

// Reads kConstantValueEntry into value. When the entry cannot be read, an incremental stream
// means "unchanged": value is kept and the read succeeds; a complete stream resets value to 0.0
// and fails.
[[nodiscard]] bool ReadConstantValue(Serialization::IReadDataStream& stream, double& value);

} // namespace Mirren::Math

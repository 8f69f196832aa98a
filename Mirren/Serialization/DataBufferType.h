// The type codes of a typed value and their names. The codes are stored in binary records sent
// between instances and the names in XML documents, so neither may change.
#pragma once

#include <cstdint>

namespace Mirren::Serialization
{

enum class DataBufferType : uint32_t
{
    None = 0,
    Object = 1,
    Bool = 2,
    Int32 = 3,
    Float32 = 4,
    Float64 = 5,
    String = 6,
    Bytes = 7,
    Int64 = 8,
};

// The highest code that exists; codes above it are refused by every reader.
inline constexpr uint32_t kLastDataBufferTypeCode = static_cast<uint32_t>(DataBufferType::Int64);

// The name of a type ("None", "Object", "Bool", "Int32", "Float32", "Float64", "String",
// "Bytes", "Int64"); null for a value outside the enumeration.
[[nodiscard]] const char* GetDataBufferTypeName(DataBufferType type) noexcept;
// Looks a name up among the nine, exactly and case-sensitively; false (type untouched) for an
// unknown or null name.
[[nodiscard]] bool FindDataBufferType(const char* name, DataBufferType& type) noexcept;
// The payload width of a fixed-width type (Bool 1, Int32 and Float32 4, Float64 and Int64 8);
// 0 for the others.
[[nodiscard]] uint64_t GetDataBufferTypeWidth(DataBufferType type) noexcept;

} // namespace Mirren::Serialization

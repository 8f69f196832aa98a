// Names and widths of the type codes.
#include "Mirren/Serialization/DataBufferType.h"

#include <cstring>
#include <iterator>

namespace Mirren::Serialization
{
namespace
{

// Indexed by code.
constexpr const char* kTypeNames[] = {
    "None", "Object", "Bool", "Int32", "Float32", "Float64", "String", "Bytes", "Int64",
};
// The lookup below indexes by code, so a new type needs its name at the same position: last code 8
// requires 9 names. Swapped names would still pass.
static_assert(std::size(kTypeNames) == kLastDataBufferTypeCode + 1);

} // namespace

const char* GetDataBufferTypeName(DataBufferType type) noexcept
{
    const auto code = static_cast<uint32_t>(type);
    // Tested before indexing because an enum value cast from stored data can lie outside the
    // table: code 9 gives null.
    return code <= kLastDataBufferTypeCode ? kTypeNames[code] : nullptr;
}

bool FindDataBufferType(const char* name, DataBufferType& type) noexcept
{
    if (name == nullptr)
        return false;
    for (uint32_t code = 0; code <= kLastDataBufferTypeCode; ++code)
    {
        if (std::strcmp(name, kTypeNames[code]) != 0)
            continue;
        type = static_cast<DataBufferType>(code);
        return true;
    }
    return false;
}

uint64_t GetDataBufferTypeWidth(DataBufferType type) noexcept
{
    switch (type)
    {
    case DataBufferType::Bool:
        // One byte by definition, whereas sizeof(bool) is left to the implementation.
        return sizeof(uint8_t);
    case DataBufferType::Int32:
        return sizeof(int32_t);
    case DataBufferType::Float32:
        return sizeof(float);
    case DataBufferType::Float64:
        return sizeof(double);
    case DataBufferType::Int64:
        return sizeof(int64_t);
    // For None, Object, String and Bytes, 0 means "no fixed width", not "empty".
    default:
        return 0;
    }
}

} // namespace Mirren::Serialization

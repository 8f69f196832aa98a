// Entry names of the list convention.
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <charconv>

namespace Mirren::Serialization
{
namespace
{

constexpr const char* kCountSuffix = "Count";
// Enough digits for any size_t in decimal.
constexpr int kMaxIndexDigits = 20;

} // namespace

void FormatContainerCountName(const char* prefix, Core::CCharString& name)
{
    name.Assign(prefix, false);
    name.Append(kCountSuffix, false);
}

void FormatContainerItemName(const char* prefix, size_t index, Core::CCharString& name)
{
    char digits[kMaxIndexDigits];
    const auto result = std::to_chars(digits, digits + kMaxIndexDigits, index);
    name.Assign(prefix, false);
    name.Append(digits, static_cast<int>(result.ptr - digits), false);
}

} // namespace Mirren::Serialization

// The calling thread's last error code, set by the calls whose callers read it afterwards (their
// comments say which), with the numbers of the window model.
#pragma once

#include <cstdint>

namespace Platform
{

namespace ErrorCode
{
inline constexpr std::uint32_t Success = 0;
inline constexpr std::uint32_t ResourceDataNotFound = 1812;
inline constexpr std::uint32_t ResourceTypeNotFound = 1813;
inline constexpr std::uint32_t ResourceNameNotFound = 1814;
} // namespace ErrorCode

[[nodiscard]] std::uint32_t GetLastError();
void SetLastError(std::uint32_t error);

} // namespace Platform

// The calling thread's last error code.
#include "Platform/LastError.h"

namespace Platform
{

namespace
{
thread_local std::uint32_t lastError = ErrorCode::Success;
}

std::uint32_t GetLastError()
{
    return lastError;
}

void SetLastError(std::uint32_t error)
{
    lastError = error;
}

} // namespace Platform

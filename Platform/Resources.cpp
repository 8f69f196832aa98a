// Module resources that do not exist here: string lookups and activation contexts.
#include "Platform/Resources.h"

#include "Platform/LastError.h"

namespace Platform
{

int LoadString(ModuleHandle, std::uint32_t, char* buffer, int size)
{
    // Callers that ignore the returned 0 still find a terminated string in their buffer.
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    SetLastError(ErrorCode::ResourceNameNotFound);
    return 0;
}

bool GetCurrentActCtx(ActivationContext& context)
{
    context = nullptr;
    return true;
}

ActivationContext CreateActCtx(const CActivationContextRequest&)
{
    SetLastError(ErrorCode::ResourceTypeNotFound);
    return kInvalidActivationContext;
}

bool ActivateActCtx(ActivationContext, std::uintptr_t& cookie)
{
    // Gives the caller a defined value to hand to DeactivateActCtx, which ignores it.
    cookie = 0;
    return true;
}

bool DeactivateActCtx(std::uint32_t, std::uintptr_t)
{
    return true;
}

void ReleaseActCtx(ActivationContext)
{
}

} // namespace Platform

// Module resources: there are none here. String lookups fail, so that callers fall back to their
// default texts, and no module carries a manifest, so activation contexts are none: activating
// and deactivating one does nothing and never fails.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

// Writes an empty text (when there is room) and answers 0, with the last error
// ErrorCode::ResourceNameNotFound.
int LoadString(ModuleHandle module, std::uint32_t id, char* buffer, int size);

// An activation context; null is none, kInvalidActivationContext a failed creation.
using ActivationContext = void*;
inline const ActivationContext kInvalidActivationContext =
    reinterpret_cast<void*>(~std::uintptr_t{0});

// What CreateActCtx is given: a module and the manifest's resource id.
struct CActivationContextRequest
{
    std::uint32_t size = sizeof(CActivationContextRequest);
    std::uint32_t flags = 0;
    const char* source = nullptr;
    ModuleHandle module = nullptr;
    std::uintptr_t resourceId = 0;
};

// True, with context null: no context is active.
bool GetCurrentActCtx(ActivationContext& context);
// No module carries a manifest: kInvalidActivationContext with the last error
// ErrorCode::ResourceTypeNotFound.
[[nodiscard]] ActivationContext CreateActCtx(const CActivationContextRequest& request);
// Do nothing and answer true for any context, null included; cookie receives 0.
bool ActivateActCtx(ActivationContext context, std::uintptr_t& cookie);
bool DeactivateActCtx(std::uint32_t flags, std::uintptr_t cookie);
void ReleaseActCtx(ActivationContext context);

} // namespace Platform

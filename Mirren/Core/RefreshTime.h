// The period at which something refreshes its output (a timer adapter, a batching invoker), set
// and read by its owner.
#pragma once

namespace Mirren::Core
{

class IRefreshTime
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    // The lower-case letters are part of the id.
    static constexpr const char* kInterfaceId = "{27D125AE-F5BF-49a3-BFC1-50C5E94910B9}";

    // The new period in milliseconds; what a period of 0 or less means is the implementer's.
    virtual void SetRefreshTime(int periodMs) = 0;
    [[nodiscard]] virtual int GetRefreshTime() const = 0;
    virtual ~IRefreshTime() {}
};

} // namespace Mirren::Core

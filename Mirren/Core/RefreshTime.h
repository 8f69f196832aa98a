// The period at which something refreshes its output (a timer adapter, a batching invoker), set
// and read by its owner.
#pragma once

namespace Mirren::Core
{

class IRefreshTime
{
public:
    // The new period in milliseconds; what a period of 0 or less means is the implementer's.
    virtual void SetRefreshTime(int periodMs) = 0;
    [[nodiscard]] virtual int GetRefreshTime() const = 0;
    virtual ~IRefreshTime() {}
};

} // namespace Mirren::Core

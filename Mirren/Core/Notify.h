// The one operation that makes an event provider tell its listeners that something happened.
#pragma once

namespace Mirren::Core
{

// Something that can be told to notify; event providers are notified through it.
class INotify
{
public:
    virtual void Notify() = 0;
    virtual ~INotify() {}
};

} // namespace Mirren::Core

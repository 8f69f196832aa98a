// The event through which an observable value tells its listeners that it has changed.
#pragma once

namespace Mirren::Core
{

class IEventProvider;

class IValueChangedEventProvider
{
public:
    // Fires after each change, once the new value is in place; listeners register on it.
    [[nodiscard]] virtual IEventProvider& GetValueChangedEvent() = 0;
    virtual ~IValueChangedEventProvider() {}
};

} // namespace Mirren::Core

// The event through which an observable value tells its listeners that it has changed.
#pragma once

namespace Mirren::Core
{

class IEventProvider;

class IValueChangedEventProvider
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{DC3A7CEB-F679-4717-9E05-43AA308C0208}";

    // Fires after each change, once the new value is in place; listeners register on it.
    [[nodiscard]] virtual IEventProvider& GetValueChangedEvent() = 0;
    virtual ~IValueChangedEventProvider() {}
};

} // namespace Mirren::Core

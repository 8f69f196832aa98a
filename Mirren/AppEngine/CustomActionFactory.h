// The factories of actions implemented in code: a skin names one by the "type" of an ACTION
// element, and the model factory finds it by that name among the registered factories.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Core
{
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

class ICustomAction;

// Lives on the thread of the model factories it is registered with.
class ICustomActionFactory
{
public:
    // A new factory of the same class, owned by the caller and without message log; null when
    // the factory cannot be copied.
    [[nodiscard]] virtual ICustomActionFactory* Clone() const = 0;
    // Stores the log (borrowed, null allowed) through which CreateAction reports invalid
    // attributes; returns the previous one.
    virtual Core::IMessageLog* SwapStoredPointer(Core::IMessageLog* log) = 0;
    // A new unbound action owned by the caller, read once from an element's attributes; null
    // when the attributes do not allow one.
    [[nodiscard]] virtual ICustomAction*
    CreateAction(const Containers::IConstNamedAttributes& attributes) = 0;
    virtual ~ICustomActionFactory() {}
};

} // namespace Mirren::AppEngine

// The enabled state of an action, control or object, with the event that tells its listeners
// when the state changes.
#pragma once

namespace Mirren::Core
{

class IEventProvider;

class IConstEnable
{
public:
    [[nodiscard]] virtual bool IsEnabled() const = 0;
    // Fires after the state has changed.
    [[nodiscard]] virtual IEventProvider& GetEnabledChangedEvent() = 0;
    virtual ~IConstEnable() {}
};

class IEnable : public virtual IConstEnable
{
public:
    // Implementations store the state and notify only when it differs from the stored one.
    virtual void SetEnabled(bool isEnabled) = 0;
    virtual ~IEnable() {}
};

} // namespace Mirren::Core

// A setting the plug-in keeps in an atomic of its own, seen as an observable value by the
// settings dialogs and skins: reads and writes go straight to the owner, so the value never
// holds a copy that could drift from what the audio thread and the state use.
#pragma once

#include "Mirren/Core/ValueInterfaces.h"
#include "Mirren/System/MTEventProvider.h"

namespace Mirren::Audio::Plugin
{

// Owner's getter and setter are called on whatever thread uses the value; they must be safe
// there (the internals' are atomics). Listeners hear of changes made through this value only:
// the state reader and the audio thread set the owner directly, and their readers read again
// when the state or the GUI is refreshed.
template<typename T, class Owner>
class TForwardedValue final : public Core::TIValue<T>
{
public:
    using Getter = T (Owner::*)() const noexcept;
    using Setter = void (Owner::*)(T) noexcept;

    // owner is borrowed and must outlive the value.
    TForwardedValue(Owner& owner, Getter getter, Setter setter) noexcept
        : owner(owner), getter(getter), setter(setter)
    {
    }
    TForwardedValue(const TForwardedValue&) = delete;
    TForwardedValue& operator=(const TForwardedValue&) = delete;

    [[nodiscard]] T GetValue() const override { return (owner.*getter)(); }
    void SetValue(T value) override
    {
        if ((owner.*getter)() == value)
            return;
        (owner.*setter)(value);
        changed.Notify();
    }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return changed; }

private:
    Owner& owner;
    const Getter getter;
    const Setter setter;
    System::CMTEventProvider changed;
};

} // namespace Mirren::Audio::Plugin

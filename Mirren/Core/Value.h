// The observable value of the data model: a number, flag, text, curve or surface that notifies
// its value-changed event after each real change, judged by an equality policy.
#pragma once

#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Core/ValueInterfaces.h"

#include <cassert>

namespace Mirren::Core
{

// TValue<T, Provider, Equals> holds a T and notifies its Provider after each change.
//
// Provider is CEventProvider for a value used by one thread, or CMTEventProvider when listeners
// are registered and notified from several threads; storing and reading the value takes no lock
// either way, so one thread at a time writes a value. Equals is the policy (ValueEquals.h; the
// data model keeps those of curves and surfaces) that decides whether a new value differs from
// the held one; setting an equal value does nothing, so a listener that sets the value it reads
// causes no new notification. Listeners run after the new value is in place and read it with
// GetValue.
//
// This primary form holds plain values (numbers, flags, enumerations); texts and objects held by
// constant reference have their own forms below.
template<typename T, typename Provider, typename Equals>
class TValue : public virtual TIValue<T>,
               public virtual TIConstValue<T>,
               public virtual IValueChangedEventProvider
{
public:
    // Without a value: the first SetValue stores and notifies whatever it is given. GetValue
    // answers T{} until then.
    TValue() = default;
    // Starts with the value; setting that same value notifies nobody.
    explicit TValue(T initialValue) : value(initialValue), hasValue(true) {}

    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;

    [[nodiscard]] T GetValue() const override { return value; }

    void SetValue(T newValue) override
    {
        if (hasValue && IsEqual(newValue))
            return;
        value = newValue;
        hasValue = true;
        changed.Notify();
    }

    [[nodiscard]] IEventProvider& GetValueChangedEvent() override { return changed; }

    [[nodiscard]] virtual bool IsEqual(T candidate) const { return Equals()(value, candidate); }

    ~TValue() override = default;

private:
    T value{};
    bool hasValue = false;
    Provider changed;
};

// A text value: holds its own copy of the bytes (null until a text is set, and null again after
// SetValue(nullptr)). GetValue's pointer stays valid until the next change.
template<typename Provider, typename Equals>
class TValue<const char*, Provider, Equals> : public virtual TIValue<const char*>,
                                              public virtual TIConstValue<const char*>,
                                              public virtual IValueChangedEventProvider
{
public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;

    [[nodiscard]] const char* GetValue() const override { return text; }

    void SetValue(const char* newText) override
    {
        if (IsEqual(newText))
            return;
        SetOwnedString(text, newText);
        changed.Notify();
    }

    [[nodiscard]] IEventProvider& GetValueChangedEvent() override { return changed; }

    [[nodiscard]] virtual bool IsEqual(const char* candidate) const
    {
        return Equals()(text, candidate);
    }

    // Stores the text as SetValue does but notifies nobody: for owners that fill a value before
    // anybody listens, or that announce a change by other means.
    virtual void StoreValue(const char* newText)
    {
        if (IsEqual(newText))
            return;
        // newText may point into the held text: it is copied before the old array goes.
        SetOwnedString(text, newText);
    }

    ~TValue() override { delete[] text; }

private:
    char* text = nullptr;
    Provider changed;
};

// A curve, surface or other object held by constant reference: the value owns a clone of the
// object it was last given, made with the object's Clone. It holds nothing until the first
// SetValue, and GetValue must not be called before it: owners set a value at construction.
template<typename X, typename Provider, typename Equals>
class TValue<const X&, Provider, Equals> : public virtual TIValue<const X&>,
                                           public virtual TIConstValue<const X&>,
                                           public virtual IValueChangedEventProvider
{
public:
    TValue() = default;
    TValue(const TValue&) = delete;
    TValue& operator=(const TValue&) = delete;

    [[nodiscard]] const X& GetValue() const override
    {
        assert(holder.GetObject() != nullptr && "a reference value is read before it is set");
        return *holder.GetObject();
    }

    void SetValue(const X& newValue) override
    {
        if (IsEqual(newValue))
            return;
        // Cloned before the held object goes, since newValue may belong to it.
        holder.Reset(newValue.Clone(), true);
        changed.Notify();
    }

    [[nodiscard]] IEventProvider& GetValueChangedEvent() override { return changed; }

    [[nodiscard]] virtual bool IsEqual(const X& candidate) const
    {
        return Equals()(holder.GetObject(), candidate);
    }

    ~TValue() override = default;

protected:
    // Null until the first SetValue.
    [[nodiscard]] const X* GetHeldObject() const noexcept { return holder.GetObject(); }

private:
    TOwnershipWithClone<const X> holder;
    Provider changed;
};

} // namespace Mirren::Core

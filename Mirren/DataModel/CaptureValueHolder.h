// Where a model value keeps its current value: a number, an owned copy of a text, or an owned
// curve, surface or property object, with the event that tells of a real change.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/StringFunctions.h"

#include <atomic>
#include <cassert>

namespace Mirren::DataModel
{

// The holder of a plain value (a parameter's number), which stores and notifies only when Equals
// calls the new value different. The number is atomic: one thread at a time writes it (inside
// the value's lock, when it has one), while any thread, the audio thread included, may read it
// without a lock. Listeners run after the new number is in place.
template<typename T, typename EventProvider, typename Equals>
class TCaptureValueHolder
{
public:
    explicit TCaptureValueHolder(T initialValue) : value(initialValue) {}
    TCaptureValueHolder(const TCaptureValueHolder&) = delete;
    TCaptureValueHolder& operator=(const TCaptureValueHolder&) = delete;
    ~TCaptureValueHolder() = default;

    [[nodiscard]] T GetValue() const noexcept { return value.load(std::memory_order_acquire); }
    [[nodiscard]] bool IsEqual(T candidate) const
    {
        return Equals()(value.load(std::memory_order_relaxed), candidate);
    }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() noexcept { return changed; }

    // Stores and notifies, unless the number equals the held one.
    void SetValue(T newValue)
    {
        if (IsEqual(newValue))
            return;
        value.store(newValue, std::memory_order_release);
        changed.Notify();
    }

private:
    std::atomic<T> value;
    EventProvider changed;
};

// A text: the holder owns a copy of the bytes (null after SetValue(nullptr)). A string value may
// store a text silently and announce it afterwards, so both steps are offered apart.
template<typename EventProvider, typename Equals>
class TCaptureValueHolder<const char*, EventProvider, Equals>
{
public:
    explicit TCaptureValueHolder(const char* initialText) : text(Core::StringDuplicate(initialText))
    {
    }
    TCaptureValueHolder(const TCaptureValueHolder&) = delete;
    TCaptureValueHolder& operator=(const TCaptureValueHolder&) = delete;
    ~TCaptureValueHolder() { delete[] text; }

    // Valid until the next store.
    [[nodiscard]] const char* GetValue() const noexcept { return text; }
    [[nodiscard]] bool IsEqual(const char* candidate) const { return Equals()(text, candidate); }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() noexcept { return changed; }

    // Stores a copy and notifies, unless the text equals the held one.
    void SetValue(const char* newText)
    {
        if (IsEqual(newText))
            return;
        StoreText(newText);
        changed.Notify();
    }

    // Stores a copy without notifying; newText may point into the held text.
    void StoreText(const char* newText) { Core::SetOwnedString(text, newText); }
    void NotifyValueChanged() { changed.Notify(); }

private:
    char* text;
    EventProvider changed;
};

// A curve, surface or custom-property value: the holder always holds an object, a clone it made
// or one it was handed with its ownership flag.
template<typename X, typename EventProvider, typename Equals>
class TCaptureValueHolder<const X&, EventProvider, Equals>
{
public:
    explicit TCaptureValueHolder(const X& initialValue) : held(initialValue.Clone(), true) {}
    TCaptureValueHolder(const TCaptureValueHolder&) = delete;
    TCaptureValueHolder& operator=(const TCaptureValueHolder&) = delete;
    ~TCaptureValueHolder() = default;

    // Valid until the next store.
    [[nodiscard]] const X& GetValue() const noexcept { return *held.GetObject(); }
    [[nodiscard]] bool IsEqual(const X& candidate) const
    {
        return Equals()(held.GetObject(), candidate);
    }
    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() noexcept { return changed; }

    // Holds a clone of newValue and notifies, unless newValue equals the held object.
    void SetValue(const X& newValue)
    {
        if (IsEqual(newValue))
            return;
        // Cloned before the held object goes, since newValue may belong to it.
        held.Reset(newValue.Clone(), true);
        changed.Notify();
    }

    // Holds object itself, without a copy, owned or borrowed as owned says (a borrowed object
    // must outlive its holding); the previous object is deleted when it was owned and is not
    // object. Notifies unless object is the held one or equals it. object must not be null: the
    // holder always has a value to answer.
    void Install(const X* object, bool owned)
    {
        assert(object != nullptr && "a model value always holds an object");
        const bool isSame = object == held.GetObject() || IsEqual(*object);
        held.Reset(object, owned);
        if (!isSame)
            changed.Notify();
    }

private:
    Core::TOwnershipWithClone<const X> held;
    EventProvider changed;
};

} // namespace Mirren::DataModel

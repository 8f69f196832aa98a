// Observable values seen through their interfaces: numbers, flags, texts, curves and surfaces
// that tell their listeners when they change, and the factories that hand out copies of them.
#pragma once

#include "Mirren/Core/ValueChangedEventProvider.h"

namespace Mirren::Core
{

// What a value factory hands out: a new byte array for a text, a clone for an object held by
// constant reference. Only those kinds of value have factories.
template<typename T>
struct TValueCopy;

template<>
struct TValueCopy<const char*>
{
    using Type = char*;
};

template<typename X>
struct TValueCopy<const X&>
{
    using Type = X*;
};

template<typename T>
class TIConstValue : public virtual IValueChangedEventProvider
{
public:
    // For a text the stored pointer, valid until the next change; for an object held by
    // reference the held object, valid until the next change.
    [[nodiscard]] virtual T GetValue() const = 0;
    virtual ~TIConstValue() {}
};

template<typename T>
class TIValue : public virtual TIConstValue<T>, public virtual IValueChangedEventProvider
{
public:
    // Stores a copy of the value and notifies the value-changed event, unless the value equals
    // the current one.
    virtual void SetValue(T value) = 0;
    virtual ~TIValue() {}
};

template<typename T>
class TIConstValueFactory : public virtual IValueChangedEventProvider
{
public:
    // A new copy of the current value that the caller owns: a text is released with delete[], an
    // object with delete. Null when the value is a null text or holds no object yet.
    [[nodiscard]] virtual typename TValueCopy<T>::Type CreateValue() const = 0;
    virtual ~TIConstValueFactory() {}
};

template<typename T>
class TIValueFactory : public virtual TIConstValueFactory<T>,
                       public virtual IValueChangedEventProvider
{
public:
    // The same operation as TIValue<T>::SetValue.
    virtual void SetValue(T value) = 0;
    virtual ~TIValueFactory() {}
};

} // namespace Mirren::Core

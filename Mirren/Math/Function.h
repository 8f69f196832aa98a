// Curves: functions of one variable that values, links and effects hold as objects, copy by
// cloning, store with their class id and re-create through the runtime object factory.
#pragma once

#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Math
{

// y = f(x). Also implemented on its own, without storage or cloning, by small internal curves
// of effects.
class IBaseFunction
{
public:
    // Never changes the function, so any number of threads may evaluate one object at once as
    // long as nobody reads stored entries into it meanwhile.
    [[nodiscard]] virtual double Evaluate(double x) const = 0;
    virtual ~IBaseFunction() {}
};

// A curve that travels by value: into presets, model states and undo history as a typed-value
// record (GetTypeId names the class to re-create), and across threads as a clone.
class IFunction : public virtual Serialization::ITypeSerializable, public virtual IBaseFunction
{
public:
    // Stored data names this interface by the id, so it never changes; the lower-case c is part
    // of it.
    static constexpr const char* kInterfaceId = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";

    // A new object of the same class with the same content; the caller owns and deletes it.
    [[nodiscard]] virtual IFunction* Clone() const = 0;
    virtual ~IFunction() {}
};

} // namespace Mirren::Math

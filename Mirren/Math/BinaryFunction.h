// Surfaces: functions of two variables that values and effects hold as objects, copy by cloning,
// store with their class id and re-create through the runtime object factory.
#pragma once

#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Math
{

// z = f(x, y). A surface is not a curve: it does not derive from IBaseFunction, and neither
// converts to the other.
class IBinaryFunction : public virtual Serialization::ITypeSerializable
{
public:
    // Stored data names this interface by the id, so it never changes.
    static constexpr const char* kInterfaceId = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";

    // Never changes the function, so any number of threads may evaluate one object at once as
    // long as nobody reads stored entries into it meanwhile.
    [[nodiscard]] virtual double Evaluate(double x, double y) const = 0;
    // A new object of the same class with the same content; the caller owns and deletes it.
    [[nodiscard]] virtual IBinaryFunction* Clone() const = 0;
    virtual ~IBinaryFunction() {}
};

} // namespace Mirren::Math

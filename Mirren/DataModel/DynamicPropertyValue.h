// The value of a custom property: an object of any kind (audio data, a hosted plug-in's state, a
// function) that stores itself with its class id and copies itself by cloning.
#pragma once

#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/Serialize.h"

namespace Mirren::DataModel::Objects
{

class IDynamicPropertyValue : public virtual Runtime::IDynamicObject,
                              public virtual Serialization::ITypeSerializable
{
public:
    // Stored data names this interface by the id, so it never changes; the lower-case letters
    // are part of it.
    static constexpr const char* kInterfaceId = "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}";

    // A new value of the same class with the same content; the caller owns and deletes it.
    [[nodiscard]] virtual IDynamicPropertyValue* Clone() const = 0;
    [[nodiscard]] virtual bool IsEqual(const IDynamicPropertyValue& other) const = 0;
    virtual ~IDynamicPropertyValue() {}
};

} // namespace Mirren::DataModel::Objects

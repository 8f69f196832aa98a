// Model values that write themselves as one value into an entry their caller chose, and read
// themselves back: how a parameter becomes one double, a string one text and a curve one record.
#pragma once

#include "Mirren/Serialization/DataHolder.h"

namespace Mirren::Serialization
{

// Writes the object's current value as one value into holder.
class IValueSerialize
{
public:
    // Dynamic objects answer this face by the id; lookups name it, so it never changes.
    static constexpr const char* kInterfaceId = "{953AB8FA-6848-432F-8E73-D4F694BF659F}";

    // The holder's result.
    [[nodiscard]] virtual bool Serialize(IWriteDataHolder& holder) const = 0;
    virtual ~IValueSerialize() {}
};

// Reads one value from holder and applies it to the object. A missing value keeps the current
// one in an incremental stream and resets it to its default in a complete one.
class IValueDeSerialize
{
public:
    static constexpr const char* kInterfaceId = "{D1F0A0F3-3AD5-4A22-8010-78E0372FD076}";

    [[nodiscard]] virtual bool DeSerialize(IReadDataHolder& holder) = 0;
    virtual ~IValueDeSerialize() {}
};

class IValueSerializable : public virtual IValueSerialize, public virtual IValueDeSerialize
{
public:
    static constexpr const char* kInterfaceId = "{4D6801CB-A793-4C49-ABD4-A1DC158287FA}";

    virtual ~IValueSerializable() {}
};

} // namespace Mirren::Serialization

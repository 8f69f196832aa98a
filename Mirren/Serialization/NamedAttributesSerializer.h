// Attribute sets as entries of a data stream: how settings and property sets are saved with a
// state, a preset or a message, and read back.
#pragma once

#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Containers
{
class IConstNamedAttributes;
class INamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Serialization
{

// The stored form: a nested object "namedValues" holding the list "item" (an Int32 "itemCount",
// then objects "item0", "item1", ... with the String entries "name" and "value"; a value
// without text is a String without data). The items are in ascending byte order of their
// names, so a set gives the same entries whatever its map order.

// Writes a set, borrowed: it must outlive the serializer. The result is that of writing
// "namedValues"; false, with nothing written, for a null set.
class CNamedAttributesSerializer : public virtual ISerialize
{
public:
    explicit CNamedAttributesSerializer(
        const Containers::IConstNamedAttributes* attributes) noexcept
        : attributes(attributes)
    {
    }

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override;

private:
    const Containers::IConstNamedAttributes* attributes;
};

// Reads a set, borrowed: it must outlive the deserializer. The set is rebuilt from what was
// read. From a complete stream, the set becomes exactly the stored items; when "namedValues"
// or any item cannot be read, the set is left empty and the result is false. From an
// incremental stream, the stored items update the set's current attributes in their sorted
// order, position by position (an item that carries only a "value" changes the value of the
// attribute at its position), attributes beyond the stored items stay unless "itemCount"
// says fewer, and the result is true. False, with the set untouched, for a null set.
class CNamedAttributesDeSerializer : public virtual IDeSerialize
{
public:
    explicit CNamedAttributesDeSerializer(Containers::INamedAttributes* attributes) noexcept
        : attributes(attributes)
    {
    }

    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override;

private:
    Containers::INamedAttributes* attributes;
};

} // namespace Mirren::Serialization

// An attribute set that saves and loads itself as one object entry: what recorded skin elements
// and other stored property sets hand to a data stream.
#pragma once

#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Containers
{
class INamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::Serialization
{

// A serializable view of a borrowed set, which must outlive the view. The entries are those of
// CNamedAttributesSerializer, and reading follows CNamedAttributesDeSerializer: from a complete
// stream the set becomes exactly what was stored, or is left empty with false. A null set
// writes and reads nothing and answers false.
class CSerializableNamedAttributes : public virtual ISerializable
{
public:
    explicit CSerializableNamedAttributes(Containers::INamedAttributes* attributes) noexcept
        : attributes(attributes)
    {
    }

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override;
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override;

private:
    Containers::INamedAttributes* attributes;
};

} // namespace Mirren::Serialization

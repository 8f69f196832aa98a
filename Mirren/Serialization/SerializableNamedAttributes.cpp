// Serializing a borrowed attribute set through the attribute serializer and deserializer.
#include "Mirren/Serialization/SerializableNamedAttributes.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Serialization/NamedAttributesSerializer.h"

namespace Mirren::Serialization
{

bool CSerializableNamedAttributes::Serialize(IWriteDataStream& stream) const
{
    return CNamedAttributesSerializer(attributes).Serialize(stream);
}

bool CSerializableNamedAttributes::DeSerialize(IReadDataStream& stream)
{
    return CNamedAttributesDeSerializer(attributes).DeSerialize(stream);
}

} // namespace Mirren::Serialization

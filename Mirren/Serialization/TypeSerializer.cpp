// Writing the typed-value record.
#include "Mirren/Serialization/TypeSerializer.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/TextEncoding.h"
#include "Mirren/Serialization/TypeRecordEntries.h"

namespace Mirren::Serialization
{

// The content entry's name is the content entry's own name followed by the type id, encoded so
// that any id gives a valid entry and XML name.
void CTypeSerializer::GetContentEntryName(const char* typeId, Core::CCharString& name)
{
    Core::CCharString content(kTypeRecordContentEntry);
    content.Append(typeId);
    name.Adopt(EncodeBase64(content.c_str(), static_cast<uint64_t>(content.GetLength())));
}

bool CTypeSerializer::Serialize(IWriteDataStream& stream) const
{
    if (!stream.WriteBool(kTypeRecordIsNullEntry, value == nullptr))
        return false;
    if (value == nullptr)
        return true;
    const char* typeId = value->GetTypeId();
    if (typeId == nullptr)
        return true;
    if (!stream.WriteString(kTypeRecordTypeEntry, typeId))
        return false;
    Core::CCharString contentName;
    GetContentEntryName(typeId, contentName);
    return stream.WriteObject(contentName.c_str(), *value);
}

} // namespace Mirren::Serialization

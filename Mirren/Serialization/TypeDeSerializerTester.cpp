// The probe of stored typed-value records.
#include "Mirren/Serialization/TypeDeSerializerTester.h"

#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/TypeRecordEntries.h"

namespace Mirren::Serialization
{

bool CTypeDeSerializerTester::DeSerialize(IReadDataStream& stream)
{
    invoked = true;
    incremental = stream.IsIncremental();
    // In a complete stream hasIsNull and hasType stay false, which then says nothing about the
    // entries.
    if (!incremental)
        return true;
    bool isNull = false;
    hasIsNull = stream.ReadBool(kTypeRecordIsNullEntry, isNull);
    char* typeText = nullptr;
    // A failed read leaves typeText null, which delete[] accepts, so the release needs no check.
    hasType = stream.ReadString(kTypeRecordTypeEntry, typeText);
    // Only the presence counts.
    delete[] typeText;
    return true;
}

} // namespace Mirren::Serialization

// Helpers of the tests of combinations and compositions: objects created by class id, and the
// records of their members written by hand, as complete or incremental streams carry them.
#pragma once

#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Runtime/TypeIds.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/TypeRecordEntries.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <functional>
#include <memory>
#include <utility>

namespace Mirren::Math::Testing
{

// A new object of the class classId as T, made by the object factory; null when none is made.
template<class T>
[[nodiscard]] std::unique_ptr<T> CreateById(const char* classId)
{
    return std::unique_ptr<T>(
        static_cast<T*>(Runtime::CreateObject(classId, Runtime::TTypeIds<T>::GetInterfaceId())));
}

// Writes under name a record holding "isNull" false, "type" typeId unless typeId is null, and
// the entries that writeContent writes, in the object "content" that readers fall back to.
[[nodiscard]] inline bool
WriteHandRecord(Serialization::IWriteDataStream& stream, const char* name, const char* typeId,
                std::function<bool(Serialization::IWriteDataStream&)> writeContent)
{
    using Serialization::Testing::CWriteFunction;
    const CWriteFunction content(std::move(writeContent));
    const CWriteFunction record(
        [&](Serialization::IWriteDataStream& nested)
        {
            const bool wroteIsNull = nested.WriteBool(Serialization::kTypeRecordIsNullEntry, false);
            const bool wroteType = typeId == nullptr ||
                                   nested.WriteString(Serialization::kTypeRecordTypeEntry, typeId);
            const bool wroteContent =
                nested.WriteObject(Serialization::kTypeRecordContentEntry, content);
            return wroteIsNull && wroteType && wroteContent;
        });
    return stream.WriteObject(name, record);
}

// Writes member under name as its typed-value record, as its owner stores it.
[[nodiscard]] inline bool WriteMember(Serialization::IWriteDataStream& stream, const char* name,
                                      const Serialization::ITypeSerializable& member)
{
    return stream.WriteObject(name, Serialization::CTypeSerializer(&member));
}

// Writes under name the record of a null value: "isNull" true and nothing else.
[[nodiscard]] inline bool WriteNullRecord(Serialization::IWriteDataStream& stream, const char* name)
{
    const Serialization::Testing::CWriteFunction record(
        [](Serialization::IWriteDataStream& nested)
        { return nested.WriteBool(Serialization::kTypeRecordIsNullEntry, true); });
    return stream.WriteObject(name, record);
}

} // namespace Mirren::Math::Testing

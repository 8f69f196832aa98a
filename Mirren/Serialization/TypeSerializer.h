// The typed-value record: how a value whose class is only known at run time (a curve, a
// surface, a custom property) is written, so that a reader can re-create it by class id.
#pragma once

#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Core
{
class CCharString;
}

namespace Mirren::Serialization
{

// Writes "isNull" (Bool), then, for a value with a type id T, "type" (String T) and the
// value's own entries in an object named by the name-safe Base64 of "content" followed by T.
// A value without type id writes "isNull" = false only. The first failing write ends the
// record and is the result; what was written before it stays.
class CTypeSerializer : public virtual ISerialize
{
public:
    // value is borrowed (null: no value) and must outlive the serializer.
    explicit CTypeSerializer(const ITypeSerializable* value) noexcept : value(value) {}

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override;

    // The name of the content entry for the type id typeId (null reads as "").
    static void GetContentEntryName(const char* typeId, Core::CCharString& name);

private:
    const ITypeSerializable* value;
};

} // namespace Mirren::Serialization

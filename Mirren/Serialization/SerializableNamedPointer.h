// A named object kept by pointer, stored as two entries: how a store of named objects (the
// templates of a skin, for instance) writes each item.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"

namespace Mirren::Serialization
{

// The entries "name" (string) and "value" (the pointee as an object). The pair never owns the
// pointee; a write with a null pointee fails. Reading fills the name and lets the pointee read
// itself; when either entry cannot be read the answer is the stream's IsIncremental(), so an
// incremental stream tolerates the missing entry and a complete one fails.
template<class T>
class TSerializableNamedPointer : public virtual ISerializable
{
public:
    TSerializableNamedPointer(const char* name, T* value) : name(name), value(value) {}

    [[nodiscard]] const char* GetName() const noexcept { return name.c_str(); }
    [[nodiscard]] T* GetValue() const noexcept { return value; }

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        if (value == nullptr)
            return false;
        const bool isNameWritten = stream.WriteString("name", name.c_str());
        return stream.WriteObject("value", *value) && isNameWritten;
    }

    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        char* text = nullptr;
        const bool isNameRead = stream.ReadString("name", text);
        if (isNameRead)
            name.Adopt(text);
        const bool isValueRead = value != nullptr && stream.ReadObject("value", *value);
        if (!isNameRead || !isValueRead)
            return stream.IsIncremental();
        return true;
    }

private:
    Core::CCharString name;
    T* value;
};

} // namespace Mirren::Serialization

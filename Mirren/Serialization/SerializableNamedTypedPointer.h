// A value object of a class known only at run time (a curve, a surface, a custom property value)
// under a name, stored as "name" and a typed-value record "value". Copies of an entry share the
// object instead of cloning it, so copying a whole model state costs no value copies.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/SerializableNamedValue.h"
#include "Mirren/Serialization/StdContainerSerializer.h"
#include "Mirren/Serialization/TypeSerializer.h"

namespace Mirren::Serialization
{

// The value object and the command run on a value object that a read creates by type are each
// held in a single-thread reference-counted holder that copies of the entry share: the object
// is deleted with the last entry that holds it. Either may be null. Copies of one entry must
// stay on one thread, since the counts are not atomic. T must be ITypeSerializable (see
// TRuntimeDeSerializer).
template<typename T>
class TSerializableNamedTypedPointer : public virtual ISerializable
{
public:
    using IPostCreateCommand = Core::TIArgCommand<T*>;

    TSerializableNamedTypedPointer() = default;
    ~TSerializableNamedTypedPointer() override = default;
    TSerializableNamedTypedPointer(const TSerializableNamedTypedPointer&) = default;
    TSerializableNamedTypedPointer(TSerializableNamedTypedPointer&&) noexcept = default;
    TSerializableNamedTypedPointer& operator=(const TSerializableNamedTypedPointer&) = default;
    TSerializableNamedTypedPointer& operator=(TSerializableNamedTypedPointer&&) noexcept = default;

    // Never null: "" when no name is set.
    [[nodiscard]] const char* GetName() const { return name.c_str(); }
    void SetName(const char* newName) { name = newName; }

    // The held object (shared with the copies of this entry), or null.
    [[nodiscard]] T* GetValue() const { return value ? value->Get() : nullptr; }
    // Takes value (null: none). The object already held changes nothing; another one goes into
    // a new holder of its own, and this entry's reference to the previous holder is dropped.
    void SetValue(T* newValue) { Replace(value, newValue); }

    [[nodiscard]] IPostCreateCommand* GetPostCreateCommand() const
    {
        return postCreate ? postCreate->Get() : nullptr;
    }
    // Takes command (null: none), with the rules of SetValue.
    void SetPostCreateCommand(IPostCreateCommand* command) { Replace(postCreate, command); }

    // "name", then "value" as a typed-value record of the held object (an empty record for
    // none). True when both were written.
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        const bool isNameWritten = stream.WriteString(kNamedValueNameEntry, name.c_str());
        const CTypeSerializer record(GetValue());
        const bool isValueWritten = stream.WriteObject(kNamedValueValueEntry, record);
        return isNameWritten && isValueWritten;
    }

    // The name is replaced when the stream has one. The record is read into the held object
    // when it names that object's class, otherwise into a new object made by type (the
    // post-create command runs on it first). When the record cannot be read, a complete stream
    // leaves the entry without value, and an incremental one keeps what the reader left: the
    // held object, or none when a new object failed. True when both entries were read, and
    // always for an incremental stream.
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        const bool isNameRead = ReadEntryName(stream, name);
        T* slot = GetValue();
        TRuntimeDeSerializer<T> reader(&slot, GetPostCreateCommand());
        const bool isValueRead = stream.ReadObject(kNamedValueValueEntry, reader);
        const bool isIncremental = stream.IsIncremental();
        SetValue(isValueRead || isIncremental ? slot : nullptr);
        return (isNameRead && isValueRead) || isIncremental;
    }

private:
    template<typename P>
    using Holder = Core::RefCountItemPtr<P*>;

    template<typename P>
    static void Replace(Holder<P>& holder, P* object)
    {
        const P* const current = holder ? holder->Get() : nullptr;
        if (object == current)
            return;
        if (object == nullptr)
        {
            holder.Reset();
            return;
        }
        holder = Holder<P>::Adopt(Core::RefCountItem<P*>::Create(object));
    }

    Core::CCharString name;
    Holder<T> value;
    Holder<IPostCreateCommand> postCreate;
};

// One object entry per item; a failed read keeps what it read before failing, as for named
// values.
template<typename T>
struct TStdContainerItem<TSerializableNamedTypedPointer<T>>
{
    [[nodiscard]] static bool Write(IWriteDataStream& stream, const char* name,
                                    const TSerializableNamedTypedPointer<T>& item)
    {
        return stream.WriteObject(name, item);
    }
    [[nodiscard]] static bool Read(IReadDataStream& stream, const char* name,
                                   TSerializableNamedTypedPointer<T>& item)
    {
        return stream.ReadObject(name, item);
    }
};

} // namespace Mirren::Serialization

// One typed value: the content of an entry of a memory record, a value holder of its own, and
// a value that can save itself into any other stream ("type" and "value").
#pragma once

#include "Mirren/Serialization/DataBufferType.h"
#include "Mirren/Serialization/DataHolder.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/TypedValueBlock.h"

#include <cstdint>
#include <memory>

namespace Mirren::Serialization
{

class CMemDataObject;
class CMemDataImage;

// A value that is "None" at first and takes a type with every successful write or read. Reads
// are strict: a read succeeds only for a value of exactly its type (and, for fixed-width
// types, of exactly the type's width); there is no conversion. A value of type Object owns its
// nested record; texts and blocks are owned byte arrays. Not locked: one thread at a time.
class CDataBuffer : public virtual IReadWriteDataHolder,
                    public virtual ISerializable,
                    public TTypedValueBlock<CDataBuffer>
{
public:
    // The id under which the value is registered in the runtime object factory, as class and
    // as interface.
    static constexpr const char* kClassId = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";
    static constexpr const char* kInterfaceId = kClassId;

    // attributes is not owned; nested records made by this value carry it.
    explicit CDataBuffer(const Containers::IConstNamedAttributes* attributes = nullptr) noexcept;
    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;
    ~CDataBuffer() override;

    // IReadDataHolder. Always a complete value, never incremental.
    [[nodiscard]] bool IsIncremental() const override { return false; }
    // Only for an Object value: the object reads itself from the nested record.
    [[nodiscard]] bool ReadObject(IDeSerialize& object) override;
    [[nodiscard]] bool ReadBytes(void*& data, uint64_t& size) override;
    [[nodiscard]] bool ReadBytes(void*& data, int32_t& size) override;
    [[nodiscard]] bool ReadString(char*& text) override;
    [[nodiscard]] bool ReadDouble(double& value) override;
    [[nodiscard]] bool ReadFloat(float& value) override;
    [[nodiscard]] bool ReadInt64(int64_t& value) override;
    [[nodiscard]] bool ReadInt32(int32_t& value) override;
    [[nodiscard]] bool ReadBool(bool& value) override;
    [[nodiscard]] const Containers::IConstNamedAttributes* GetAttributes() const override
    {
        return attributes;
    }

    // IWriteDataHolder: each write replaces the content; storage of the same type and length
    // is reused. WriteObject into a value that already holds a nested record lets the object
    // write into that record (its entries are added or replaced, others stay); otherwise the
    // value gets a new nested record first. The record is kept even when the object's
    // Serialize fails, and that failure is the result. The other writes succeed, except
    // WriteBytes with null data and a non-zero size, which changes nothing.
    [[nodiscard]] bool WriteObject(const ISerialize& object) override;
    [[nodiscard]] bool WriteBytes(const void* data, uint64_t size) override;
    // Null stores a String without data.
    [[nodiscard]] bool WriteString(const char* text) override;
    [[nodiscard]] bool WriteDouble(const double& value) override;
    [[nodiscard]] bool WriteFloat(const float& value) override;
    [[nodiscard]] bool WriteInt64(const int64_t& value) override;
    [[nodiscard]] bool WriteInt32(const int32_t& value) override;
    [[nodiscard]] bool WriteBool(const bool& value) override;

    // The buffer form of the stream's ReadBytesInto: a null buffer only asks for the size; a
    // buffer smaller than the block fails with size set to the block size.
    [[nodiscard]] bool ReadBytesInto(void* buffer, uint64_t& size);

    // As the block's test, except that a null block equals an empty Bytes value whatever size
    // comes with it. The other typed tests (EqualsString ... EqualsBool) are the block's.
    [[nodiscard]] bool EqualsBytes(const void* data, uint64_t size) const noexcept;

    [[nodiscard]] const char* GetClassId() const noexcept { return kClassId; }

    // Writes the value into stream under name with the write of its type; an Object value is
    // copied deeply. A "None" value, a String without data and a fixed-width value of the
    // wrong width write nothing and fail.
    [[nodiscard]] bool WriteTo(IWriteDataStream& stream, const char* name) const;

    // The serialized form: an entry "type" (the type's name) and, except for "None", an entry
    // "value" of the value's type. False when an entry could not be written, or for a
    // fixed-width value of the wrong width (then only "type" is written).
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override;
    // Reads the serialized form. From an incremental stream, a missing "type" keeps the
    // current type and a missing "value" keeps the current value of that type.
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override;

    // False for "None" and for a String without data: nothing a reader could take back.
    [[nodiscard]] bool HasContent() const noexcept
    {
        return type != DataBufferType::None && !(type == DataBufferType::String && size == 0);
    }
    // The nested record of an Object value, null for every other type.
    [[nodiscard]] const CMemDataObject* GetObject() const noexcept { return record.get(); }

    // Back to "None": the nested record is destroyed, the block freed.
    void Clear() noexcept;

private:
    friend class CMemDataImage;
    friend class TTypedValueBlock<CDataBuffer>;

    // A write of the same type and length reuses the storage the value has.
    static constexpr bool kReusesStorage = true;
    void ReleaseObject() noexcept;
    // Replaces the content with a new empty nested record carrying the value's attributes, or
    // keeps the record the value already holds; returns it.
    CMemDataObject& PrepareRecord();
    // Writes a String, Bytes or fixed-width value with the write of its type; false for a
    // fixed-width value of the wrong width.
    [[nodiscard]] bool WriteContent(IWriteDataStream& stream, const char* name) const;
    [[nodiscard]] bool WriteFixedValue(IWriteDataStream& stream, const char* name) const;

    // Reading "value" of the serialized form for each kind of type. isKnownType tells whether
    // "type" named a type; an incremental stream may leave the current value as it is.
    [[nodiscard]] bool DeSerializeObject(IReadDataStream& stream, bool isKnownType);
    [[nodiscard]] bool DeSerializeBlock(IReadDataStream& stream, DataBufferType readType,
                                        bool isKnownType);
    [[nodiscard]] bool DeSerializeFixed(IReadDataStream& stream, DataBufferType readType);
    [[nodiscard]] bool ReadFixedFrom(IReadDataStream& stream, DataBufferType readType);
    template<class T>
    [[nodiscard]] bool ReadAndStore(IReadDataStream& stream,
                                    bool (IReadDataStream::*read)(const char*, T&),
                                    bool (CDataBuffer::*write)(const T&));

    std::unique_ptr<CMemDataObject> record;
    const Containers::IConstNamedAttributes* attributes;
};

} // namespace Mirren::Serialization

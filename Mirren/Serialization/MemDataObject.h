// The in-memory record of named typed values, with the compact binary image that network
// messages between instances carry.
#pragma once

#include "Mirren/Serialization/DataBuffer.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/Serialize.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace Mirren::Serialization
{

// A record: entry names (never null or empty) mapped to owned values. Writes replace the entry
// of the same name; reads are the values' strict reads. The order of entries is the hash map's
// and carries no meaning: two records with the same entries may give different images.
// Not locked: one thread at a time (the network code builds and parses records privately on its
// sender and receiver threads).
class CMemDataObject : public virtual IReadWriteDataStream, public virtual ISerializable
{
public:
    // attributes (not owned, null allowed) are returned by GetAttributes and given to the
    // values and nested records that writes create.
    explicit CMemDataObject(const Containers::IConstNamedAttributes* attributes = nullptr);
    // A deep copy with the source's attributes. Values that carry nothing ("None", texts
    // without data) are left out at every depth; the nested records holding them are copied.
    CMemDataObject(const CMemDataObject& other);
    CMemDataObject& operator=(const CMemDataObject&) = delete;
    ~CMemDataObject() override;

    // IReadDataStream: a missing entry fails.
    [[nodiscard]] bool IsIncremental() const override { return false; }
    [[nodiscard]] bool ReadObject(const char* name, IDeSerialize& object) override;
    [[nodiscard]] bool ReadBytes(const char* name, void*& data, uint64_t& size) override;
    [[nodiscard]] bool ReadBytes(const char* name, void*& data, int32_t& size) override;
    [[nodiscard]] bool ReadString(const char* name, char*& text) override;
    [[nodiscard]] bool ReadDouble(const char* name, double& value) override;
    [[nodiscard]] bool ReadFloat(const char* name, float& value) override;
    [[nodiscard]] bool ReadInt64(const char* name, int64_t& value) override;
    [[nodiscard]] bool ReadInt32(const char* name, int32_t& value) override;
    [[nodiscard]] bool ReadBool(const char* name, bool& value) override;
    [[nodiscard]] bool ReadBytesInto(const char* name, void* buffer, uint64_t& size) override;
    [[nodiscard]] const Containers::IConstNamedAttributes* GetAttributes() const override
    {
        return attributes;
    }

    // IWriteDataStream: the new value replaces the entry of that name. Under a null or empty
    // name nothing is stored and the result is that of building the value. WriteObject stores
    // the nested record even when the object's Serialize fails, and returns that failure.
    [[nodiscard]] bool WriteObject(const char* name, const ISerialize& object) override;
    [[nodiscard]] bool WriteBytes(const char* name, const void* data, uint64_t size) override;
    [[nodiscard]] bool WriteString(const char* name, const char* text) override;
    [[nodiscard]] bool WriteDouble(const char* name, const double& value) override;
    [[nodiscard]] bool WriteFloat(const char* name, const float& value) override;
    [[nodiscard]] bool WriteInt64(const char* name, const int64_t& value) override;
    [[nodiscard]] bool WriteInt32(const char* name, const int32_t& value) override;
    [[nodiscard]] bool WriteBool(const char* name, const bool& value) override;

    [[nodiscard]] bool HasEntry(const char* name) const;
    // Destroys the value; true also when there was no such entry.
    bool RemoveEntry(const char* name);
    // Destroys every value.
    void Clear() noexcept;

    [[nodiscard]] size_t GetEntryCount() const noexcept;
    // The value stored under name, null when absent.
    [[nodiscard]] const CDataBuffer* FindEntry(const char* name) const;
    // Calls visit(name, value) for every entry, in the map's order.
    template<class Visitor>
    void ForEachEntry(Visitor&& visit) const
    {
        VisitEntries([](void* context, const char* name, const CDataBuffer& value)
                     { (*static_cast<std::remove_reference_t<Visitor>*>(context))(name, value); },
                     const_cast<void*>(static_cast<const void*>(&visit)));
    }

    // The number of bytes WriteBinaryImage produces.
    [[nodiscard]] uint64_t GetBinaryImageSize() const noexcept;
    // Writes the image into buffer, which holds bufferSize bytes. A buffer smaller than
    // GetBinaryImageSize receives nothing and the call fails; written receives the number of
    // bytes produced in every case.
    [[nodiscard]] bool WriteBinaryImage(void* buffer, uint64_t bufferSize, uint64_t& written) const;
    // Replaces the content with the record whose image starts at data. size holds the number
    // of available bytes on entry and the number of bytes the record took on return, so a
    // record followed by other bytes in a frame reads fine. A malformed image fails with size
    // 0 and leaves the record empty; an image cut short anywhere, even between two entries, is
    // malformed. Images come from peers: every count and length is checked against the bytes
    // present before it is used, and records nest at most kMaxImageNestingDepth deep.
    [[nodiscard]] bool ReadBinaryImage(const void* data, uint64_t& size);

    // The deepest nesting of records an image may hold, the outer record counting as 1: deep
    // enough for any state the system writes, shallow enough that a hostile image cannot
    // exhaust the reader's stack.
    static constexpr int kMaxImageNestingDepth = 64;

    // The serialized form for other streams: an object "ids" (the entry names in ascending
    // byte order, as a container with prefix "id") and an object "data" holding, under each
    // entry name, the value's own serialized form. True only when both objects were written.
    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override;
    // Reads that form. A complete stream leaves exactly the entries listed in "ids"; an
    // incremental one keeps the current entries wherever "ids" supplies no name. The result is
    // that of reading "ids"; values that fail to read keep what they read.
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override;

private:
    friend class CMemDataImage;

    // The "data" object of the serialized form, written and read entry by entry.
    class CMemDataSerializer;
    class CMemDataDeSerializer;

    // The text-keyed map of the entries (names hashed and compared byte by byte, the map owning
    // its key copies), defined with the map's heavy header in the source file.
    struct CEntryMap;
    using CEntryVisit = void (*)(void* context, const char* name, const CDataBuffer& value);

    // What ForEachEntry runs, through a plain function so that the map stays out of this header.
    void VisitEntries(CEntryVisit visit, void* context) const;
    // Stores a value read from an image; the first value of a name wins.
    void AddReadEntry(const char* name, std::unique_ptr<CDataBuffer> value);
    [[nodiscard]] CDataBuffer* Find(const char* name) const;
    // Builds a value with store and, under a usable name, puts it in place of the current
    // entry; the old value is destroyed only after the new one is complete, so an object may
    // write a copy of a record nested in this one under that record's own name.
    template<class Store>
    bool WriteEntry(const char* name, Store&& store);

    // Never null.
    std::unique_ptr<CEntryMap> entries;
    const Containers::IConstNamedAttributes* attributes;
};

// Writes every entry of a record directly into a stream (no "ids" and "data"): how nested
// records are copied deeply. True when every value with content was written; values without
// content are skipped.
class CMemDataObjectWriter : public virtual ISerialize
{
public:
    // source is borrowed and must outlive the writer.
    explicit CMemDataObjectWriter(const CMemDataObject& source) noexcept : source(source) {}

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override;

private:
    const CMemDataObject& source;
};

} // namespace Mirren::Serialization

// Streams of named entries: what a serializable object reads from and writes into, whatever
// holds the entries (a memory record, an XML element, an undo snapshot).
#pragma once

#include <cstdint>

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::Serialization
{

class ISerialize;
class IDeSerialize;

// Reads of named entries. An entry name is a NUL-terminated UTF-8 text compared byte by byte.
// Every read returns false when the entry is missing or holds a value of another type; its
// output is then left untouched. A text is returned as a new char[] array and a byte block as a
// new uint8_t[] array (handed over as void*); the caller releases either with delete[].
class IReadDataStream
{
public:
    // True when the stream holds only the entries that changed: a reader then keeps its
    // current value for every entry that is missing instead of reporting an error.
    [[nodiscard]] virtual bool IsIncremental() const = 0;
    // The object reads itself from the nested object stored under name; the result is the
    // object's own result.
    [[nodiscard]] virtual bool ReadObject(const char* name, IDeSerialize& object) = 0;
    // A copy of a byte block; an empty block gives null and size 0.
    [[nodiscard]] virtual bool ReadBytes(const char* name, void*& data, uint64_t& size) = 0;
    // The same, refused (output untouched) for a block of more than INT32_MAX bytes.
    [[nodiscard]] virtual bool ReadBytes(const char* name, void*& data, int32_t& size) = 0;
    // A copy of the text with its NUL; a text stored as null gives null.
    [[nodiscard]] virtual bool ReadString(const char* name, char*& text) = 0;
    [[nodiscard]] virtual bool ReadDouble(const char* name, double& value) = 0;
    [[nodiscard]] virtual bool ReadFloat(const char* name, float& value) = 0;
    [[nodiscard]] virtual bool ReadInt64(const char* name, int64_t& value) = 0;
    [[nodiscard]] virtual bool ReadInt32(const char* name, int32_t& value) = 0;
    [[nodiscard]] virtual bool ReadBool(const char* name, bool& value) = 0;
    // Copies a byte block into the caller's buffer of size bytes. A null buffer only asks for
    // the block size (stored in size, true). A buffer smaller than the block receives nothing:
    // size is set to the block size and the call fails. Otherwise the block is copied and size
    // set to its length.
    [[nodiscard]] virtual bool ReadBytesInto(const char* name, void* buffer, uint64_t& size) = 0;
    // The attribute set the stream was made with (not owned), null when none.
    [[nodiscard]] virtual const Containers::IConstNamedAttributes* GetAttributes() const = 0;
    virtual ~IReadDataStream() {}
};

// Writes of named entries. Writing a name that already exists replaces that entry.
class IWriteDataStream
{
public:
    // The object writes itself into a nested object stored under name.
    [[nodiscard]] virtual bool WriteObject(const char* name, const ISerialize& object) = 0;
    [[nodiscard]] virtual bool WriteBytes(const char* name, const void* data, uint64_t size) = 0;
    // A null text is stored as a text without data.
    [[nodiscard]] virtual bool WriteString(const char* name, const char* text) = 0;
    [[nodiscard]] virtual bool WriteDouble(const char* name, const double& value) = 0;
    [[nodiscard]] virtual bool WriteFloat(const char* name, const float& value) = 0;
    [[nodiscard]] virtual bool WriteInt64(const char* name, const int64_t& value) = 0;
    [[nodiscard]] virtual bool WriteInt32(const char* name, const int32_t& value) = 0;
    [[nodiscard]] virtual bool WriteBool(const char* name, const bool& value) = 0;
    [[nodiscard]] virtual const Containers::IConstNamedAttributes* GetAttributes() const = 0;
    virtual ~IWriteDataStream() {}
};

class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream
{
public:
    virtual ~IReadWriteDataStream() {}
};

} // namespace Mirren::Serialization

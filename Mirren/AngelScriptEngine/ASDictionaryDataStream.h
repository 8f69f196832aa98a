// Named-entry streams over a script dictionary: how model values save themselves into a
// dictionary that a script holds, and load themselves back from one.
#pragma once

#include "Mirren/Serialization/DataStream.h"

#include <memory>
#include <string>

namespace AngelScript
{
class asIScriptEngine;
class CScriptDictionary;
} // namespace AngelScript

namespace Mirren::Containers
{
class CNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::AngelScriptEngine
{

// What both streams hold and share: the engine's type ids of "string" and "dictionary@", and the named
// attributes read from the dictionary's "[@METADATA]" entry (a handle to a dictionary whose
// string values are the attributes), built on first request and kept.
class CASDictionaryStreamBase
{
public:
    // The key under which a dictionary holds the stream's named attributes.
    static constexpr const char* kMetadataKey = "[@METADATA]";

    CASDictionaryStreamBase(AngelScript::asIScriptEngine* engine,
                            const AngelScript::CScriptDictionary* dictionary);
    CASDictionaryStreamBase(const CASDictionaryStreamBase&) = delete;
    CASDictionaryStreamBase& operator=(const CASDictionaryStreamBase&) = delete;
    ~CASDictionaryStreamBase();

    // The attributes of the dictionary's metadata, null when it has none (asked again next time).
    [[nodiscard]] const Containers::IConstNamedAttributes* GetOwnAttributes() const;
    // The entry's text; false when the entry is missing or holds no string.
    [[nodiscard]] bool ReadEntryText(const char* name, std::string& text) const;
    // A new reference to the dictionary that the entry holds a handle to; null when it holds none.
    [[nodiscard]] AngelScript::CScriptDictionary* ReadEntryDictionary(const char* name) const;

    AngelScript::asIScriptEngine* const engine;
    const AngelScript::CScriptDictionary* const readDictionary;
    const int stringTypeId;
    const int dictionaryHandleTypeId;

private:
    // A cache of what the dictionary held when first asked.
    mutable std::unique_ptr<Containers::CNamedAttributes> attributes;
};

// Reads the entries of a dictionary (borrowed; the caller keeps it alive) on the thread of the
// script that made it. Numbers stored in either numeric form read as either; a number stored as
// text is parsed in the "C" locale (text after the number ignored: "12abc" reads as 12). Byte
// blocks are standard Base64 texts. A read that fails leaves its output untouched.
class CASDictionaryReadDataStream : public virtual Serialization::IReadDataStream
{
public:
    // Nested objects deeper than this are refused: a dictionary may hold itself.
    static constexpr int kMaxNestingDepth = 256;

    // attributeOwner (borrowed, may be null): the stream whose attributes this one reports.
    CASDictionaryReadDataStream(AngelScript::asIScriptEngine* engine,
                                const AngelScript::CScriptDictionary* dictionary,
                                const Serialization::IReadDataStream* attributeOwner);
    ~CASDictionaryReadDataStream() override;

    [[nodiscard]] bool IsIncremental() const override { return false; }
    // False when the entry holds no dictionary handle, or the nesting is too deep.
    [[nodiscard]] bool ReadObject(const char* name, Serialization::IDeSerialize& object) override;
    [[nodiscard]] bool ReadBytes(const char* name, void*& data, uint64_t& size) override;
    [[nodiscard]] bool ReadBytes(const char* name, void*& data, int32_t& size) override;
    [[nodiscard]] bool ReadString(const char* name, char*& text) override;
    [[nodiscard]] bool ReadDouble(const char* name, double& value) override;
    [[nodiscard]] bool ReadFloat(const char* name, float& value) override;
    [[nodiscard]] bool ReadInt64(const char* name, int64_t& value) override;
    [[nodiscard]] bool ReadInt32(const char* name, int32_t& value) override;
    // A number reads as its test against 0; a text reads "0" and "1".
    [[nodiscard]] bool ReadBool(const char* name, bool& value) override;
    [[nodiscard]] bool ReadBytesInto(const char* name, void* buffer, uint64_t& size) override;
    // The outermost stream's attributes: its dictionary's "[@METADATA]".
    [[nodiscard]] const Containers::IConstNamedAttributes* GetAttributes() const override;

private:
    CASDictionaryReadDataStream(AngelScript::asIScriptEngine* engine,
                                const AngelScript::CScriptDictionary* dictionary,
                                const Serialization::IReadDataStream* attributeOwner, int depth);

    CASDictionaryStreamBase base;
    const Serialization::IReadDataStream* const attributeOwner;
    const int depth;
};

// Writes entries into a dictionary (borrowed) on the thread of the script that made it: texts
// as strings, numbers as double or 64-bit integer values, bools as bools, byte blocks as
// standard Base64 texts and objects as handles to new dictionaries. Every write replaces the
// entry of that name and answers true, except an object whose serializer fails, which stores
// nothing.
class CASDictionaryWriteDataStream : public virtual Serialization::IWriteDataStream
{
public:
    CASDictionaryWriteDataStream(AngelScript::asIScriptEngine* engine,
                                 AngelScript::CScriptDictionary* dictionary,
                                 const Serialization::IWriteDataStream* attributeOwner);
    ~CASDictionaryWriteDataStream() override;

    [[nodiscard]] bool WriteObject(const char* name,
                                   const Serialization::ISerialize& object) override;
    [[nodiscard]] bool WriteBytes(const char* name, const void* data, uint64_t size) override;
    [[nodiscard]] bool WriteString(const char* name, const char* text) override;
    [[nodiscard]] bool WriteDouble(const char* name, const double& value) override;
    [[nodiscard]] bool WriteFloat(const char* name, const float& value) override;
    [[nodiscard]] bool WriteInt64(const char* name, const int64_t& value) override;
    [[nodiscard]] bool WriteInt32(const char* name, const int32_t& value) override;
    [[nodiscard]] bool WriteBool(const char* name, const bool& value) override;
    // The attribute owner's, else the dictionary's own "[@METADATA]" (none for a nested stream).
    [[nodiscard]] const Containers::IConstNamedAttributes* GetAttributes() const override;

private:
    CASDictionaryStreamBase base;
    AngelScript::CScriptDictionary* const dictionary;
    const Serialization::IWriteDataStream* const attributeOwner;
};

} // namespace Mirren::AngelScriptEngine

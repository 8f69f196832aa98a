// Named-entry streams over a script dictionary.
#include "Mirren/AngelScriptEngine/ASDictionaryDataStream.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/TextEncoding.h"

#include <angelscript.h>
#include <angelscript/scriptdictionary.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace Mirren::AngelScriptEngine
{
namespace
{

// Stores named values in a script dictionary and reads them back for the serialization interfaces.
// The read and write streams both hold a shared base that looks up the engine's type ids once and
// fetches texts, nested dictionaries and named attributes; a negative id makes the lookups that
// depend on it fail. Reads try the dictionary's own numeric form first and then parse a text,
// while byte blocks travel as Base64 texts. Nested objects get a temporary stream over a nested
// dictionary, which has to be gone before that dictionary is released. A null entry name is
// treated as the empty key.
std::string KeyOf(const char* name)
{
    return name != nullptr ? std::string(name) : std::string();
}

// The engine's type id of decl, looked up from the global namespace whatever the default is.
int TypeIdOf(asIScriptEngine* engine, const char* decl)
{
    // Without an engine the id is negative, the same sign the library uses for an unknown
    // declaration, so callers need only test for a value below 0.
    if (engine == nullptr)
        return -1;
    // The name must be copied: the returned pointer refers to the engine's own string, which the
    // next line changes.
    const std::string saved = engine->GetDefaultNamespace();
    engine->SetDefaultNamespace("");
    const int typeId = engine->GetTypeIdByDecl(decl);
    engine->SetDefaultNamespace(saved.c_str());
    return typeId;
}

// One value of type T read from the start of text in the "C" locale; trailing text is ignored.
template<typename T>
bool ParseText(const std::string& text, T& value)
{
    // Extraction goes into a local because a failed one still writes to its target. Numbers stop
    // at the first character that does not fit, so "3.7" read as an integer gives 3; a bool
    // accepts "0" and "1" but not "true" or "2".
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T parsed{};
    stream >> parsed;
    if (stream.fail() || stream.bad())
        return false;
    value = parsed;
    return true;
}

// The decoded bytes of a Base64 entry text, owned by the caller.
bool DecodeEntry(const std::string& text, std::unique_ptr<uint8_t[]>& bytes, uint64_t& size)
{
    void* data = nullptr;
    if (!Serialization::DecodeStandardBase64(text.c_str(), data, size))
        return false;
    // The decoder hands its buffer over through a void pointer; from here it is deleted as a
    // uint8_t array on every path unless the caller releases it.
    bytes.reset(static_cast<uint8_t*>(data));
    return true;
}

} // namespace

// The ids are looked up once, so string and dictionary must already be registered with the engine
// when a stream is built.
CASDictionaryStreamBase::CASDictionaryStreamBase(asIScriptEngine* engine,
                                                 const CScriptDictionary* dictionary)
    : engine(engine), readDictionary(dictionary), stringTypeId(TypeIdOf(engine, "string")),
      dictionaryHandleTypeId(TypeIdOf(engine, "dictionary@"))
{
}

// Defined here because the header only declares CNamedAttributes, and deleting the cached
// attributes needs the complete type.
CASDictionaryStreamBase::~CASDictionaryStreamBase() = default;

bool CASDictionaryStreamBase::ReadEntryText(const char* name, std::string& text) const
{
    if (readDictionary == nullptr || stringTypeId < 0)
        return false;
    // Reading into a local keeps the caller's text unchanged when the entry is missing or of
    // another type.
    std::string value;
    if (!readDictionary->Get(KeyOf(name), &value, stringTypeId))
        return false;
    text = std::move(value);
    return true;
}

// The caller must release the result, as GetOwnAttributes and ReadObject do.
CScriptDictionary* CASDictionaryStreamBase::ReadEntryDictionary(const char* name) const
{
    if (readDictionary == nullptr || dictionaryHandleTypeId < 0)
        return nullptr;
    CScriptDictionary* nested = nullptr;
    if (!readDictionary->Get(KeyOf(name), &nested, dictionaryHandleTypeId))
        return nullptr;
    return nested;
}

// The result belongs to this stream and lives as long as it. Once built it is not refreshed, so
// later changes to the metadata dictionary are not seen; a missing metadata entry is not
// remembered and is looked up again.
const Containers::IConstNamedAttributes* CASDictionaryStreamBase::GetOwnAttributes() const
{
    if (attributes != nullptr)
        return attributes.get();
    CScriptDictionary* metadata = ReadEntryDictionary(kMetadataKey);
    if (metadata == nullptr)
        return nullptr;
    auto read = std::make_unique<Containers::CNamedAttributes>();
    for (auto entry = metadata->begin(); entry != metadata->end(); ++entry)
    {
        std::string text;
        // Metadata values that are not strings are skipped rather than failing the whole set.
        if (entry.GetValue(&text, stringTypeId))
            read->SetValue(entry.GetKey().c_str(), text.c_str());
    }
    metadata->Release();
    attributes = std::move(read);
    return attributes.get();
}

CASDictionaryReadDataStream::CASDictionaryReadDataStream(
    asIScriptEngine* engine, const CScriptDictionary* dictionary,
    const Serialization::IReadDataStream* attributeOwner)
    : CASDictionaryReadDataStream(engine, dictionary, attributeOwner, 0)
{
}

CASDictionaryReadDataStream::CASDictionaryReadDataStream(
    asIScriptEngine* engine, const CScriptDictionary* dictionary,
    const Serialization::IReadDataStream* attributeOwner, int depth)
    : base(engine, dictionary), attributeOwner(attributeOwner), depth(depth)
{
}

CASDictionaryReadDataStream::~CASDictionaryReadDataStream() = default;

bool CASDictionaryReadDataStream::ReadObject(const char* name, Serialization::IDeSerialize& object)
{
    // The outermost stream has depth 0 and each nested one adds 1, so a stream at depth 255 may
    // still open one at 256, which then refuses to go further. This ends the descent into a
    // dictionary that contains itself.
    if (depth >= kMaxNestingDepth)
        return false;
    CScriptDictionary* nested = base.ReadEntryDictionary(name);
    if (nested == nullptr)
        return false;
    // The outermost stream passes itself down and nested ones pass on what they were given, so
    // every level reports the attributes of the same owner.
    const Serialization::IReadDataStream* owner = attributeOwner != nullptr ? attributeOwner : this;
    bool isRead = false;
    {
        // The inner block destroys the stream before the dictionary it borrows is released.
        CASDictionaryReadDataStream nestedStream(base.engine, nested, owner, depth + 1);
        isRead = object.DeSerialize(nestedStream);
    }
    nested->Release();
    return isRead;
}

bool CASDictionaryReadDataStream::ReadBytes(const char* name, void*& data, uint64_t& size)
{
    std::string text;
    if (!base.ReadEntryText(name, text))
        return false;
    return Serialization::DecodeStandardBase64(text.c_str(), data, size);
}

// Decodes into a buffer of its own first, so a block larger than 2147483647 bytes is freed and
// refused with data and size unchanged. On success the caller owns the array.
bool CASDictionaryReadDataStream::ReadBytes(const char* name, void*& data, int32_t& size)
{
    std::string text;
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t decodedSize = 0;
    if (!base.ReadEntryText(name, text) || !DecodeEntry(text, bytes, decodedSize))
        return false;
    if (decodedSize > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return false;
    data = bytes.release();
    size = static_cast<int32_t>(decodedSize);
    return true;
}

bool CASDictionaryReadDataStream::ReadString(const char* name, char*& text)
{
    std::string value;
    if (!base.ReadEntryText(name, value))
        return false;
    auto copy = std::make_unique<char[]>(value.size() + 1);
    // The extra byte copies the terminating zero along with the text; the caller owns the new char
    // array.
    std::memcpy(copy.get(), value.c_str(), value.size() + 1);
    text = copy.release();
    return true;
}

bool CASDictionaryReadDataStream::ReadDouble(const char* name, double& value)
{
    if (base.readDictionary == nullptr)
        return false;
    // The dictionary writes 0 into its output when it refuses a value.
    double read = 0.0;
    if (base.readDictionary->Get(KeyOf(name), read))
    {
        value = read;
        return true;
    }
    // Reached when the entry is missing or not numeric; a text such as "2.5" is still accepted
    // here.
    std::string text;
    return base.ReadEntryText(name, text) && ParseText(text, value);
}

bool CASDictionaryReadDataStream::ReadFloat(const char* name, float& value)
{
    double wide = value;
    if (ReadDouble(name, wide))
    {
        value = static_cast<float>(wide);
        return true;
    }
    std::string text;
    return base.ReadEntryText(name, text) && ParseText(text, value);
}

bool CASDictionaryReadDataStream::ReadInt64(const char* name, int64_t& value)
{
    if (base.readDictionary == nullptr)
        return false;
    // The library's own integer type is used because the dictionary takes it by reference, and it
    // may differ from int64_t on some platforms.
    asINT64 read = 0;
    if (base.readDictionary->Get(KeyOf(name), read))
    {
        value = read;
        return true;
    }
    std::string text;
    return base.ReadEntryText(name, text) && ParseText(text, value);
}

bool CASDictionaryReadDataStream::ReadInt32(const char* name, int32_t& value)
{
    int64_t wide = value;
    if (ReadInt64(name, wide))
    {
        // Values outside the 32-bit range are not refused but keep their low 32 bits: 4294967297
        // reads as 1 and 4294967295 as -1.
        value = static_cast<int32_t>(static_cast<uint32_t>(wide));
        return true;
    }
    std::string text;
    return base.ReadEntryText(name, text) && ParseText(text, value);
}

bool CASDictionaryReadDataStream::ReadBool(const char* name, bool& value)
{
    if (base.readDictionary == nullptr)
        return false;
    const std::string key = KeyOf(name);
    // The dictionary reads any object as true, a text "0" included: only numbers and bools are
    // left to it, texts are parsed.
    const int typeId = base.readDictionary->GetTypeId(key);
    // A negative id means there is no entry, and object bits in the id mean a string, handle or
    // other object; both go on to the text path.
    if (typeId >= 0 && (typeId & asTYPEID_MASK_OBJECT) == 0)
    {
        bool read = false;
        if (base.readDictionary->Get(key, &read, asTYPEID_BOOL))
        {
            value = read;
            return true;
        }
    }
    std::string text;
    return base.ReadEntryText(name, text) && ParseText(text, value);
}

// Serves as size query and copy. For a 10-byte entry, a null buffer answers true with size 10; a
// buffer of 4 answers false, is left alone and has size set to 10; a buffer of 16 receives 10
// bytes and size becomes 10. The too-small case is the one failure that changes an output.
bool CASDictionaryReadDataStream::ReadBytesInto(const char* name, void* buffer, uint64_t& size)
{
    std::string text;
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t decodedSize = 0;
    if (!base.ReadEntryText(name, text) || !DecodeEntry(text, bytes, decodedSize))
        return false;
    if (buffer != nullptr && size < decodedSize)
    {
        size = decodedSize;
        return false;
    }
    if (buffer != nullptr && decodedSize > 0)
        std::memcpy(buffer, bytes.get(), decodedSize);
    size = decodedSize;
    return true;
}

const Containers::IConstNamedAttributes* CASDictionaryReadDataStream::GetAttributes() const
{
    // The comparison with this prevents endless recursion when a stream is named as its own
    // attribute owner.
    if (attributeOwner != nullptr && attributeOwner != this)
        return attributeOwner->GetAttributes();
    return base.GetOwnAttributes();
}

// The same dictionary is held twice: read-only in the base for the metadata lookup, and writable
// here for the entries.
CASDictionaryWriteDataStream::CASDictionaryWriteDataStream(
    asIScriptEngine* engine, CScriptDictionary* dictionary,
    const Serialization::IWriteDataStream* attributeOwner)
    : base(engine, dictionary), dictionary(dictionary), attributeOwner(attributeOwner)
{
}

CASDictionaryWriteDataStream::~CASDictionaryWriteDataStream() = default;

bool CASDictionaryWriteDataStream::WriteObject(const char* name,
                                               const Serialization::ISerialize& object)
{
    if (dictionary == nullptr || base.dictionaryHandleTypeId < 0)
        return false;
    CScriptDictionary* nested = CScriptDictionary::Create(base.engine);
    if (nested == nullptr)
        return false;
    bool isWritten = false;
    {
        // The null owner makes the nested stream look for metadata in its own dictionary instead
        // of asking this stream.
        CASDictionaryWriteDataStream nestedStream(base.engine, nested, nullptr);
        isWritten = object.Serialize(nestedStream);
    }
    // Storing the handle gives the dictionary its own reference, so the one from Create is dropped
    // afterwards in either case. When the serializer fails, an earlier entry of this name stays as
    // it was.
    if (isWritten)
        dictionary->Set(KeyOf(name), &nested, base.dictionaryHandleTypeId);
    nested->Release();
    return isWritten;
}

bool CASDictionaryWriteDataStream::WriteBytes(const char* name, const void* data, uint64_t size)
{
    // The encoder's text is owned here and freed on return, since WriteString stores a copy.
    const std::unique_ptr<char[]> text(Serialization::EncodeStandardBase64(data, size));
    if (text == nullptr)
        return false;
    return WriteString(name, text.get());
}

bool CASDictionaryWriteDataStream::WriteString(const char* name, const char* text)
{
    if (dictionary == nullptr || base.stringTypeId < 0)
        return false;
    // A null text is stored as an empty string, so the entry exists and reads back as "" rather
    // than as missing.
    std::string value = text != nullptr ? std::string(text) : std::string();
    dictionary->Set(KeyOf(name), &value, base.stringTypeId);
    return true;
}

bool CASDictionaryWriteDataStream::WriteDouble(const char* name, const double& value)
{
    if (dictionary == nullptr)
        return false;
    dictionary->Set(KeyOf(name), value);
    return true;
}

bool CASDictionaryWriteDataStream::WriteFloat(const char* name, const float& value)
{
    // Every float is exactly representable as a double, so ReadFloat gets the same value back.
    return WriteDouble(name, static_cast<double>(value));
}

bool CASDictionaryWriteDataStream::WriteInt64(const char* name, const int64_t& value)
{
    if (dictionary == nullptr)
        return false;
    const asINT64 stored = value;
    dictionary->Set(KeyOf(name), stored);
    return true;
}

bool CASDictionaryWriteDataStream::WriteInt32(const char* name, const int32_t& value)
{
    return WriteInt64(name, static_cast<int64_t>(value));
}

bool CASDictionaryWriteDataStream::WriteBool(const char* name, const bool& value)
{
    if (dictionary == nullptr)
        return false;
    // The dictionary takes the value through a non-const pointer, which the const parameter cannot
    // supply.
    bool stored = value;
    dictionary->Set(KeyOf(name), &stored, asTYPEID_BOOL);
    return true;
}

const Containers::IConstNamedAttributes* CASDictionaryWriteDataStream::GetAttributes() const
{
    if (attributeOwner != nullptr && attributeOwner != this)
        return attributeOwner->GetAttributes();
    // The metadata is cached at the first successful request, so metadata entries written after
    // that do not show up in the answer.
    return base.GetOwnAttributes();
}

} // namespace Mirren::AngelScriptEngine

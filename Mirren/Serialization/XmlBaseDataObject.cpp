// Entries of an XML element: where each storage mode puts them, the texts of numbers and byte
// blocks, and the lenient reading of those texts.
#include "Mirren/Serialization/XmlBaseDataObject.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/NumberText.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/TextEncoding.h"
#include "Mirren/Serialization/XmlEntryNames.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Mirren::Serialization
{
namespace
{

// The element names and the name attribute of Typed-element mode.
constexpr const char* kNameAttribute = "name";
// The seven type names only label entries as they are written. Lookups compare the name attribute
// alone, so a reader finds an entry whatever type element holds it.
constexpr const char* kStringElement = "STRING";
constexpr const char* kInt32Element = "INTEGER";
constexpr const char* kInt64Element = "INTEGER64";
constexpr const char* kFloatElement = "FLOAT";
constexpr const char* kDoubleElement = "DOUBLE";
constexpr const char* kBoolElement = "BOOL";
constexpr const char* kBytesElement = "DATA";
constexpr const char* kObjectElement = "OBJECT";

// The bytes the XML reader skips as white space.
constexpr const char* kWhiteSpaceBytes = " \t\n\v\f\r";

// ReadIntegerText returns the parsed long as an int64_t. With a 32-bit long, larger INTEGER64
// entries could not be read back.
static_assert(sizeof(long) == sizeof(int64_t), "integer texts are read as long");

// The lenient readings, as the C library reads numbers in the "C" locale: leading white space
// is skipped, the longest leading part that is a number is read, and a text without one reads as
// 0. Integers beyond the type's range read as the nearest limit, floating-point values beyond it
// as infinity; "inf", "nan" and hexadecimal floating-point texts read as what they say, so that
// every value written reads back.
[[nodiscard]] int64_t ReadIntegerText(const char* text)
{
    return Core::ParseLongInCLocale(text, nullptr);
}

[[nodiscard]] int32_t ReadInt32Text(const char* text)
{
    // Clamping has to come before the cast: "3000000000" gives 2147483647, whereas the bare cast
    // would wrap it to -1294967296.
    return static_cast<int32_t>(std::clamp<int64_t>(ReadIntegerText(text), INT32_MIN, INT32_MAX));
}

[[nodiscard]] float ReadFloatText(const char* text)
{
    // Parsing straight to float rounds once; parsing a double and narrowing it could round twice
    // and miss the nearest float. The explicit locale keeps the point as decimal separator
    // whatever locale the process has set.
    return strtof_l(text, nullptr, Core::GetCLocale());
}

[[nodiscard]] bool IsWhiteSpaceOnly(const char* text) noexcept
{
    // strspn gives the length of the leading white space, so the text is all white space when that
    // run ends at the terminator: for " \n" it is 2 and text[2] is 0. The first test excludes the
    // empty text, which would otherwise pass with a run of 0.
    return text[0] != 0 && text[std::strspn(text, kWhiteSpaceBytes)] == 0;
}

// A new[] copy of text with its terminator.
[[nodiscard]] char* CopyText(const char* text)
{
    const size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    // Ownership passes to the caller, who frees the copy with delete[].
    return copy.release();
}

} // namespace

// CXmlDataObject passes a null element here and calls SetElement once its document has a root. The
// depth stays at its default of 1.
CXmlBaseDataObject::CXmlBaseDataObject(tinyxml2::XMLElement* element, XmlStorageMode mode,
                                       const Containers::IConstNamedAttributes* attributes,
                                       bool isIncremental) noexcept
    : element(element), mode(mode), attributes(attributes), isIncremental(isIncremental)
{
}

CXmlBaseDataObject::CXmlBaseDataObject(tinyxml2::XMLElement* child,
                                       const CXmlBaseDataObject& parent) noexcept
    : element(child), mode(parent.mode), attributes(parent.attributes),
      isIncremental(parent.isIncremental), depth(parent.depth + 1)
{
}

// The result may be name itself or point into storage, so both must stay alive and unchanged while
// it is used.
const char* CXmlBaseDataObject::GetStoredName(const char* name, Core::CCharString& storage) const
{
    if (mode == XmlStorageMode::TypedElements)
        return name;
    return EncodeXmlEntryName(name, storage);
}

bool CXmlBaseDataObject::IsEntryChild(const tinyxml2::XMLElement& child,
                                      const char* storedName) const
{
    if (mode != XmlStorageMode::TypedElements)
        return std::strcmp(child.Name(), storedName) == 0;
    // The element's tag is its type in this mode and is not compared. An INTEGER entry is
    // therefore also found by a text read, and a write of another type replaces it. Children
    // without a name attribute never match.
    const char* childName = child.Attribute(kNameAttribute);
    return childName != nullptr && std::strcmp(childName, storedName) == 0;
}

tinyxml2::XMLElement* CXmlBaseDataObject::FindChild(const char* storedName) const
{
    // A linear search in document order: when several children carry the name, the first one is
    // used.
    for (tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        if (IsEntryChild(*child, storedName))
            return child;
    }
    return nullptr;
}

const char* CXmlBaseDataObject::FindText(const char* name, bool& exists) const
{
    exists = false;
    // This guard also protects the typed reads, which don't test the element themselves; FindChild
    // would dereference a null one.
    if (element == nullptr || name == nullptr)
        return nullptr;
    Core::CCharString storage;
    const char* storedName = GetStoredName(name, storage);
    if (mode == XmlStorageMode::Attributes)
    {
        const char* value = element->Attribute(storedName);
        // A nested object has no attribute but does have a child element, so it exists with a null
        // text: ReadString then gives an empty text, while the number reads fail.
        exists = value != nullptr || FindChild(storedName) != nullptr;
        return value;
    }
    const tinyxml2::XMLElement* child = FindChild(storedName);
    exists = child != nullptr;
    // The pointer belongs to the document and is valid only until the entry is changed or removed,
    // which is why ReadString copies it.
    return child == nullptr ? nullptr : child->GetText();
}

bool CXmlBaseDataObject::HasEntry(const char* name) const
{
    bool exists = false;
    static_cast<void>(FindText(name, exists));
    return exists;
}

bool CXmlBaseDataObject::RemoveEntry(const char* name)
{
    if (element == nullptr)
        return false;
    if (name == nullptr)
        return true;
    Core::CCharString storage;
    const char* storedName = GetStoredName(name, storage);
    // The entry may be stored either way in this mode, so both forms are removed. Otherwise an
    // attribute would remain beside a nested object later written under the same name, and
    // FindText would still return its old value.
    if (mode == XmlStorageMode::Attributes)
        element->DeleteAttribute(storedName);
    if (tinyxml2::XMLElement* child = FindChild(storedName))
        element->DeleteChild(child);
    return true;
}

void CXmlBaseDataObject::Clear()
{
    if (element == nullptr)
        return;
    if (mode == XmlStorageMode::Attributes)
    {
        // Each pass fetches the first attribute afresh, because the deletion destroys the one just
        // seen.
        while (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute())
            element->DeleteAttribute(attribute->Name());
    }
    element->DeleteChildren();
}

bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& object)
{
    // The parent's depth is tested before the child is opened: a stream at depth 95 can still open
    // one at 96, and that one refuses to go further.
    if (element == nullptr || name == nullptr || depth >= kMaxNestingDepth)
        return false;
    Core::CCharString storage;
    tinyxml2::XMLElement* child = FindChild(GetStoredName(name, storage));
    if (child == nullptr)
        return false;
    // The nested stream lives only for this call, so the object must not keep a reference to it.
    CXmlBaseDataObject nested(child, *this);
    return object.DeSerialize(nested);
}

bool CXmlBaseDataObject::DecodeEntry(const char* name, void*& data, uint64_t& size) const
{
    bool exists = false;
    const char* text = FindText(name, exists);
    // The test is on exists and not on text, so that an entry without text decodes as an empty
    // block instead of failing.
    if (!exists)
        return false;
    return DecodeStandardBase64(text == nullptr ? "" : text, data, size);
}

bool CXmlBaseDataObject::ReadBytes(const char* name, void*& data, uint64_t& size)
{
    return DecodeEntry(name, data, size);
}

bool CXmlBaseDataObject::ReadBytes(const char* name, void*& data, int32_t& size)
{
    void* decoded = nullptr;
    uint64_t decodedSize = 0;
    if (!DecodeEntry(name, decoded, decodedSize))
        return false;
    // Owns the decoded block from here on, so the size refusal below frees it. The caller's data
    // and size are assigned only after that check.
    std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(decoded));
    // A larger block would come out with a negative or truncated size.
    if (decodedSize > static_cast<uint64_t>(INT32_MAX))
        return false;
    data = owner.release();
    size = static_cast<int32_t>(decodedSize);
    return true;
}

bool CXmlBaseDataObject::ReadBytesInto(const char* name, void* buffer, uint64_t& size)
{
    void* decoded = nullptr;
    uint64_t decodedSize = 0;
    if (!DecodeEntry(name, decoded, decodedSize))
        return false;
    const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(decoded));
    // With a 10-byte block and a 4-byte buffer, size becomes 10 and the call fails, so the caller
    // can allocate and try again. The block is decoded anew on each call, a size query included.
    if (buffer != nullptr && size < decodedSize)
    {
        size = decodedSize;
        return false;
    }
    // An empty block may come as a null pointer, which memcpy must not be given even for 0 bytes.
    if (buffer != nullptr && decodedSize > 0)
        std::memcpy(buffer, decoded, decodedSize);
    size = decodedSize;
    return true;
}

bool CXmlBaseDataObject::ReadString(const char* name, char*& text)
{
    bool exists = false;
    const char* value = FindText(name, exists);
    if (!exists)
        return false;
    text = CopyText(value == nullptr ? "" : value);
    return true;
}

bool CXmlBaseDataObject::ReadDouble(const char* name, double& value)
{
    bool exists = false;
    const char* text = FindText(name, exists);
    // A null text covers both a missing entry and one without text, so exists isn't needed, and
    // value stays untouched. The storage mode matters for an empty string: as an attribute it is
    // the text "" and reads as 0, as a child element it has no text and the read fails.
    if (text == nullptr)
        return false;
    value = Core::ParseDoubleInCLocale(text, nullptr);
    return true;
}

bool CXmlBaseDataObject::ReadFloat(const char* name, float& value)
{
    bool exists = false;
    const char* text = FindText(name, exists);
    if (text == nullptr)
        return false;
    value = ReadFloatText(text);
    return true;
}

bool CXmlBaseDataObject::ReadInt64(const char* name, int64_t& value)
{
    bool exists = false;
    const char* text = FindText(name, exists);
    if (text == nullptr)
        return false;
    value = ReadIntegerText(text);
    return true;
}

bool CXmlBaseDataObject::ReadInt32(const char* name, int32_t& value)
{
    bool exists = false;
    const char* text = FindText(name, exists);
    if (text == nullptr)
        return false;
    value = ReadInt32Text(text);
    return true;
}

// The text goes through the integer reading: "-1" gives true, while "0.5" stops at the point and
// gives false, as does the word "true".
bool CXmlBaseDataObject::ReadBool(const char* name, bool& value)
{
    bool exists = false;
    const char* text = FindText(name, exists);
    if (text == nullptr)
        return false;
    // As a number: 0 is false, any other number true, and a text without number false.
    value = ReadIntegerText(text) != 0;
    return true;
}

// Callers have already checked that element is not null and removed the old entry. The new node
// must come from the element's own document, since tinyxml2 links only nodes of the same document.
tinyxml2::XMLElement* CXmlBaseDataObject::AppendChild(const char* name, const char* typeElementName)
{
    tinyxml2::XMLDocument* document = element->GetDocument();
    tinyxml2::XMLElement* child = nullptr;
    if (mode == XmlStorageMode::TypedElements)
    {
        child = document->NewElement(typeElementName);
        child->SetAttribute(kNameAttribute, name);
    }
    else
    {
        Core::CCharString storage;
        child = document->NewElement(EncodeXmlEntryName(name, storage));
    }
    element->InsertEndChild(child);
    return child;
}

bool CXmlBaseDataObject::WriteText(const char* name, const char* text, const char* typeElementName)
{
    if (element == nullptr || name == nullptr)
        return false;
    // The old entry is deleted before text is used, so text must not point into that entry.
    RemoveEntry(name);
    if (mode == XmlStorageMode::Attributes)
    {
        Core::CCharString storage;
        element->SetAttribute(EncodeXmlEntryName(name, storage), text);
        return true;
    }
    tinyxml2::XMLElement* child = AppendChild(name, typeElementName);
    // An empty text leaves the element without a text node; ReadString turns that back into "".
    if (text[0] == 0)
        return true;
    tinyxml2::XMLText* textNode = element->GetDocument()->NewText(text);
    // The XML reader drops element texts made of white space only; as character data they stay.
    textNode->SetCData(IsWhiteSpaceOnly(text));
    child->InsertEndChild(textNode);
    return true;
}

// Formatting comes before WriteText, so a value that can't be formatted leaves the old entry in
// place.
template<class T>
bool CXmlBaseDataObject::WriteNumber(const char* name, const T& value, const char* typeElementName)
{
    Core::CCharString text;
    if (!Core::FormatNumber(value, text))
        return false;
    return WriteText(name, text.c_str(), typeElementName);
}

bool CXmlBaseDataObject::WriteObject(const char* name, const ISerialize& object)
{
    if (element == nullptr || name == nullptr || depth >= kMaxNestingDepth)
        return false;
    // Removal comes after the checks, so a refused write keeps the old entry. The new child is
    // attached before the object fills it, which is why a failed Serialize leaves a partly written
    // element behind.
    RemoveEntry(name);
    CXmlBaseDataObject nested(AppendChild(name, kObjectElement), *this);
    return object.Serialize(nested);
}

bool CXmlBaseDataObject::WriteBytes(const char* name, const void* data, uint64_t size)
{
    if (data == nullptr && size != 0)
        return false;
    // Encoding into a separate buffer first means a failure here leaves the existing entry
    // unchanged.
    const std::unique_ptr<char[]> text(EncodeStandardBase64(data, size));
    if (text == nullptr)
        return false;
    return WriteText(name, text.get(), kBytesElement);
}

bool CXmlBaseDataObject::WriteString(const char* name, const char* text)
{
    // Null and "" are stored alike, so a null text reads back as an empty one.
    return WriteText(name, text == nullptr ? "" : text, kStringElement);
}

bool CXmlBaseDataObject::WriteDouble(const char* name, const double& value)
{
    return WriteNumber(name, value, kDoubleElement);
}

bool CXmlBaseDataObject::WriteFloat(const char* name, const float& value)
{
    return WriteNumber(name, value, kFloatElement);
}

bool CXmlBaseDataObject::WriteInt64(const char* name, const int64_t& value)
{
    return WriteNumber(name, value, kInt64Element);
}

bool CXmlBaseDataObject::WriteInt32(const char* name, const int32_t& value)
{
    return WriteNumber(name, value, kInt32Element);
}

bool CXmlBaseDataObject::WriteBool(const char* name, const bool& value)
{
    return WriteNumber(name, value, kBoolElement);
}

} // namespace Mirren::Serialization

// The named-entry stream over one element of an XML document: entries are attributes or child
// elements of that element, and a nested object is a child element with a stream of its own.
#pragma once

#include "Mirren/Serialization/DataStream.h"

#include <cstdint>

namespace tinyxml2
{
class XMLElement;
}

namespace Mirren::Core
{
class CCharString;
}

namespace Mirren::Serialization
{

// Where entries go. Chosen when a stream is made and inherited by every nested stream.
enum class XmlStorageMode : int
{
    // Scalars, texts and byte blocks are attributes named after the entry; a nested object is a
    // child element named after the entry. Every document the system writes uses this mode.
    Attributes = 0,
    // Every entry is a child element named after the entry, holding the entry's text.
    Elements = 1,
    // Every entry is a child element named after its type ("STRING", "INTEGER", "INTEGER64",
    // "FLOAT", "DOUBLE", "BOOL", "DATA", "OBJECT") whose attribute "name" holds the entry name.
    TypedElements = 2,
};

// Reads and writes the entries of one element. Entry texts: numbers in the "C" locale with the
// precisions of FormatNumber (a float with 11, a double with 20 significant digits), booleans as
// 1 or 0, byte blocks in standard Base64. Attribute and element names are the entry names, except
// that names which are not XML names are stored escaped (EncodeXmlEntryName); the "name"
// attribute of Typed-element mode holds the name as it is.
// Reads are lenient, as for a text typed by hand: a typed read takes the entry's text whatever
// type wrote it, so "3.7" reads as the Int32 3 and as the double 3.7, and a text that is not a
// number reads as 0 and still succeeds. A missing entry, or one without text, fails.
// Writes append: an entry written again moves behind all others.
// The element belongs to its document; the stream borrows it and must not outlive it. Not locked:
// one thread at a time.
class CXmlBaseDataObject : public virtual IReadWriteDataStream
{
public:
    // The deepest nesting of objects a stream reads or writes, its own element counting as 1.
    // The XML reader refuses documents whose elements nest 99 deep, so whatever is written from
    // a root element reads back; reading never recurses deeper, whatever the document holds.
    static constexpr int kMaxNestingDepth = 96;

    // element may be null (every read and write then fails); it and attributes are borrowed.
    CXmlBaseDataObject(tinyxml2::XMLElement* element, XmlStorageMode mode,
                       const Containers::IConstNamedAttributes* attributes,
                       bool isIncremental) noexcept;

    // IReadDataStream. ReadString of an entry without text (a nested object, an element without
    // text) gives a new empty text. ReadBytes of an entry without text gives an empty block (null,
    // size 0); a text that is not standard Base64 (its length not a multiple of 4 included) fails.
    [[nodiscard]] bool IsIncremental() const override { return isIncremental; }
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

    // IWriteDataStream: each write replaces the entry of that name. A null name fails. A null
    // text is written as the empty text; null data with a non-zero size fails and changes nothing.
    // WriteObject keeps the nested element even when the object's Serialize fails, and returns
    // that failure; beyond kMaxNestingDepth it fails and changes nothing.
    [[nodiscard]] bool WriteObject(const char* name, const ISerialize& object) override;
    [[nodiscard]] bool WriteBytes(const char* name, const void* data, uint64_t size) override;
    [[nodiscard]] bool WriteString(const char* name, const char* text) override;
    [[nodiscard]] bool WriteDouble(const char* name, const double& value) override;
    [[nodiscard]] bool WriteFloat(const char* name, const float& value) override;
    [[nodiscard]] bool WriteInt64(const char* name, const int64_t& value) override;
    [[nodiscard]] bool WriteInt32(const char* name, const int32_t& value) override;
    [[nodiscard]] bool WriteBool(const char* name, const bool& value) override;

    // In Attribute mode an attribute or a child element of that name; otherwise the child.
    [[nodiscard]] bool HasEntry(const char* name) const;
    // Deletes the attribute of that name (Attribute mode) and the first child of the entry.
    // False only when the stream has no element.
    bool RemoveEntry(const char* name);
    // Deletes every child node, and in Attribute mode every attribute as well (the other modes
    // keep the element's attributes: in Typed-element mode they hold the element's own name).
    void Clear();

    // Replaces the attribute set given to readers, writers and nested streams (not owned).
    void SetAttributes(const Containers::IConstNamedAttributes* newAttributes) noexcept
    {
        attributes = newAttributes;
    }
    [[nodiscard]] XmlStorageMode GetMode() const noexcept { return mode; }
    // The element the entries live in, null when there is none.
    [[nodiscard]] tinyxml2::XMLElement* GetElement() const noexcept { return element; }

protected:
    void SetElement(tinyxml2::XMLElement* newElement) noexcept { element = newElement; }

private:
    // The stream over child, one level deeper than parent, with parent's mode, attributes and
    // incremental flag.
    CXmlBaseDataObject(tinyxml2::XMLElement* child, const CXmlBaseDataObject& parent) noexcept;

    // The name under which the entry is stored: escaped as an XML name, except in Typed-element
    // mode, where it is an attribute value. storage may receive it.
    [[nodiscard]] const char* GetStoredName(const char* name, Core::CCharString& storage) const;
    [[nodiscard]] bool IsEntryChild(const tinyxml2::XMLElement& child,
                                    const char* storedName) const;
    // The first child element of the entry, null when there is none.
    [[nodiscard]] tinyxml2::XMLElement* FindChild(const char* storedName) const;
    // The entry's text: the attribute's value in Attribute mode, otherwise the child's text.
    // Null when the entry is missing or has no text; exists tells the two apart.
    [[nodiscard]] const char* FindText(const char* name, bool& exists) const;
    // The entry's Base64 text decoded; an entry without text is an empty block.
    [[nodiscard]] bool DecodeEntry(const char* name, void*& data, uint64_t& size) const;
    // Replaces the entry with one holding text; typeElementName names the element in
    // Typed-element mode.
    [[nodiscard]] bool WriteText(const char* name, const char* text, const char* typeElementName);
    // Appends the child element of a new entry.
    tinyxml2::XMLElement* AppendChild(const char* name, const char* typeElementName);
    template<class T>
    [[nodiscard]] bool WriteNumber(const char* name, const T& value, const char* typeElementName);

    tinyxml2::XMLElement* element;
    XmlStorageMode mode;
    const Containers::IConstNamedAttributes* attributes;
    bool isIncremental;
    // 1 for a stream made by its owner, one more for each level of nested objects.
    int depth = 1;
};

} // namespace Mirren::Serialization

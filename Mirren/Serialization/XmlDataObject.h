// An XML document as a stream of named entries: the form of plug-in state chunks, preset files,
// the settings file, the object clipboard, drag and drop and exported objects.
#pragma once

#include "Mirren/Serialization/XmlBaseDataObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tinyxml2
{
class XMLDocument;
}

namespace Mirren::Serialization
{

// Owns the document of a CXmlDataObject: a base class of its own so that the document exists
// before the stream over its root element is made.
class CXmlDocHolder
{
public:
    CXmlDocHolder(const CXmlDocHolder&) = delete;
    CXmlDocHolder& operator=(const CXmlDocHolder&) = delete;

protected:
    // An empty document that replaces entities and keeps white space as it is.
    CXmlDocHolder();
    ~CXmlDocHolder();

    [[nodiscard]] tinyxml2::XMLDocument& GetDocument() noexcept { return *document; }
    [[nodiscard]] const tinyxml2::XMLDocument& GetDocument() const noexcept { return *document; }

private:
    std::unique_ptr<tinyxml2::XMLDocument> document;
};

// A document that owns its tree and is the stream over its root element (the first element of
// the document). Documents read from files and the clipboard are outside input: a document that
// does not parse, is larger than kMaxDocumentBytes or nests too deep fails to load and leaves the
// object without element, so that every read and write fails until a later load succeeds.
// Not locked: one thread at a time.
class CXmlDataObject : public CXmlDocHolder, public CXmlBaseDataObject
{
public:
    // The largest document read from a file or a text. The system's documents stay far below;
    // a larger one is not one of ours, and reading it would hold it in memory twice over.
    static constexpr uint64_t kMaxDocumentBytes = uint64_t{256} << 20;
    // Parse's length for a text that runs to its terminator.
    static constexpr size_t kTextToTerminator = static_cast<size_t>(-1);

    // A new document: the XML declaration (version 1.0, UTF-8) and one empty root element
    // named rootName, escaped as entry names are when it is not an XML name (null reads as "").
    // No attributes; not incremental.
    explicit CXmlDataObject(const char* rootName, XmlStorageMode mode = XmlStorageMode::Attributes);
    // A deep copy of the other document, with its mode, attributes and incremental flag.
    CXmlDataObject(const CXmlDataObject& other);
    CXmlDataObject& operator=(const CXmlDataObject&) = delete;
    ~CXmlDataObject() override;

    // Replaces the document with the one in the file. True when it parsed and has a root
    // element; otherwise the document is left empty, without element.
    [[nodiscard]] bool LoadFile(const char* path);
    // The same from length bytes of text (up to its terminator for kTextToTerminator).
    [[nodiscard]] bool Parse(const char* text, size_t length = kTextToTerminator);
    // Writes the document indented, one element per line. False when the file could not be
    // written completely.
    [[nodiscard]] bool SaveFile(const char* path) const;
    // The document printed compactly (no indentation, no line breaks) as a new char[] text with
    // its terminator that the caller releases with delete[]; "" for a document left empty by a
    // failed load. Always true.
    bool ToText(char*& text) const;

private:
    // Takes the root element of a successfully parsed document; an empty document is cleared.
    [[nodiscard]] bool TakeRootElement();
};

} // namespace Mirren::Serialization

// Objects on the clipboard: the format names that tell the kinds of objects apart, the document
// that carries an object, and the searches that find a matching format among all formats.
#include "Mirren/Serialization/ObjectClipboard.h"

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/ClipboardInterface.h"
#include "Mirren/Serialization/Serialize.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>

namespace Mirren::Serialization
{
namespace
{

// The format names are shared with every program that exchanges these objects: prefix, content
// name, separator, type.
constexpr char kFormatNamePrefix[] = "_HalvernAudio_-[";
constexpr size_t kFormatNamePrefixLength = sizeof(kFormatNamePrefix) - 1;
constexpr char kFormatNameSeparator[] = "]-";
constexpr size_t kFormatNameSeparatorLength = sizeof(kFormatNameSeparator) - 1;

// The payload document.
constexpr const char* kRootName = "ClipboardData";
constexpr const char* kDataTypeEntry = "DataType";
constexpr const char* kClipboardDataEntry = "Data";

// What a visitor of formats tells the walk.
enum class SearchStep
{
    Continue,
    Stop,
};

// The type part of formatName when it is a format name of this scheme whose content name is name
// (any, for null): the tail after the first separator that follows the prefix. Null otherwise.
[[nodiscard]] const char* FindTypePart(const char* formatName, const char* name)
{
    if (formatName == nullptr ||
        std::strncmp(formatName, kFormatNamePrefix, kFormatNamePrefixLength) != 0)
        return nullptr;
    const char* const content = formatName + kFormatNamePrefixLength;
    const char* const separator = std::strstr(content, kFormatNameSeparator);
    if (separator == nullptr)
        return nullptr;
    if (name != nullptr)
    {
        const auto contentLength = static_cast<size_t>(separator - content);
        if (std::strlen(name) != contentLength || std::memcmp(content, name, contentLength) != 0)
            return nullptr;
    }
    return separator + kFormatNameSeparatorLength;
}

// Whether the format's type part answers a request for type: any type part for a null type;
// otherwise the type itself, or a class registered for it.
[[nodiscard]] bool IsTypeAccepted(const char* typePart, const char* type)
{
    if (type == nullptr)
        return true;
    return Core::StringEquals(typePart, type) || Runtime::IsObjectRegistered(typePart, type);
}

// Hands visit(formatName, typePart) every format of this scheme and of that name (any, for null)
// in the clipboard's order, until it says Stop. The walk keeps the clipboard open, so that the
// visitor may read the format's data and nobody changes the clipboard in between.
template<class Visitor>
void VisitFormats(System::IClipboard& clipboard, const char* name, Visitor&& visit)
{
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> formats(
        clipboard.GetFormats());
    if (formats == nullptr)
        return;
    for (formats->First(); !formats->IsDone(); formats->Next())
    {
        const char* const formatName = formats->GetCurrent();
        const char* const typePart = FindTypePart(formatName, name);
        if (typePart != nullptr && visit(formatName, typePart) == SearchStep::Stop)
            return;
    }
}

// Parses the data of the format into document. False when the clipboard has no data for it or
// the data is not a document. The data comes from outside: its text ends at its first NUL or at
// its size, whichever comes first, and nothing beyond the size is read.
[[nodiscard]] bool LoadDocument(System::IClipboard& clipboard, const char* formatName,
                                CXmlDataObject& document)
{
    const std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(formatName));
    if (buffer == nullptr || buffer->GetData() == nullptr)
        return false;
    const auto* const text = static_cast<const char*>(buffer->GetData());
    const size_t size = buffer->GetSize();
    const auto* const terminator = static_cast<const char*>(std::memchr(text, 0, size));
    const size_t length = terminator == nullptr ? size : static_cast<size_t>(terminator - text);
    return document.Parse(text, length);
}

// The "DataType" of document, empty when it has none.
[[nodiscard]] Core::CCharString ReadDataType(CXmlDataObject& document)
{
    char* dataType = nullptr;
    if (!document.ReadString(kDataTypeEntry, dataType))
        return Core::CCharString();
    return Core::CCharString(dataType, true);
}

} // namespace

void MakeFormatName(const char* type, const char* name, Core::CCharString& formatName)
{
    formatName.Assign(kFormatNamePrefix);
    formatName.Append(name);
    formatName.Append(kFormatNameSeparator);
    formatName.Append(type);
}

bool CObjectClipboard::Clear()
{
    return clipboard != nullptr && clipboard->Clear();
}

bool CObjectClipboard::CopyObject(const ISerialize& object, const char* type, const char* name)
{
    return Copy(object, nullptr, type, name);
}

bool CObjectClipboard::CopyTypedObject(const ITypeSerializable& object, const char* type,
                                       const char* name)
{
    return Copy(object, object.GetTypeId(), type, name);
}

bool CObjectClipboard::Copy(const ISerialize& object, const char* dataType, const char* type,
                            const char* name)
{
    if (clipboard == nullptr)
        return false;
    CXmlDataObject document(kRootName, XmlStorageMode::Attributes);
    document.SetAttributes(attributes);
    if (dataType != nullptr && !document.WriteString(kDataTypeEntry, dataType))
        return false;
    if (!document.WriteObject(kClipboardDataEntry, object))
        return false;
    char* text = nullptr;
    document.ToText(text);
    const std::unique_ptr<char[]> owner(text);
    // The payload carries its NUL, so that readers find the end of the text in the data.
    const size_t size = std::strlen(text) + 1;
    if (size > static_cast<size_t>(INT_MAX))
        return false;
    Core::CCharString formatName;
    MakeFormatName(type != nullptr ? type : dataType, name, formatName);
    return clipboard->SetData(text, static_cast<int>(size), formatName.c_str());
}

bool CObjectClipboard::HasObject(const char* type, const char* name)
{
    if (clipboard == nullptr)
        return false;
    bool isFound = false;
    VisitFormats(*clipboard, name,
                 [&](const char*, const char* typePart)
                 {
                     isFound = IsTypeAccepted(typePart, type);
                     return isFound ? SearchStep::Stop : SearchStep::Continue;
                 });
    return isFound;
}

bool CObjectClipboard::CanPasteNewObject(const char* interfaceId, const char* name)
{
    if (clipboard == nullptr || interfaceId == nullptr)
        return false;
    bool canPaste = false;
    VisitFormats(*clipboard, name,
                 [&](const char* formatName, const char* typePart)
                 {
                     if (Runtime::IsObjectRegistered(typePart, interfaceId))
                     {
                         canPaste = true;
                         return SearchStep::Stop;
                     }
                     if (!Core::StringEquals(typePart, interfaceId))
                         return SearchStep::Continue;
                     // Typed by the interface: only the class the document names can tell.
                     CXmlDataObject document(kRootName);
                     document.SetAttributes(attributes);
                     canPaste = LoadDocument(*clipboard, formatName, document) &&
                                Runtime::IsObjectRegistered(ReadDataType(document).c_str(),
                                                            interfaceId);
                     return SearchStep::Stop;
                 });
    return canPaste;
}

bool CObjectClipboard::PasteObject(IDeSerialize& object, const char* type, const char* name)
{
    if (clipboard == nullptr)
        return false;
    bool isRead = false;
    VisitFormats(*clipboard, name,
                 [&](const char* formatName, const char* typePart)
                 {
                     if (!IsTypeAccepted(typePart, type))
                         return SearchStep::Continue;
                     CXmlDataObject document(kRootName);
                     document.SetAttributes(attributes);
                     isRead = LoadDocument(*clipboard, formatName, document) &&
                              document.ReadObject(kClipboardDataEntry, object);
                     return SearchStep::Stop;
                 });
    return isRead;
}

void* CObjectClipboard::PasteNewObject(const char* interfaceId, const char* name)
{
    if (clipboard == nullptr || interfaceId == nullptr)
        return nullptr;
    void* object = nullptr;
    VisitFormats(*clipboard, name,
                 [&](const char* formatName, const char* typePart)
                 {
                     if (!IsTypeAccepted(typePart, interfaceId))
                         return SearchStep::Continue;
                     CXmlDataObject document(kRootName);
                     document.SetAttributes(attributes);
                     if (!LoadDocument(*clipboard, formatName, document))
                         return SearchStep::Stop;
                     const Core::CCharString dataType = ReadDataType(document);
                     if (!dataType.IsEmpty())
                         object = Runtime::CreateObject(dataType.c_str(), interfaceId);
                     return SearchStep::Stop;
                 });
    return object;
}

} // namespace Mirren::Serialization

// XML documents: creating, copying, parsing from files and texts with their sizes checked,
// printing compactly to text and indented to files.
#include "Mirren/Serialization/XmlDataObject.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Serialization/XmlEntryNames.h"

#include <tinyxml2.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace Mirren::Serialization
{
namespace
{

struct CFileCloser
{
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

using CFileOwner = std::unique_ptr<std::FILE, CFileCloser>;

// A regular file small enough to read: a folder, a device or a pipe is refused before it is
// read, and so is a file whose size would make the reader allocate more than a document may hold.
[[nodiscard]] bool IsReadableDocumentFile(std::FILE* file) noexcept
{
    struct stat status = {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return static_cast<uint64_t>(status.st_size) <= CXmlDataObject::kMaxDocumentBytes;
}

} // namespace

CXmlDocHolder::CXmlDocHolder()
    : document(std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE))
{
}

CXmlDocHolder::~CXmlDocHolder() = default;

CXmlDataObject::CXmlDataObject(const char* rootName, XmlStorageMode mode)
    : CXmlBaseDataObject(nullptr, mode, nullptr, false)
{
    tinyxml2::XMLDocument& document = GetDocument();
    document.InsertEndChild(document.NewDeclaration());
    Core::CCharString storage;
    tinyxml2::XMLElement* root =
        document.NewElement(EncodeXmlEntryName(rootName == nullptr ? "" : rootName, storage));
    document.InsertEndChild(root);
    SetElement(root);
}

CXmlDataObject::CXmlDataObject(const CXmlDataObject& other)
    : CXmlDocHolder(),
      CXmlBaseDataObject(nullptr, other.GetMode(), other.GetAttributes(), other.IsIncremental())
{
    other.GetDocument().DeepCopy(&GetDocument());
    SetElement(GetDocument().RootElement());
}

CXmlDataObject::~CXmlDataObject() = default;

bool CXmlDataObject::TakeRootElement()
{
    tinyxml2::XMLElement* root = GetDocument().RootElement();
    if (root == nullptr)
        GetDocument().Clear();
    SetElement(root);
    return root != nullptr;
}

bool CXmlDataObject::LoadFile(const char* path)
{
    tinyxml2::XMLDocument& document = GetDocument();
    document.Clear();
    SetElement(nullptr);
    if (path == nullptr)
        return false;
    const CFileOwner file(std::fopen(path, "rb"));
    if (file == nullptr || !IsReadableDocumentFile(file.get()))
        return false;
    if (document.LoadFile(file.get()) != tinyxml2::XML_SUCCESS)
    {
        document.Clear();
        return false;
    }
    return TakeRootElement();
}

bool CXmlDataObject::Parse(const char* text, size_t length)
{
    tinyxml2::XMLDocument& document = GetDocument();
    document.Clear();
    SetElement(nullptr);
    if (text == nullptr)
        return false;
    if (length == kTextToTerminator)
        length = std::strlen(text);
    if (length > kMaxDocumentBytes)
        return false;
    if (document.Parse(text, length) != tinyxml2::XML_SUCCESS)
    {
        document.Clear();
        return false;
    }
    return TakeRootElement();
}

bool CXmlDataObject::SaveFile(const char* path) const
{
    if (path == nullptr)
        return false;
    CFileOwner file(std::fopen(path, "w"));
    if (file == nullptr)
        return false;
    tinyxml2::XMLPrinter printer(file.get(), false);
    GetDocument().Print(&printer);
    // The printer does not check its writes; a full disk shows in the stream's error flag or
    // when the last buffer is flushed on closing.
    const bool isWritten = std::ferror(file.get()) == 0;
    return std::fclose(file.release()) == 0 && isWritten;
}

bool CXmlDataObject::ToText(char*& text) const
{
    tinyxml2::XMLPrinter printer(nullptr, true);
    GetDocument().Print(&printer);
    // The printed size counts the terminator.
    const auto size = static_cast<size_t>(printer.CStrSize());
    auto copy = std::make_unique<char[]>(size);
    std::memcpy(copy.get(), printer.CStr(), size);
    text = copy.release();
    return true;
}

} // namespace Mirren::Serialization

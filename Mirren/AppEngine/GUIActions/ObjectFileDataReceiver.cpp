// Dropped files into model objects.
#include "Mirren/AppEngine/GUIActions/ObjectFileDataReceiver.h"

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/TypeNamesIterator.h"
#include "Mirren/Serialization/ClipboardInterface.h"
#include "Mirren/System/ClipboardFormats.h"
#include "Mirren/System/ClipboardSystemForms.h"

#include <string_view>

namespace Mirren::AppEngine
{
namespace
{

// The text after the last "/".
[[nodiscard]] std::string_view FileNameOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The name's extension with its dot; empty without one.
[[nodiscard]] std::string_view ExtensionOf(std::string_view name)
{
    // The last dot counts: "a.b.c" gives ".c", and ".cfg" is all extension, leaving an empty stem.
    // Pass a bare file name, since a dot in a folder's name would otherwise match.
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

[[nodiscard]] bool ReadDroppedPath(System::IClipboard& data, std::string& path)
{
    Core::CCharString text;
    if (!Win32::HasFileDropData(data) || !Win32::GetDroppedFilePath(data, text) || text.IsEmpty())
        return false;
    path = text.c_str();
    return true;
}

} // namespace

CObjectFileDataReceiver::CObjectFileDataReceiver() : dataTypeName(Win32::GetFileDropFormatName()) {}

Containers::IConstValueIterator<const char*>* CObjectFileDataReceiver::GetSupportedTypes()
{
    return new GUI::CTypeNamesIterator({dataTypeName.c_str()});
}

bool CObjectFileDataReceiver::IsAccepted(const std::string& path) const
{
    const std::string_view list(fileTypes.c_str());
    if (list.empty() || list == "*.*")
        return true;
    // A name without a dot makes this just "*", which matches a list word "*" but not "*.abc".
    const std::string wanted = "*" + std::string(ExtensionOf(FileNameOf(path)));
    std::size_t start = 0;
    // For "*.a,*.b" (size 7) the words start at 0 and 4, then start becomes 8 and ends the loop.
    // Empty words are harmless, as the wanted text holds at least "*".
    while (start <= list.size())
    {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        if (list.substr(start, end - start) == wanted)
            return true;
        start = end + 1;
    }
    return false;
}

bool CObjectFileDataReceiver::CanReceive(System::IClipboard& data)
{
    std::string path;
    return ReadDroppedPath(data, path) && IsAccepted(path);
}

bool CObjectFileDataReceiver::Receive(System::IClipboard& data)
{
    std::string path;
    // Checked again here, so the result does not depend on an earlier CanReceive call.
    if (!ReadDroppedPath(data, path) || !IsAccepted(path))
        return false;
    std::string stored = path;
    bool isLoaded = false;
    for (const std::string& root : rootFolders)
    {
        // The size test keeps the index below in range and leaves at least one character after the
        // slash. With root "/a/b", "/a/b/c.x" is stored as "c.x", while "/a/bc/x" fails because
        // 'c' stands where the "/" must be.
        if (path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
            path[root.size()] == '/')
        {
            stored = path.substr(root.size() + 1);
            isLoaded = loader.LoadFromFile(stored.c_str());
            break;
        }
    }
    // The full path is tried when no root matched or the relative load failed; the strings are
    // written after this point, so a failure leaves them alone.
    if (!isLoaded && !loader.LoadFromFile(path.c_str()))
        return false;
    if (pathString != nullptr)
        pathString->SetValue(stored.c_str());
    if (nameString != nullptr)
    {
        const std::string_view name = FileNameOf(path);
        const std::string_view extension = ExtensionOf(name);
        // The copy supplies the terminating null that a view into the path lacks. "Kit.v2.abc"
        // becomes "Kit.v2".
        nameString->SetValue(
            std::string(name.substr(0, name.size() - extension.size())).c_str());
    }
    return true;
}

} // namespace Mirren::AppEngine

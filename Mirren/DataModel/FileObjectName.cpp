// The choice of a metadata object by file extension.
#include "Mirren/DataModel/FileObjectName.h"

#include "Mirren/Runtime/NamedObjectsFactory.h"

#include <string>
#include <string_view>

namespace Mirren::DataModel
{
namespace
{

// Both separators count: paths typed on other systems reach us with backslashes.
constexpr std::string_view kFolderSeparators = "/\\";

// "C" locale lower case: names of metadata entries are ASCII.
[[nodiscard]] char ToLowerAscii(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text after the last "." of the file name; empty when there is none.
[[nodiscard]] std::string_view GetExtension(std::string_view path) noexcept
{
    const size_t separator = path.find_last_of(kFolderSeparators);
    const std::string_view fileName =
        separator == std::string_view::npos ? path : path.substr(separator + 1);
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return fileName.substr(dot + 1);
}

} // namespace

void* CreateFileObject(const Runtime::INamedObjectsFactory& metadata, const char* path,
                       const char* suffix, const char* fallbackName, const char* interfaceId)
{
    if (path == nullptr || suffix == nullptr)
        return nullptr;
    const std::string_view extension = GetExtension(path);
    if (extension.empty())
        return nullptr;
    std::string name(extension);
    name += suffix;
    for (char& c : name)
        c = ToLowerAscii(c);
    if (void* const object = metadata.CreateObject(name.c_str(), interfaceId, nullptr))
        return object;
    return metadata.CreateObject(fallbackName, interfaceId, nullptr);
}

} // namespace Mirren::DataModel

// The stored form of module paths.
#include "Mirren/Audio/PluginHost/StoredPluginPath.h"

#include "Mirren/System/Path.h"

#include <memory>

namespace Mirren::Audio::PluginHost
{

// Splits the path and joins it again without the extension. Separators are converted last, so the
// one added by the join is covered too.
Core::CCharString FormatStoredPluginPath(const Core::CCharString& path)
{
    const std::unique_ptr<char[]> folder(System::GetParentFolder(path));
    const std::unique_ptr<char[]> title(System::GetFileNameWithoutExtension(path));
    Core::CCharString stored(folder.get());
    System::AppendPathComponent(stored, title.get());
    System::ToForwardSlashes(stored);
    return stored;
}

Core::CCharString GetPluginFileTitle(const char* path)
{
    // The returned array belongs to the caller; the unique_ptr frees it after the string is built.
    const std::unique_ptr<char[]> title(
        System::GetFileNameWithoutExtension(Core::CCharString(path)));
    return Core::CCharString(title.get());
}

} // namespace Mirren::Audio::PluginHost

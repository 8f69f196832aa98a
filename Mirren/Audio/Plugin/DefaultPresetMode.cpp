// The default preset mode: a path counts as inside the presets folder only on a whole folder
// name, so that a sibling folder sharing the prefix is not taken for it.
#include "Mirren/Audio/Plugin/DefaultPresetMode.h"

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"

#include <cstring>
#include <string_view>

namespace Mirren::Audio::Plugin
{

namespace
{

[[nodiscard]] bool IsSeparator(char c) noexcept
{
    return c == '/' || c == '\\';
}

// The part of path after folder and its separator; false when path does not lie inside folder.
[[nodiscard]] bool MakeRelative(std::string_view path, std::string_view folder,
                                std::string_view& relative)
{
    while (!folder.empty() && IsSeparator(folder.back()))
        folder.remove_suffix(1);
    if (folder.empty() || path.size() <= folder.size() || path.substr(0, folder.size()) != folder)
        return false;
    if (!IsSeparator(path[folder.size()]))
        return false;
    relative = path.substr(folder.size() + 1);
    return !relative.empty();
}

} // namespace

int32_t ResolveDefaultPresetMode(int32_t mode, std::span<const CFactoryPresetEntry> presets,
                                 const char* presetsFolder)
{
    if (mode != kFactoryPresetsDecideAtConstruction)
        return mode;
    for (auto entry = presets.rbegin(); entry != presets.rend(); ++entry)
    {
        if (entry->name == nullptr || std::strcmp(entry->name, "Default") != 0)
            continue;
        std::string_view relative;
        const bool isInside = entry->filePath != nullptr && presetsFolder != nullptr &&
                              MakeRelative(entry->filePath, presetsFolder, relative);
        return isInside && relative.starts_with("Factory") ? kFactoryPresetsInFactoryFolder
                                                           : kFactoryPresetsInPresetsFolder;
    }
    return kFactoryPresetsInPresetsFolder;
}

} // namespace Mirren::Audio::Plugin

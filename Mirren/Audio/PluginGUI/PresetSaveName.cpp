// The checks of a preset's Save As on the path the save dialog gives, before anything is written.
#include "Mirren/Audio/PluginGUI/PresetSaveName.h"

#include "Mirren/System/FileSystem.h"
#include "Mirren/System/Path.h"

namespace Mirren::Audio::Plugin
{

namespace
{

constexpr char kPresetNameSeparators[] = "/\\";

bool IsPresetNameDotStep(const std::string& component)
{
    return component == "." || component == "..";
}

} // namespace

std::string GetPresetSaveRefusal(const std::string& path)
{
    // The deepest existing folder the path names plainly, and where the name after it starts.
    std::size_t nameStart = 0;
    std::string folder;
    if (!path.empty() && System::IsPathSeparator(path.front()))
    {
        folder = "/";
        nameStart = 1;
    }
    for (;;)
    {
        const std::size_t end = path.find_first_of(kPresetNameSeparators, nameStart);
        if (end == std::string::npos)
            break;
        const std::string component = path.substr(nameStart, end - nameStart);
        if (component.empty())
        {
            nameStart = end + 1;
            continue;
        }
        const std::string candidate = folder + component + "/";
        if (IsPresetNameDotStep(component) || !System::DirectoryExists(candidate.c_str()))
            break;
        folder = candidate;
        nameStart = end + 1;
    }
    const std::string name = path.substr(nameStart);
    if (name.find_first_of(kPresetNameSeparators) != std::string::npos)
        return "A preset name cannot contain \"/\" or \"\\\": \"" + name + "\".";
    const long maxBytes = System::GetMaxFileNameBytes(folder.empty() ? "." : folder.c_str());
    if (static_cast<long>(name.size()) > maxBytes)
        return "The name is too long: " + std::to_string(name.size()) +
               " bytes, where the folder takes at most " + std::to_string(maxBytes) + ".";
    return {};
}

} // namespace Mirren::Audio::Plugin

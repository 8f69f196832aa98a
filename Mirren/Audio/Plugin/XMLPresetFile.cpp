// A preset file of the program list, loaded through the presets that own it.
#include "Mirren/Audio/Plugin/XMLPresetFile.h"

#include "Mirren/Audio/Plugin/AudioPluginPresets.h"
#include "Mirren/System/Path.h"

namespace Mirren::Audio::Plugin
{

bool CXMLPresetFile::Load(const char* context)
{
    if (owner == nullptr)
        return false;
    return owner->LoadPresetFile(filePath.c_str(), context, programIndex);
}

void CXMLPresetFile::SetFile(int32_t index, const char* path)
{
    programIndex = index;
    filePath = path;
    name = Core::CCharString(System::GetFileNameWithoutExtension(filePath), true);
}

} // namespace Mirren::Audio::Plugin

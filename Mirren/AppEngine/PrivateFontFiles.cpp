// Private font files over the window system's per-process fonts, and a skin's font elements.
#include "Mirren/AppEngine/PrivateFontFiles.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/MessageLog.h"

#include "Platform/Font.h"
#include "Platform/GdiFlags.h"

#include <cstring>
#include <string>

namespace Mirren::AppEngine
{

bool AddPrivateFontFile(const char* path)
{
    return Platform::AddFontResourceEx(path, Platform::FontResource::Private, nullptr) != 0;
}

int RemovePrivateFontFile(const char* path)
{
    return Platform::RemoveFontResourceEx(path, Platform::FontResource::Private, nullptr) ? 1 : 0;
}

bool LoadSkinFontFile(const Containers::IConstNamedAttributes& attributes, Core::IMessageLog& log,
    LoadedFontFiles& loaded)
{
    const char* const path = attributes.GetValue("file");
    if (path == nullptr)
    {
        log.Log(Core::kMessageTypeError, "Cannot load font. \"file\" attribute missing.", 0);
        return false;
    }
    // Adds are counted per file: each skin takes back only the adds it made, so a file that
    // another skin also loaded stays for it.
    if (AddPrivateFontFile(path))
    {
        loaded.emplace_back(path);
        return true;
    }
    const char* const ignoreMissing = attributes.GetValue("ignore_missing");
    if (ignoreMissing != nullptr && std::strcmp(ignoreMissing, "true") == 0)
        return true;
    log.Log(Core::kMessageTypeError, (std::string("Could not load font ") + path).c_str(), 0);
    return false;
}

void RemoveSkinFontFiles(LoadedFontFiles& loaded)
{
    for (const Core::CCharString& path : loaded)
        (void)RemovePrivateFontFile(path.c_str());
    loaded.clear();
}

} // namespace Mirren::AppEngine

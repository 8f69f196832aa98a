// The skin files a plug-in editor offers in its menus: the tree that a scan of a skins folder
// builds, and the portable form in which a chosen skin path travels with states and presets.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/CoreUtilities/Folder.h"

#include <cstdint>

// One skin of a menu: the text shown and the path handed to the skin loader.
struct SkinFile
{
    Mirren::Core::CCharString name;
    Mirren::Core::CCharString path;
};

namespace Mirren::Audio::Plugin
{

class IAudioPluginDataPath;

// A folder of skins: its name, its sub-folders and its skin files, all held by value.
using SkinFolder = CoreUtilities::Folder<SkinFile, SkinFile>;

// The markers that stand for the factory and the user skins folder in a stored skin path.
inline constexpr char kFactorySkinsPathMarker[] = "%FACTORY_SKINS_PATH%/";
inline constexpr char kUserSkinsPathMarker[] = "%USER_SKINS_PATH%/";

// Appends the skins of folder to list, in sorted order, and returns how many were found, those
// of sub-folders included. A skin is a file whose extension is exactly ".xml"; its display name
// is the file name without extension, first character upper-cased. When recursive, each
// sub-folder is scanned flat (only one level is ever read) under its own display name: one
// holding a single skin adds that skin to list's files under the folder's display name, one
// holding more is added as a sub-folder, an empty one is dropped. A null, empty or unreadable
// folder finds nothing.
int32_t ScanSkinFolder(const char* folder, SkinFolder& list, bool isRecursive);

// The stored form of a skin path: normalised, then, with paths, the factory skins folder
// replaced by kFactorySkinsPathMarker or, when it does not occur, the user skins folder by
// kUserSkinsPathMarker; without paths the data folder prefix is stripped instead. Separators
// are "/". paths may be null; dataFolder is used only without paths and may be null.
[[nodiscard]] Core::CCharString MakePortableSkinPath(const char* path,
                                                     const IAudioPluginDataPath* paths,
                                                     const char* dataFolder);

// The inverse of MakePortableSkinPath: the markers give back their folders (with paths only),
// the result is normalised, and a path without marker that is relative is made absolute
// against dataFolder.
[[nodiscard]] Core::CCharString ResolvePortableSkinPath(const char* stored,
                                                        const IAudioPluginDataPath* paths,
                                                        const char* dataFolder);

} // namespace Mirren::Audio::Plugin

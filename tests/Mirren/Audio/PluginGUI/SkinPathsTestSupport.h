// The paths of a plug-in as the skin tests need them: a data folder, its default skin, the
// factory and user skins folders, the presets folders, About page, manual, legal folder and global
// settings file when a test sets them; every other path empty.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"

#include <string>
#include <utility>

namespace Mirren::Audio::Plugin::Testing
{

class CSkinTestPaths final : public IAudioPluginDataPath
{
public:
    CSkinTestPaths(std::string dataFolder, std::string defaultSkinFile, std::string factorySkins,
                   std::string userSkinsFolder)
        : data(std::move(dataFolder)), defaultSkin(std::move(defaultSkinFile)),
          skins(std::move(factorySkins)), userSkins(std::move(userSkinsFolder))
    {
    }
    const char* GetModelFilePath() const override { return ""; }
    const char* GetSharedModelFilePath() const override { return ""; }
    const char* GetGlobalModelFilePath() const override { return ""; }
    const char* GetManualFilePath() const override { return manual.c_str(); }
    const char* GetAboutFilePath() const override { return about.c_str(); }
    const char* GetDefaultSkinFilePath() const override { return defaultSkin.c_str(); }
    const char* GetDataFolderPath() const override { return data.c_str(); }
    const char* GetPresetsFolderPath() const override { return presets.c_str(); }
    const char* GetSkinsFolderPath() const override { return skins.c_str(); }
    const char* GetLegalFolderPath() const override { return legal.c_str(); }
    const char* GetGlobalPreferencesFilePath() const override { return globalPreferences.c_str(); }
    const char* GetPreferencesFolderPath() const override { return ""; }
    const char* GetUserFolderPath() const override { return ""; }
    const char* GetUserPresetsFolderPath() const override { return userPresets.c_str(); }
    const char* GetUserSkinsFolderPath() const override { return userSkins.c_str(); }
    const char* GetUniqueName() const override { return uniqueName.c_str(); }

    std::string data;
    std::string defaultSkin;
    std::string skins;
    std::string userSkins;
    // Empty unless a test sets them.
    std::string presets;
    std::string userPresets;
    std::string about;
    std::string manual;
    std::string legal;
    std::string globalPreferences;
    std::string uniqueName = "Test_Skins";
};

// An installation under root: "data" with "Skins/Default.xml", user skins in "user/Skins/".
inline CSkinTestPaths MakeSkinTestInstallation(const std::string& root)
{
    return CSkinTestPaths(root + "/data", root + "/data/Skins/Default.xml", root + "/data/Skins/",
                          root + "/user/Skins/");
}

} // namespace Mirren::Audio::Plugin::Testing

// The stored paths of a plug-in and the rules by which every layout forms them from its data,
// preferences and user folders; the layouts differ only in where those three folders lie.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Core/CharString.h"

namespace Mirren::Audio::Plugin
{

class IPackageInfo;

// All paths are empty after construction of the base; a derived constructor fills them once.
class CAudioPluginFilePathsBase : public virtual IAudioPluginDataPath
{
public:
    [[nodiscard]] const char* GetModelFilePath() const override { return modelFile.c_str(); }
    [[nodiscard]] const char* GetSharedModelFilePath() const override
    {
        return sharedModelFile.c_str();
    }
    [[nodiscard]] const char* GetGlobalModelFilePath() const override
    {
        return globalModelFile.c_str();
    }
    [[nodiscard]] const char* GetManualFilePath() const override { return manualFile.c_str(); }
    [[nodiscard]] const char* GetAboutFilePath() const override { return aboutFile.c_str(); }
    [[nodiscard]] const char* GetDefaultSkinFilePath() const override
    {
        return defaultSkinFile.c_str();
    }
    [[nodiscard]] const char* GetDataFolderPath() const override { return dataFolder.c_str(); }
    [[nodiscard]] const char* GetPresetsFolderPath() const override
    {
        return presetsFolder.c_str();
    }
    [[nodiscard]] const char* GetSkinsFolderPath() const override { return skinsFolder.c_str(); }
    [[nodiscard]] const char* GetLegalFolderPath() const override { return legalFolder.c_str(); }
    [[nodiscard]] const char* GetGlobalPreferencesFilePath() const override
    {
        return globalPreferencesFile.c_str();
    }
    [[nodiscard]] const char* GetPreferencesFolderPath() const override
    {
        return preferencesFolder.c_str();
    }
    [[nodiscard]] const char* GetUserFolderPath() const override { return userFolder.c_str(); }
    [[nodiscard]] const char* GetUserPresetsFolderPath() const override
    {
        return userPresetsFolder.c_str();
    }
    [[nodiscard]] const char* GetUserSkinsFolderPath() const override
    {
        return userSkinsFolder.c_str();
    }
    [[nodiscard]] const char* GetUniqueName() const override { return uniqueName.c_str(); }

protected:
    // What a layout needs to know of the module whose files it names.
    struct SModuleNames
    {
        // The "<name> data" folder beside the module (or beside its VST3 bundle).
        Core::CCharString dataFolder;
        // The module's (or bundle's) file name without extension; "" when there is no module.
        Core::CCharString fileStem;
    };

    CAudioPluginFilePathsBase() = default;

    // The names of the module at modulePath; null: the module that holds this code.
    [[nodiscard]] static SModuleNames GetModuleNames(const char* modulePath);
    // The package's maker, or kDefaultMakerName when there is no package or it names none.
    [[nodiscard]] static const char* GetMakerName(const IPackageInfo* packageInfo) noexcept;
    // base and piece joined by one separator, normalised, ending with one separator.
    [[nodiscard]] static Core::CCharString FolderPath(const Core::CCharString& base,
                                                      const char* piece);
    // base, maker and leaf as BuildFolderPath joins them (each level created with create) under
    // the documents folder; "" when the documents folder or the leaf is not known.
    [[nodiscard]] static Core::CCharString DocumentsSubfolder(const char* maker, const char* leaf,
                                                              bool create);
    // The same under the user's settings folder.
    [[nodiscard]] static Core::CCharString ApplicationDataSubfolder(const char* maker,
                                                                    const char* leaf, bool create);

    // The data folder and the ten paths formed from it. Nothing is created.
    void SetDataFolder(const Core::CCharString& folder);
    // The preferences folder and the preferences file in it; both "" for an empty base.
    void SetPreferencesFolder(const Core::CCharString& base);
    // The user folder with its "Skins" and "Presets" folders, created with their parents when
    // create is set; all three "" for an empty folder.
    void SetUserFolder(const Core::CCharString& folder, bool create);
    void SetUniqueName(const char* maker, const char* second, const char* third);

private:
    Core::CCharString modelFile;
    Core::CCharString sharedModelFile;
    Core::CCharString globalModelFile;
    Core::CCharString manualFile;
    Core::CCharString aboutFile;
    Core::CCharString defaultSkinFile;
    Core::CCharString skinsFolder;
    Core::CCharString presetsFolder;
    Core::CCharString dataFolder;
    Core::CCharString legalFolder;
    Core::CCharString globalPreferencesFile;
    Core::CCharString preferencesFolder;
    Core::CCharString userFolder;
    Core::CCharString userPresetsFolder;
    Core::CCharString userSkinsFolder;
    Core::CCharString uniqueName;
};

} // namespace Mirren::Audio::Plugin

// Where a plug-in finds its files: the data folder shipped beside the module, the user's
// preferences folder and the user's own folder for presets and skins.
#pragma once

namespace Mirren::Audio::Plugin
{

// Every getter returns a stored text, never null, valid as long as the object lives. An empty
// text means "not available" (no preferences or documents folder here). Folder paths end with a
// separator except the data folder; file paths and the data folder do not.
// Immutable after construction: any thread may read.
class IAudioPluginDataPath
{
public:
    [[nodiscard]] virtual const char* GetModelFilePath() const = 0;
    [[nodiscard]] virtual const char* GetSharedModelFilePath() const = 0;
    [[nodiscard]] virtual const char* GetGlobalModelFilePath() const = 0;
    [[nodiscard]] virtual const char* GetManualFilePath() const = 0;
    [[nodiscard]] virtual const char* GetAboutFilePath() const = 0;
    [[nodiscard]] virtual const char* GetDefaultSkinFilePath() const = 0;
    [[nodiscard]] virtual const char* GetDataFolderPath() const = 0;
    // The factory presets.
    [[nodiscard]] virtual const char* GetPresetsFolderPath() const = 0;
    [[nodiscard]] virtual const char* GetSkinsFolderPath() const = 0;
    [[nodiscard]] virtual const char* GetLegalFolderPath() const = 0;
    [[nodiscard]] virtual const char* GetGlobalPreferencesFilePath() const = 0;
    [[nodiscard]] virtual const char* GetPreferencesFolderPath() const = 0;
    [[nodiscard]] virtual const char* GetUserFolderPath() const = 0;
    [[nodiscard]] virtual const char* GetUserPresetsFolderPath() const = 0;
    [[nodiscard]] virtual const char* GetUserSkinsFolderPath() const = 0;
    // Names the plug-in among the others of its maker: maker, product and component joined by
    // "_".
    [[nodiscard]] virtual const char* GetUniqueName() const = 0;
    virtual ~IAudioPluginDataPath() {}
};

} // namespace Mirren::Audio::Plugin

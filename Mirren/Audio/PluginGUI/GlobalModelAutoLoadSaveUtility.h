// Keeps a global plug-in model's state in the user's preferences folder: read back when the
// model is loaded, written again after every change of a persistent value.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"

namespace Mirren::AppEngine
{
class ISkinModel;
} // namespace Mirren::AppEngine

namespace Mirren::Audio::Plugin
{

// The state file is an XML document with the root "Global" holding one object entry, named
// after the model's id or, without one, after the state file's name without its extension.
// Owned by the model (attached to it), so it lives exactly as long as the model; runs on the
// model's thread. Failures are silent: a file that cannot be read leaves the model's values
// as they are, and a save that fails leaves the previous file in place.
class CGlobalModelAutoLoadSaveUtility
{
public:
    // Puts the file temporary in place of target; false when it could not.
    using FileReplacer = bool (*)(const char* temporary, const char* target);

    // Reads the state file into model, then listens to the model's state changes.
    CGlobalModelAutoLoadSaveUtility(AppEngine::ISkinModel& model, const char* stateFilePath);
    CGlobalModelAutoLoadSaveUtility(const CGlobalModelAutoLoadSaveUtility&) = delete;
    CGlobalModelAutoLoadSaveUtility& operator=(const CGlobalModelAutoLoadSaveUtility&) = delete;
    virtual ~CGlobalModelAutoLoadSaveUtility();

    [[nodiscard]] const char* GetStateFilePath() const noexcept { return stateFilePath.c_str(); }
    [[nodiscard]] const char* GetEntryName() const noexcept { return entryName.c_str(); }
    // Writes the model's state to a temporary file beside the state file and renames it over
    // the state file only once complete. False, the previous file untouched and the temporary
    // file removed, when either step failed.
    bool Save();

    // Replaces the rename of every later save, for tests that make the last step fail; null
    // puts the rename back.
    static void SetFileReplacer(FileReplacer replacer) noexcept;

private:
    void Load();
    void OnStateChanged();

    AppEngine::ISkinModel& model;
    Core::CCharString stateFilePath;
    Core::CCharString entryName;
    Core::TCommand<CGlobalModelAutoLoadSaveUtility> stateChangedCommand{
        this, &CGlobalModelAutoLoadSaveUtility::OnStateChanged};
};

} // namespace Mirren::Audio::Plugin

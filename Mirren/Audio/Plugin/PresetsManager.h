// Presets as the GUI, the host adapters and MIDI program change see them: one numbered program
// list of factory presets then user presets, the folder trees for menus, and the current program.
#pragma once

#include "Mirren/Containers/Folder.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/CharString.h"

namespace Mirren::Core
{
class IEventProvider;
}

namespace Mirren::Audio::Plugin
{

// One preset of the program list; lives until the list that holds it is rebuilt.
class IPreset
{
public:
    // Valid while the preset lives.
    [[nodiscard]] virtual const char* GetName() const = 0;
    // Loads the preset as a preset ("Preset" context); false when the file cannot be read, the
    // state then unchanged.
    [[nodiscard]] virtual bool Load() = 0;
    virtual ~IPreset() {}
};

// Any thread; the operations that load or save run the file work on the caller's thread.
class IPresetsManager
{
public:
    [[nodiscard]] virtual Containers::IVector<IPreset>& GetFactoryPresets() = 0;
    // Items are positions in GetFactoryPresets.
    [[nodiscard]] virtual Containers::IFolder<int>& GetFactoryPresetsFolder() = 0;
    // Valid until the next RefreshPresets.
    [[nodiscard]] virtual Containers::IVector<IPreset>& GetUserPresets() = 0;
    // Items are positions in GetUserPresets.
    [[nodiscard]] virtual Containers::IFolder<int>& GetUserPresetsFolder() = 0;
    // Scans the user presets folder again: list, tree, banks and the default preset.
    virtual void RefreshPresets() = 0;
    [[nodiscard]] virtual Core::CCharString GetCurrentPresetName() const = 0;
    // Empty when the current program has no file.
    [[nodiscard]] virtual Core::CCharString GetCurrentPresetFilePath() const = 0;
    // -1 for none.
    [[nodiscard]] virtual int GetCurrentPresetIndex() const = 0;
    virtual void SelectPreviousPreset() = 0;
    virtual void SelectNextPreset() = 0;
    // Notified after every change of the current program, name or path and after a save.
    [[nodiscard]] virtual Core::IEventProvider& GetPresetChangedEvent() = 0;
    virtual void SetCurrentPresetFilePath(const char* path) = 0;
    // context null means "Preset" (or "Init" for the user folder's "Default.preset"). False
    // when the state or the file could not be written; the user presets are rescanned anyway.
    [[nodiscard]] virtual bool SavePreset(const char* path, const char* context) = 0;
    // False, nothing changed, when the file cannot be read as a preset.
    [[nodiscard]] virtual bool LoadPresetFile(const char* path, const char* context) = 0;
    [[nodiscard]] virtual bool SaveDefaultPreset() = 0;
    // The default preset in context "Init", or every value at its default when there is none.
    virtual bool LoadInitialState() = 0;
    virtual void DeleteDefaultPreset() = 0;
    virtual ~IPresetsManager() {}
};

} // namespace Mirren::Audio::Plugin

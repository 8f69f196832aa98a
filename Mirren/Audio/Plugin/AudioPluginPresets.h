// The preset banks of one plug-in instance and its current program: factory presets from the
// data folder, user presets from the user's documents, one program list over both, banks for
// MIDI bank select, and the entries of the current program in the plug-in state.
#pragma once

#include "Mirren/Audio/Plugin/PresetsManager.h"
#include "Mirren/Audio/Plugin/XMLPresetFile.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/CoreUtilities/Folder.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/MTEventProvider.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Mirren::Serialization
{
class ISerializable;
class IReadDataStream;
class IWriteDataStream;
} // namespace Mirren::Serialization

namespace Mirren::Core
{
class IMessageLog;
}

namespace Mirren::Audio::Plugin
{

class IAudioPluginDataPath;

// What the presets need of the plug-in whose state they hold.
class IPresetsOwner
{
public:
    // The state writer and reader.
    [[nodiscard]] virtual Serialization::ISerializable& GetPresetState() = 0;
    // Reads a preset file's state as one load: becomeCurrent, which makes the file the current
    // preset (its name and path), runs inside the load, after the state before it was kept for
    // Undo, so that one Undo gives back the name with the values whatever loaded the file.
    [[nodiscard]] virtual bool ReadPresetFileState(Serialization::IReadDataStream& stream,
                                                   const std::function<void()>& becomeCurrent) = 0;
    // Every value to its description's default: the initial state without a default preset.
    virtual void ResetStateToDefaults() = 0;
    // When false, presets are saved without content.
    [[nodiscard]] virtual bool IsStoringStateInHost() const = 0;
    virtual ~IPresetsOwner() {}
};

// Owned by the plug-in internals. Lock order: the preset-name lock (re-entrant) is taken before
// the inputs lock, never inside it; it is held while the lists are scanned, never while a file
// is read or written, so a program change never waits for file work of another thread.
class CAudioPluginPresets final : public IPresetsManager
{
public:
    static constexpr const char* kDefaultPresetName = "Default";
    static constexpr const char* kDefaultPresetFileName = "Default.preset";
    static constexpr const char* kPresetExtension = ".preset";
    // Sub-folders this deep below a presets folder are listed but not entered: a linked folder
    // is followed, and a link back up the tree must end.
    static constexpr int kMaxPresetFolderDepth = 32;

    // Scans the factory presets once and the user presets; paths and owner are borrowed.
    // defaultPresetMode: one of the kFactoryPresets constants, decided here when it asks so.
    CAudioPluginPresets(IPresetsOwner& owner, const IAudioPluginDataPath& paths,
                        int32_t defaultPresetMode);
    CAudioPluginPresets(const CAudioPluginPresets&) = delete;
    CAudioPluginPresets& operator=(const CAudioPluginPresets&) = delete;
    ~CAudioPluginPresets() override;

    [[nodiscard]] Containers::IVector<IPreset>& GetFactoryPresets() override;
    [[nodiscard]] Containers::IFolder<int>& GetFactoryPresetsFolder() override;
    // Counted under the preset-name lock, so a caller off the thread that rescans the lists
    // never reads a count the scan is changing.
    [[nodiscard]] int32_t GetFactoryPresetCount() const;
    [[nodiscard]] Containers::IVector<IPreset>& GetUserPresets() override;
    [[nodiscard]] Containers::IFolder<int>& GetUserPresetsFolder() override;
    void RefreshPresets() override;
    [[nodiscard]] Core::CCharString GetCurrentPresetName() const override;
    [[nodiscard]] Core::CCharString GetCurrentPresetFilePath() const override;
    [[nodiscard]] int GetCurrentPresetIndex() const override { return currentPresetIndex.load(); }
    void SelectPreviousPreset() override { StepPreset(currentPresetIndex.load(), -1); }
    void SelectNextPreset() override { StepPreset(currentPresetIndex.load(), 1); }
    [[nodiscard]] Core::IEventProvider& GetPresetChangedEvent() override;
    void SetCurrentPresetFilePath(const char* path) override;
    [[nodiscard]] bool SavePreset(const char* path, const char* context) override;
    [[nodiscard]] bool LoadPresetFile(const char* path, const char* context) override
    {
        return LoadPresetFile(path, context, -1);
    }
    [[nodiscard]] bool SaveDefaultPreset() override;
    bool LoadInitialState() override;
    void DeleteDefaultPreset() override;

    // programIndex below 0: looked up from the path.
    [[nodiscard]] bool LoadPresetFile(const char* path, const char* context, int32_t programIndex);
    // The default preset mode in force after construction.
    [[nodiscard]] int32_t GetDefaultPresetMode() const noexcept { return defaultPresetMode; }
    [[nodiscard]] int32_t GetCurrentBankIndex() const noexcept { return currentBankIndex.load(); }
    // The current program's number inside its bank (its index in the factory bank); -1 for
    // none. Read without the lock, so the audio thread may ask.
    [[nodiscard]] int32_t GetCurrentProgramInBank() const noexcept
    {
        return currentProgramInBank.load();
    }
    // Index wraps around the program list; a program without preset only becomes current.
    void SelectProgram(int32_t index);
    void StepPreset(int32_t from, int32_t steps);
    void StepBank(int32_t from, int32_t steps);
    // Program program of bank bank (0: the factory presets, k: user bank k); false when there
    // is no such program.
    [[nodiscard]] bool SelectPresetInBank(int32_t bank, int32_t program);
    // -1 for an index outside the program list.
    [[nodiscard]] int32_t GetBankOfProgram(int32_t index) const;
    // The program index at which each user bank begins, ascending.
    [[nodiscard]] std::vector<int32_t> GetUserBankStarts() const;
    // Null when there is none; valid until the next RefreshPresets.
    [[nodiscard]] const CXMLPresetFile* GetDefaultPreset() const;
    void UpdateCurrentProgramFromPath();
    void SetCurrentProgram(int32_t index);

    // Where files that cannot be loaded or saved are reported; borrowed, null for none.
    void SetMessageLog(Core::IMessageLog* log) noexcept { messageLog = log; }

    // Whether stepping presets stays inside the bank of the current program.
    void SetCycleInBank(bool isCycling) noexcept { cycleInBank.store(isCycling); }
    [[nodiscard]] bool IsCyclingInBank() const noexcept { return cycleInBank.load(); }

    // State entries "progName", "currentPresetFilePath" and "currentPresetFileRoot" (the path
    // relative to its root, with "/"). True when "progName" was written.
    [[nodiscard]] bool WriteProgramEntries(Serialization::IWriteDataStream& stream) const;
    // Reads them back under the preset-name lock; afterwards, outside it, the program is looked
    // up again when the path changed, or the change event notified when only the name did.
    void ReadProgramEntries(Serialization::IReadDataStream& stream);

private:
    class CPresetList;
    using PresetFolder = CoreUtilities::Folder<int>;

    int32_t ScanPresetFolder(const char* folder, PresetFolder& node,
                             std::vector<std::unique_ptr<CXMLPresetFile>>& list, int32_t baseIndex,
                             std::vector<int32_t>* bankStarts, int depth = 0);
    [[nodiscard]] int32_t GetBankOfProgramLocked(int32_t index) const;
    [[nodiscard]] int32_t GetBankStartLocked(int32_t bank) const;
    [[nodiscard]] int32_t GetBankEndLocked(int32_t bank) const;
    [[nodiscard]] int32_t GetProgramsCountLocked() const;
    [[nodiscard]] int32_t GetRootOfPath(const Core::CCharString& path) const;
    void ResolveStatePath(Core::CCharString& candidate, int32_t root) const;
    [[nodiscard]] Core::CCharString GetUserDefaultPresetPath() const;
    void Report(const char* path, const char* problem) const;

    IPresetsOwner& owner;
    const IAudioPluginDataPath& paths;
    mutable System::CCriticalSection presetNameLock;
    std::vector<std::unique_ptr<CXMLPresetFile>> factoryPresets;
    std::vector<std::unique_ptr<CXMLPresetFile>> userPresets;
    std::unique_ptr<CPresetList> factoryView;
    std::unique_ptr<CPresetList> userView;
    PresetFolder factoryPresetsFolder{"Factory Presets"};
    PresetFolder userPresetsFolder{"User Presets"};
    std::vector<int32_t> userBankStarts;
    CXMLPresetFile* initialStateSource = nullptr;
    std::atomic<int32_t> currentPresetIndex{-1};
    std::atomic<int32_t> currentBankIndex{-1};
    std::atomic<int32_t> currentProgramInBank{-1};
    Core::CCharString currentPresetName{"Default Settings"};
    Core::CCharString currentPresetFilePath;
    Core::CCharString initialPresetPath;
    System::CMTEventProvider presetChangedEvent;
    int32_t defaultPresetMode;
    std::atomic<bool> cycleInBank{false};
    Core::IMessageLog* messageLog = nullptr;
};

} // namespace Mirren::Audio::Plugin

// Which skin a plug-in editor shows: the skin chosen for the current preset or the global skin
// all presets share, with the fallbacks to the factory default skin, the skin commands of the
// editor's menus, the reload requests of zoom and scale changes, and the GUI settings record
// saved with the plug-in state and with presets.
#pragma once

#include "Mirren/Audio/PluginGUI/SkinFiles.h"
#include "Mirren/Core/CharString.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace Mirren::Serialization
{
class IReadDataStream;
class IWriteDataStream;
class ISerializable;
} // namespace Mirren::Serialization

namespace Mirren::Audio::Plugin
{

class IAudioPluginDataPath;
class IAudioPluginDefaultSettings;

// What the skin choice needs of the editor that owns it. All on the GUI thread.
class IPluginSkinChoiceHost
{
public:
    // One attempt to (re)load SkinChoice's current skin file into the editor's skin widget.
    [[nodiscard]] virtual bool BuildSkin() = 0;
    // One modal message box with the caption "Error".
    virtual void ShowSkinError(const char* message) = 0;
    // The same box without waiting for it: whenAnswered runs once the user has answered it,
    // never when the box goes unanswered (the editor closed).
    virtual void OpenSkinError(const char* message, std::function<void()> whenAnswered) = 0;
    // A file-open dialog for skin files ("Skin Files (*.xml)", "*.xml"); initialPath may be
    // empty. False when the user cancelled, else chosen holds the path.
    [[nodiscard]] virtual bool AskForSkinFile(const char* title, const char* initialPath,
                                              Core::CCharString& chosen) = 0;
    // Posts to the GUI thread a command that calls CPluginSkinChoice::RunScheduledReload; false
    // when nothing could be posted.
    [[nodiscard]] virtual bool PostSkinReload() = 0;
    // Posts to the GUI thread, also while the editor has no window, a command that calls
    // CPluginSkinChoice::RunSkinRecovery; false when nothing could be posted.
    [[nodiscard]] virtual bool PostSkinRecovery() = 0;
    // The editor's native window exists.
    [[nodiscard]] virtual bool HasWindow() const = 0;
    // The preset's modified flag; SetModified notifies its event when the flag changes.
    [[nodiscard]] virtual bool IsModified() const = 0;
    virtual void SetModified(bool isModified) = 0;
    // The plug-in's undo history: whether there is one, whether it reports itself busy, a step
    // recorded at once, and a step posted for later.
    [[nodiscard]] virtual bool HasHistory() const = 0;
    [[nodiscard]] virtual bool IsHistoryBusy() const = 0;
    virtual void RecordUndoStep() = 0;
    virtual void RequestUndoStep() = 0;
    // The skin widget's own GUI state, saved as "skin".
    [[nodiscard]] virtual Serialization::ISerializable& GetSkinState() = 0;
    virtual ~IPluginSkinChoiceHost() {}
};

// The skin choice of one editor. The settings and paths objects are borrowed and may be null;
// every operation runs on the GUI thread.
class CPluginSkinChoice
{
public:
    explicit CPluginSkinChoice(IPluginSkinChoiceHost& host);
    CPluginSkinChoice(const CPluginSkinChoice&) = delete;
    CPluginSkinChoice& operator=(const CPluginSkinChoice&) = delete;

    // The sources of the global and factory skins and of the skins folders; the data folder is
    // the base of relative skin paths.
    void SetSources(IAudioPluginDefaultSettings* settings, const IAudioPluginDataPath* paths,
                    const char* dataFolder);

    // Loads the chosen skin, falling back to the user's choice of another file, the global
    // skin and the factory default skin; false when all of them failed.
    [[nodiscard]] bool LoadSkin();
    // LoadSkin for calls that must return without waiting for a person (a host opening the
    // editor or restoring its state): the chosen skin is built at once; when that fails, what
    // LoadSkin goes on with (the user's choice, the fallbacks) is posted to the GUI thread, once
    // while it waits. True when the chosen skin is shown.
    [[nodiscard]] bool LoadSkinWithoutWaiting();
    // What the posted recovery runs: LoadSkin's steps after the failed build, unless a skin was
    // shown or the recovery cancelled meanwhile. Its first box does not wait: the GUI thread
    // (a host's run loop) goes on until the user answers it, and the rest follows the answer.
    void RunSkinRecovery();
    [[nodiscard]] bool IsRecoveryPending() const noexcept { return isRecoveryPending; }
    // The editor's window is closed: the posted recovery does nothing.
    void CancelSkinRecovery() noexcept { isRecoveryPending = false; }
    // The file dialog loop: false when the user cancelled, true once a chosen skin was built.
    [[nodiscard]] bool ChooseSkinFile();
    // Posts one reload; nothing while one is pending.
    void ScheduleSkinReload();
    // What the posted reload runs: clears the pending flag and loads the skin.
    void RunScheduledReload();

    // The global settings' skin file, or the factory default skin when that file does not
    // exist; path unchanged without settings.
    void GetGlobalSkinPath(Core::CCharString& path) const;
    // path unchanged without settings.
    void GetFactoryDefaultSkinPath(Core::CCharString& path) const;
    // Stores and saves the global skin file; nothing without settings.
    void SetGlobalSkinPath(const char* path);

    // The skin commands of the editor's menus.
    void ChooseSkinForPreset();
    void UseSkinFile(const char* path);
    void SaveAsGlobalSkin();
    void UseGlobalSkin();
    void ReloadSkinNow();

    // The host's scale factor; a differing one schedules a reload.
    void SetScaleFactor(double factor);
    // The skin value "gui.zoom": a differing zoom schedules a reload; it is no change of the
    // preset.
    void SetZoomPercent(double percent);

    // The GUI settings record: "version", "useDefault", "skinFile", "skinZoom" (not in
    // presets), "changedSincePresetLoaded" and the skin widget's state as "skin".
    [[nodiscard]] bool SerializeGUIState(Serialization::IWriteDataStream& stream);
    [[nodiscard]] bool DeSerializeGUIState(Serialization::IReadDataStream& stream);

    [[nodiscard]] const Core::CCharString& GetSkinFilePath() const noexcept { return skinFile; }
    void SetSkinFilePath(const char* path) { skinFile = path; }
    [[nodiscard]] bool IsUsingDefaultSkin() const noexcept { return isUsingDefaultSkin; }
    // The settings dialog's choice between the global skin and the preset's own.
    void SetUsingDefaultSkin(bool isUsing) noexcept { isUsingDefaultSkin = isUsing; }
    // The user's zoom, as stored in the GUI settings record.
    [[nodiscard]] double GetZoom() const noexcept { return zoom; }
    // The zoom the editor shows: the user's, at most the largest at which the editor fits its
    // screen. The user's zoom stays, and shows again once a larger screen holds it.
    [[nodiscard]] double GetShownZoom() const noexcept { return std::min(zoom, zoomLimit); }
    // The largest zoom at which the editor fits its screen; no limit until set.
    void SetZoomLimit(double limit) noexcept { zoomLimit = limit; }
    [[nodiscard]] double GetScaleFactor() const noexcept { return scaleFactor; }
    // The size factor at which skins load: scale factor times the shown zoom.
    [[nodiscard]] double GetSizeFactor() const noexcept { return scaleFactor * GetShownZoom(); }
    // Asked by "Reload Skin": the next build reloads even an already loaded file.
    [[nodiscard]] bool TakeFullReload() noexcept;
    [[nodiscard]] bool IsReloadPending() const noexcept { return isReloadPending; }
    // The editor's window is gone, and with it the reload posted to its thread.
    void ClearReloadPending() noexcept { isReloadPending = false; }
    [[nodiscard]] const char* GetDataFolder() const noexcept { return dataFolder.c_str(); }

private:
    // The skin shown is the preset's own now: modified, and an undo step unless the history
    // is busy (when skipWhenBusy) or absent.
    void MarkSkinChanged(bool skipWhenBusy);
    // LoadSkin's steps: the global skin stands in for a missing or unchosen file; after a failed
    // build and its box, the user's choice and the fallbacks (false when all of them failed);
    // and, a skin shown, the global setting follows the default skin that really shows.
    void TakeSkinToLoad();
    [[nodiscard]] bool RecoverAfterSkinError();
    void FollowShownDefaultSkin();
    // The rest of a posted recovery, once its box is answered.
    void FinishSkinRecovery();

    IPluginSkinChoiceHost& host;
    IAudioPluginDefaultSettings* settings = nullptr;
    const IAudioPluginDataPath* paths = nullptr;
    Core::CCharString dataFolder;
    Core::CCharString skinFile;
    double zoom = 1.0;
    double zoomLimit = std::numeric_limits<double>::infinity();
    double scaleFactor = 1.0;
    bool isUsingDefaultSkin = true;
    bool isFullReload = false;
    bool isReloadPending = false;
    bool isRecoveryPending = false;
};

} // namespace Mirren::Audio::Plugin

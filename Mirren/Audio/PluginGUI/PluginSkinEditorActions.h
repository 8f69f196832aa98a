// The plug-in editor's actions and values as its skins see them: model actions over the editor's
// commands ("OpenPresetsMenu", "NextPreset", "Undo", "gui.Reload" ...), each with its ".enabled"
// companion, and the values of the current preset, "gui.zoom", "gui.max_zoom" and
// "gui.skin_file". A skin build publishes only the names the skin refers to.
#pragma once

#include "Mirren/DataModel/ActionWrapper.h"
#include "Mirren/DataModel/AsyncActionWrapper.h"

#include <memory>

namespace Mirren::Core
{
class ICommand;
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{
class ISkinModel;
class ISkinModelExposure;
} // namespace Mirren::AppEngine

namespace Mirren::Audio::Plugin
{

class CAudioPluginSkinGUI;

// Owned by its editor, which outlives it; lives and works on the editor's GUI thread. The skin
// model refers to the actions and owns the values and companions it was given, so the editor
// unloads its skin before it drops the Undo and Redo actions (on each connect) or this object.
class CPluginSkinEditorActions
{
public:
    using CSyncAction = DataModel::Objects::TActionWrapper<CPluginSkinEditorActions>;
    using CAsyncAction = DataModel::Objects::TConstAsyncActionWrapper<CPluginSkinEditorActions>;
    using CEditorAction = DataModel::Objects::TActionWrapper<CAudioPluginSkinGUI>;
    // Posted to the skin widget's thread, holding the user's gesture open until they ran.
    using CEditorAsyncAction = DataModel::Objects::TConstAsyncActionWrapper<CAudioPluginSkinGUI>;

    explicit CPluginSkinEditorActions(CAudioPluginSkinGUI& editor);
    CPluginSkinEditorActions(const CPluginSkinEditorActions&) = delete;
    CPluginSkinEditorActions& operator=(const CPluginSkinEditorActions&) = delete;
    ~CPluginSkinEditorActions();

    // After the editor took its connections: "Undo" and "Redo" over the plug-in's undo history,
    // posted to the skin widget's thread and holding no gesture open, when there is a history;
    // the enabled states of "Save As...", "Save As User Default" (the plug-in's can-save flag)
    // and "User Manual" (its manual file exists).
    void Connect();
    // After the editor unloaded its skin: no Undo and Redo any more.
    void Disconnect();

    // The steps of a skin build around the plug-in's own objects: the values first, the actions
    // (each followed by its ".enabled" companion when that is named too) after them.
    void PublishValues(AppEngine::ISkinModel& model, const AppEngine::ISkinModelExposure& exposure);
    void PublishActions(AppEngine::ISkinModel& model,
                        const AppEngine::ISkinModelExposure& exposure);

    // The action a skin reaches under name whatever the skin names, or null where the plug-in
    // has none of that name (no history, no MIDI controller ...).
    [[nodiscard]] DataModel::Objects::IConstAction* FindAction(const char* name);
    // The action that menus show under label ("Save", "Copy", "User Manual", "Undo" ...), or
    // null where the plug-in has none of that label (no history ...).
    [[nodiscard]] DataModel::Objects::IConstAction* FindMenuAction(const char* label);

    // "gui.skin_file": a differing path becomes the preset's own skin file (no longer the
    // global one), reloads the skin and asks for an undo step.
    void SetSkinFilePath(const char* path);
    [[nodiscard]] const char* GetSkinFilePath() const;
    // "gui.zoom" in percent.
    [[nodiscard]] double GetZoomPercent() const;
    // "gui.max_zoom" in percent: the largest zoom at which the editor, with what surrounds it
    // on the desktop (the host's window, the window manager's frame), fits the work area of
    // its screen from where the window stands (it grows to the right and down); the largest
    // zoom while there is no window, the smallest when none fits.
    [[nodiscard]] double GetMaxZoomPercent() const;
    // The largest step of the zoom list (70 % to 200 % by 10 %) at which the editor fits the
    // work area of its screen wherever it stood: the zoom an editor too large for its screen
    // shows instead of the user's.
    [[nodiscard]] double GetLargestListedZoomPercent() const;
    void SetZoomPercent(double percent);
    // "current_preset.modified".
    [[nodiscard]] bool IsPresetModified() const;
    // "current_preset.name", "current_preset.absolute_path" and "current_preset.path".
    [[nodiscard]] const char* GetPresetName() const;
    [[nodiscard]] const char* GetAbsolutePresetPath() const;
    void SetAbsolutePresetPath(const char* path);
    [[nodiscard]] const char* GetRelativePresetPath() const;
    void SetRelativePresetPath(const char* path);

private:
    // The largest zoom in percent at which the editor fits the work area of its screen, with
    // the room from where the window stands or (false) from the work area's corner.
    [[nodiscard]] double GetLargestFittingZoomPercent(bool isFromWindowPlace) const;
    // What the actions run. The menus, the preset file dialog and the About box show nothing
    // once the editor's window is going: its invoker, unbound, then runs what was posted to it.
    [[nodiscard]] bool IsWindowStaying() const;
    void ShowMainMenu();
    void ShowPresetsMenu();
    void LoadPresetFromDialog();
    void ShowAbout();
    void ShowPresetSettings();
    void ShowGlobalSettings();
    void UseGlobalControlSettings();
    void SaveControlSettingsAsGlobal();
    void ReloadSkinNow();
    void Undo();
    void Redo();
    [[nodiscard]] bool CanUndo() const;
    [[nodiscard]] bool CanRedo() const;
    [[nodiscard]] Core::IEventProvider& GetUndoStateEvent();
    [[nodiscard]] Core::IEventProvider& GetRedoStateEvent();

    CAudioPluginSkinGUI& editor;
    // The main menu, also what a right click runs on a skin that sets no right-click command.
    CAsyncAction mainMenu;
    CAsyncAction presetsMenu;
    CAsyncAction loadPreset;
    CEditorAsyncAction nextPreset;
    CEditorAsyncAction previousPreset;
    CAsyncAction about;
    CEditorAsyncAction revertPreset;
    CEditorAction savePreset;
    CEditorAction savePresetAs;
    CEditorAction saveAsUserDefault;
    CEditorAction clearUserDefault;
    // Enabled while connected to a plug-in whose manual file exists.
    CEditorAction userManual;
    CEditorAction updatesPage;
    CSyncAction useGlobalControlSettings{this, &CPluginSkinEditorActions::UseGlobalControlSettings};
    CSyncAction saveControlSettingsAsGlobal{this,
                                            &CPluginSkinEditorActions::SaveControlSettingsAsGlobal};
    CEditorAction legalInformation;
    CEditorAction copyPreset;
    // Enabled while the clipboard holds a preset of this plug-in.
    CEditorAction pastePreset;
    CSyncAction presetSettings{this, &CPluginSkinEditorActions::ShowPresetSettings};
    CSyncAction globalSettings{this, &CPluginSkinEditorActions::ShowGlobalSettings};
    CSyncAction reloadSkin{this, &CPluginSkinEditorActions::ReloadSkinNow};
    std::unique_ptr<CAsyncAction> undo;
    std::unique_ptr<CAsyncAction> redo;
};

// Heap commands over a method of the editor, for posting to its GUI thread (the invoker owns a
// posted command): one without argument, and one that passes the int given here (the MIDI
// channel items of the presets menu).
[[nodiscard]] Core::ICommand* MakeEditorCommand(CAudioPluginSkinGUI& editor,
                                                void (CAudioPluginSkinGUI::*method)());
[[nodiscard]] Core::ICommand* MakeEditorCommand(CAudioPluginSkinGUI& editor,
                                                void (CAudioPluginSkinGUI::*method)(int),
                                                int argument);

} // namespace Mirren::Audio::Plugin

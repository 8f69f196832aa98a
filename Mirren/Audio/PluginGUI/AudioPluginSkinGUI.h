// The editor of a plug-in: a skin widget in the host's editor window, bound to the plug-in's
// objects, with the choice of skin file, the zoom, the modified state of the current preset and
// the per-instance GUI state saved with the plug-in state.
#pragma once

#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/PluginGUI/CustomPluginGUI.h"
#include "Mirren/Audio/PluginGUI/DesktopOpenerReports.h"
#include "Mirren/Audio/PluginGUI/LoadPresetAction.h"
#include "Mirren/Audio/PluginGUI/PluginSkinChoice.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/System/CriticalSection.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Mirren::Serialization
{
class CMemDataObject;
}

namespace Mirren::System
{
class CTimerCommandAdapter;
class IThreadInvoker;
} // namespace Mirren::System

namespace Mirren::AppEngine
{
class CGUISkinAboutDialog;
}

namespace Mirren::GUI
{
class CMainThreadInvoker;
class IMenu;
} // namespace Mirren::GUI

namespace Mirren::DataModel::Objects
{
class CAction;
class IConstAction;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::Plugin
{

class CPluginSkinEditorActions;
class IConstMIDICCMessage;

// Lives and works on the GUI thread of its skin widget. The host or the plug-in may call
// SetConnections, Open, Close, DeactivateModel, ReactivateModel and DeSerialize from another
// thread: they take the controller's lock, and while the editor window exists the last three
// post their work to the GUI thread. Owned by whoever created it (through ICustomPluginGUI).
//
// Lock order: an invoker's execution lock (held while the GUI thread runs what was posted to
// it, parts that take the editor's lock among them), then the editor's lock. Nothing that takes
// an invoker's execution lock runs under the editor's lock: closing the window (which runs what
// was posted to it) and dropping what waits for the GUI thread happen after the lock is
// released. A call that waits for the GUI thread under the editor's lock would break it too:
// from another thread, SetConnections and Close run on the GUI thread instead, their caller
// waiting for them there.
class CPluginSettingsDialog;
class IHostedSlotEditorService;
class IPreset;

class CAudioPluginSkinGUI : public virtual ICustomPluginGUI,
                            public virtual IPresetFileLoader,
                            private IPluginSkinChoiceHost
{
public:
    CAudioPluginSkinGUI();
    CAudioPluginSkinGUI(const CAudioPluginSkinGUI&) = delete;
    CAudioPluginSkinGUI& operator=(const CAudioPluginSkinGUI&) = delete;
    // Detaches from the plug-in (SetConnections with null), which closes and unloads the skin.
    ~CAudioPluginSkinGUI() override;

    // ICustomPluginGUI
    void RegisterCustomWidgetFactory(const char* elementName,
                                     AppEngine::ICustomWidgetFactory* factory,
                                     bool owned) override;
    // ICustomAppModel: action types of this editor's skins, and skin variables that every
    // skin build defines in the order they were first set.
    bool RegisterCustomActionFactory(const char* typeName, AppEngine::ICustomActionFactory* factory,
                                     bool takeOwnership) override;
    void SetConstant(const char* name, const char* value) override;

    // IPluginGUI
    void SetConnections(IPluginGUIConnections* connections) override;
    [[nodiscard]] bool Open(Platform::WindowHandle parent) override;
    void Close() override;
    [[nodiscard]] bool SetScaleFactor(double scale) override;
    void SetVisible(bool isVisible) override;
    void SetRectangle(const Core::C2DRectangle& area) override;
    [[nodiscard]] Core::C2DRectangle GetWindowRectangle() const override;
    [[nodiscard]] Core::CCharString GetInfoText() const override { return {}; }
    [[nodiscard]] Platform::WindowHandle GetNativeHandle() const override;
    [[nodiscard]] Core::IEventProvider* GetResizeRequestEvent() override
    {
        return &resizeRequestEvent;
    }
    [[nodiscard]] Core::IEventProvider* GetGUIChangedEvent() override { return &guiChangedEvent; }
    [[nodiscard]] GUI::ICreatableWidget* GetSkinWidget() override { return &skinWidget; }
    [[nodiscard]] Core::IEventProvider* GetOpacityChangedEvent() override
    {
        return &skinWidget.GetOpacityChangedEventProvider();
    }
    void DeactivateModel() override;
    void ReactivateModel() override;
    // A load by any road (a preset, the host's state, a pasted preset) is one undo step, as the
    // editor's own preset commands make it: the state before it and the state it loaded are
    // recorded, on the GUI thread (from another thread while the window exists, only the
    // loaded state, posted there).
    void BeginStateLoad() override;
    void EndStateLoad(bool isHostsState) override;

    // The GUI settings record and the skin's state.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Always true. From another thread while the window exists, the record is read at once and
    // the skin's state applied later on the GUI thread.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    // IPresetFileLoader: loads a preset file through the presets manager without marking the
    // preset modified; false without presets manager.
    bool LoadPresetFile(const char* path, const char* context) override;

    // The plug-in's skin choice: LoadSkin, ChooseSkinFile, the skin menu commands, the zoom.
    [[nodiscard]] CPluginSkinChoice& GetSkinChoice() noexcept { return skinChoice; }
    [[nodiscard]] AppEngine::CGUISkinWidget& GetGUISkinWidget() noexcept { return skinWidget; }
    [[nodiscard]] const CGUIConnections& GetConnections() const noexcept { return connections; }
    // Set by the hosted plug-in editor holder before it opens the editor: the skin's plug-in
    // objects then re-read their values on every tick.
    void SetHostedEditorFlag(bool isHosted) noexcept { isHostedEditor = isHosted; }
    [[nodiscard]] bool IsHostedEditor() const noexcept { return isHostedEditor; }
    // Makes path the preset's own skin file when it differs from the current one (compared
    // normalised, stored as given): the preset becomes modified and a history step is recorded.
    // The skin is not reloaded.
    void SetSkinFile(const char* path);
    // The actions and values the editor's skins name (PluginSkinEditorActions.h); made by the
    // first SetConnections, null before.
    [[nodiscard]] CPluginSkinEditorActions* GetEditorActions() noexcept
    {
        return editorActions.get();
    }
    // Whether the current preset was changed by the user since it was loaded.
    [[nodiscard]] bool IsPresetModified() const noexcept { return isModified; }
    [[nodiscard]] Core::IEventProvider& GetModifiedEvent() noexcept { return modifiedEvent; }
    [[nodiscard]] Platform::WindowHandle GetParentWindow() const noexcept { return parentWindow; }
    // Runs the skin widget's model-change forwarder and its change increment, in that order.
    [[nodiscard]] Core::ICommand& GetChangeNotificationCommand() noexcept
    {
        return changeNotification;
    }
    // Records a step in the plug-in's undo history when there is one and it is not busy.
    void RecordHistoryStep();
    // The same from any thread: posted to the GUI thread while the window exists.
    void RequestHistoryStep();
    // Takes what changed since the undo history's current step into that step, adding none
    // (the first step when there is none), when there is a history and it is not busy.
    void UpdateHistoryStep();

    // The preset's MIDI control settings stop following the global ones (input or output),
    // when the plug-in has that choice.
    void StopUsingGlobalInputSettings();
    void StopUsingGlobalOutputSettings();

    // The settings dialogs. The preset's opens on page (CPluginSettingsDialog's kGeneralPage...;
    // -1 keeps the page shown last); nothing without MIDI controller. The global one needs the
    // default settings. Confirmed, the plug-in takes what the user chose.
    void ShowPresetSettingsDialog(int page);
    void ShowGlobalSettingsDialog();
    // The preset's MIDI control settings become the global ones, or the global ones those of
    // the preset (each side that does not already follow the global settings).
    void UseGlobalControlSettings();
    void SaveControlSettingsAsGlobal();

    // The texts of the current preset that the preset commands and the skin read.
    [[nodiscard]] const Core::CCharString& GetCurrentPresetName() const noexcept
    {
        return presetName;
    }
    [[nodiscard]] const Core::CCharString& GetUserPresetPath() const noexcept
    {
        return userPresetPath;
    }
    [[nodiscard]] const Core::CCharString& GetAbsolutePresetPath() const noexcept
    {
        return absolutePresetPath;
    }
    [[nodiscard]] const Core::CCharString& GetRelativePresetPath() const noexcept
    {
        return relativePresetPath;
    }

    // Preset commands (AudioPluginSkinGUIPresets.cpp), each doing nothing without presets
    // manager; failures are shown in a message box over the editor.
    void LoadPresetFromDialog();
    // "Save": overwrites the user preset file; nothing for a factory preset or one without file.
    void SaveCurrentPreset();
    void SavePresetAs();
    void RevertCurrentPreset();
    // Copies the plug-in's preset state to the system clipboard, or reads it back from there.
    void CopyPreset();
    void PastePreset();
    void SaveAsUserDefault();
    void ClearUserDefault();
    void SelectNextPreset();
    void SelectPreviousPreset();
    // A preset of the factory or user lists; nothing for null.
    void LoadPresetItem(IPreset* preset);
    // The current preset's file as a skin sets it: the preset becomes modified.
    void SetCurrentPresetAbsolutePath(const char* path);
    // The same with a path resolved in the factory, then the user presets folder.
    void SetCurrentPresetPath(const char* path);
    // The clipboard type of this plug-in's presets: "Preset_" and the plug-in's identification.
    [[nodiscard]] Core::CCharString GetPresetClipboardType() const;
    // Whether the system clipboard holds a preset this plug-in can paste.
    [[nodiscard]] bool IsPastePresetEnabled() const;
    [[nodiscard]] bool IsSavePresetEnabled() const noexcept { return isSaveEnabled; }
    [[nodiscard]] Core::IEventProvider& GetSaveEnabledEvent() noexcept { return saveEnabledEvent; }
    [[nodiscard]] bool IsRevertPresetEnabled() const noexcept { return isRevertEnabled; }
    [[nodiscard]] Core::IEventProvider& GetRevertEnabledEvent() noexcept { return revertEnabledEvent; }
    [[nodiscard]] Core::IEventProvider& GetPresetNameEvent() noexcept { return presetNameEvent; }
    [[nodiscard]] Core::IEventProvider& GetPresetPathEvent() noexcept { return presetPathEvent; }

    // The About skin of the data folder in a modal window, else a text box about the plug-in
    // and its skin (AudioPluginSkinGUIAbout.cpp).
    void ShowAbout();

    // The presets menu (AudioPluginSkinGUIPresetsMenu.cpp): the factory and user presets, the
    // program-change and navigation submenus and the preset commands; nothing without presets
    // manager. ShowPresetsMenu tracks it as a popup at the mouse cursor.
    void BuildPresetsMenu(GUI::IMenu& menu);
    void ShowPresetsMenu();
    // -1 disabled, 0 every channel, else the channel 1 to 16.
    void SetProgramChangeChannel(int channel);

    // The main menu (AudioPluginSkinGUIMainMenu.cpp). BuildMainMenu scans the skins into the
    // two trees, which must outlive the menu; ShowMainMenu tracks it at the mouse cursor.
    void BuildMainMenu(GUI::IMenu& menu, SkinFolder& factorySkins, SkinFolder& userSkins);
    void ShowMainMenu();
    // Adds the folder's sub-folders as submenus, then its skins as items that make the skin the
    // preset's; answers the number of skins added. The folder must outlive the menu.
    int AddSkinFolderMenu(GUI::IMenu& menu, SkinFolder& folder);
    // Appends the editor's own action labelled label (CPluginSkinEditorActions::FindMenuAction),
    // enabled as the action is; the item's position, -1 when there is no such action.
    int AddMenuAction(GUI::IMenu& menu, const char* label);
    // The maker's pages, the manual and the legal folder, opened by the desktop.
    void OpenSkinsPage();
    void OpenUpdatesPage();
    void OpenUserManual();
    void ShowLegalInformation();
    // Opens path with the desktop's opener; where nothing shows it (no opener, or one that
    // fails), a box over the editor tells where it is: intro, then the path.
    void OpenOrTellWhere(const char* path, const char* intro, const char* caption);

    // MIDI set-up (AudioPluginSkinGUIMIDISetup.h, AudioPluginSkinGUIMIDIActions.cpp): the MIDI
    // menus of a parameter and of an action trigger, and the direct show of a trigger's set-up
    // window.
    class CMIDIAutomSetupMenuCommand;
    class CMIDITriggerSetupMenuCommand;
    class CMIDITriggerSetupDialogCommand;
    // The MIDI controller's navigation triggers.
    enum class ENavigationTrigger
    {
        kNextPreset,
        kPreviousPreset,
        kNextBank,
        kPreviousBank,
    };
    // "Next Preset MIDI Settings..." and the like: shows the trigger's set-up window centred over
    // the editor. Null without MIDI controller.
    [[nodiscard]] DataModel::Objects::CAction* GetNavigationMIDISettingsAction(
        ENavigationTrigger trigger) const;
    // The GUI thread's view of the MIDI controller's last message, which the learners and the
    // set-up windows read; null without MIDI controller.
    [[nodiscard]] IConstMIDICCMessage* GetMIDIMessageProxy() const;
    // The control set-up actions of one skin build ("Show_dsp.input0_ControlSetup" ...), each
    // made only when the skin names it, in the order they are published. Those of the last
    // build are deleted first: the skin that referred to them must be unloaded already.
    using CNamedSetupAction = std::pair<Core::CCharString, DataModel::Objects::IConstAction*>;
    [[nodiscard]] std::vector<CNamedSetupAction> MakeControlSetupActions(
        const AppEngine::ISkinModelExposure& exposure);
    // The presets menu's toggles: preset steps within the bank, and the MIDI controller's bank
    // select and program change output.
    void ToggleCycleInBank();
    void ToggleBankSelectOutput();
    void ToggleProgramChangeOutput();
    // The navigation triggers' set-up items that exist, each ticked while its trigger is active.
    void AddNavigationMIDISettingsItems(GUI::IMenu& menu);

protected:
    // Reads the GUI settings record; loads the skin when the record changed the skin choice
    // and the window exists; reads the skin's state.
    virtual bool SerializeGUIState(Serialization::IWriteDataStream& stream);
    virtual bool DeSerializeGUIState(Serialization::IReadDataStream& stream);
    virtual void DeactivateModelNow();
    virtual void ReactivateModelNow();
    // Reads the current preset's name and paths from the presets manager; run on the timer tick
    // after the presets changed.
    virtual void RefreshPresetState();
    // Runs the About skin's window modally over the editor; false when it could not be shown.
    virtual bool RunAboutDialog(AppEngine::CGUISkinAboutDialog& dialog);

private:
    class CTempState;
    class CSkinStateReader;
    struct CRegisteredActionType;

    // IPluginSkinChoiceHost
    [[nodiscard]] bool BuildSkin() override;
    // Sets the skin choice's zoom limit to the largest listed zoom at which the built editor
    // fits its screen; true when that changes the zoom shown.
    [[nodiscard]] bool FitZoomToScreen();
    void ShowSkinError(const char* message) override;
    void OpenSkinError(const char* message, std::function<void()> whenAnswered) override;
    [[nodiscard]] bool AskForSkinFile(const char* title, const char* initialPath,
                                      Core::CCharString& chosen) override;
    [[nodiscard]] bool PostSkinReload() override;
    [[nodiscard]] bool PostSkinRecovery() override;
    [[nodiscard]] bool HasWindow() const override;
    [[nodiscard]] bool IsModified() const override { return isModified; }
    void SetModified(bool modified) override;
    [[nodiscard]] bool HasHistory() const override;
    [[nodiscard]] bool IsHistoryBusy() const override;
    void RecordUndoStep() override { RecordHistoryStep(); }
    void RequestUndoStep() override { RequestHistoryStep(); }
    [[nodiscard]] Serialization::ISerializable& GetSkinState() override;

    // Connecting (AudioPluginSkinGUIConnect.cpp). The plug-in's events stop reaching the
    // editor; under the editor's lock.
    void StopFollowingPlugin();
    // What the plug-in's connection set up goes, after the window; under the editor's lock.
    void Detach();
    void Attach();
    // The action types the editor adds to its skins' action registry while connected, and
    // their withdrawal (AudioPluginSkinGUIActionTypes.cpp).
    void RegisterActionTypes();
    void RemoveActionTypes();
    // What a skin build publishes in the skin model, each only when the skin names it
    // (AudioPluginSkinGUIBindings.cpp).
    void DefineSkinVariables();
    void RegisterSkinBindings(const AppEngine::ISkinModelExposure& exposure);

    [[nodiscard]] Core::CCharString MakeSettingsTitle(const char* what) const;
    // Shows the dialog modal over the editor's window with the layout kept from its last run,
    // on page (-1: the kept one); true when the user confirmed. The layout is kept again.
    bool RunSettingsDialog(CPluginSettingsDialog& dialog, const char* what,
                           Serialization::CMemDataObject& layout, int page);

    void RunChangeNotification();
    void OnWindowCreatedForResize();
    void OnModelChanged();
    // A change of a plug-in value that presets keep as it is (the instance's nickname, say):
    // the host hears of the changed state, but the preset is not marked changed.
    void OnKeptValueChanged();
    void OnGestureEnded();
    void OnWindowCreated();
    void OnWindowDestroyed();
    // The skin window's messages: a change of the screens fits the zoom again
    // (AudioPluginSkinGUIScreen.cpp).
    void OnSkinWindowMessage(const GUI::IEvent& event);
    void RequestResize();
    // A reload the window's closing cancelled does not run, although the closing window runs
    // what was posted to it.
    void RunScheduledReload()
    {
        if (skinChoice.IsReloadPending())
            skinChoice.RunScheduledReload();
    }
    void RunSkinRecovery() { skinChoice.RunSkinRecovery(); }
    // The editor closes or lets go of its plug-in: the window goes, and with it the skin
    // recovery, its box and the loading reports still waiting for the GUI thread or for the
    // user. Takes the editor's lock only around the editor's own state.
    void CloseWindow();
    // Not under the editor's lock: the skin recovery's posted part (the recovery was cancelled
    // under the lock), its box and the loading reports go.
    void DropWaitingSkinWork();
    // Over the skin's window, else over the editor's parent.
    [[nodiscard]] Platform::WindowHandle GetSkinErrorOwner() const;
    // Off the GUI thread: runs work there (through the skin widget's invoker, else the
    // recovery's) and returns true once it has run. False on the GUI thread, or when neither
    // invoker has a window to run it: the caller then runs it itself.
    bool RunOnGUIThread(const std::function<void()>& work);
    void CloseNow();
    void ConnectNow(IPluginGUIConnections* newConnections);
    // Posts the method to the invoker as a command the invoker owns; false when refused.
    bool PostToGUIThread(System::IThreadInvoker& invoker, void (CAudioPluginSkinGUI::*method)());
    void ApplyPostedState(CTempState& state);
    void RunPresetsRefresh() { RefreshPresetState(); }
    // The preset commands' steps (AudioPluginSkinGUIPresets.cpp).
    void ClearModified();
    // "Revert" is enabled while the current preset has a file that still exists and was changed
    // since it was loaded; its event is notified when that changes.
    void UpdateRevertEnabled();
    // The bracket of a load: the undo steps before and after it, the loading guard that keeps
    // the load from marking the preset, and the change count saved with it.
    // isHostsState: the host's own state was loaded; where the history holds no step of the
    // musician's yet, it begins at that state (the current step rewritten), not before it.
    void BeginLoadBracket();
    void EndLoadBracket(bool isHostsState = false);
    // The step of a host's state read on another thread, on the GUI thread: the history's
    // beginning while it holds no step of the musician's, else a step.
    void RecordHostsStateStep();
    // No step to undo or redo: the history holds its beginning alone, or nothing.
    [[nodiscard]] bool IsHistoryAtItsBeginning() const;
    // A preset load in that bracket: the preset is unmarked.
    template<typename Load>
    bool RunPresetLoad(Load&& load);
    void ShowPresetError(const char* message, const char* caption);
    [[nodiscard]] bool SavePresetTo(const char* path);
    // False when there is no About skin or its window could not be shown.
    bool ShowSkinAbout();

    // Members in the order of construction.
    Core::TCommand<CAudioPluginSkinGUI> changeNotification{
        this, &CAudioPluginSkinGUI::RunChangeNotification};
    Core::TCommand<CAudioPluginSkinGUI> windowCreatedCommand{
        this, &CAudioPluginSkinGUI::OnWindowCreatedForResize};
    Core::CEventProvider resizeRequestEvent;
    Core::CEventProvider guiChangedEvent;
    Core::TCommand<CAudioPluginSkinGUI> modelChangedListener{this,
                                                             &CAudioPluginSkinGUI::OnModelChanged};
    Core::TCommand<CAudioPluginSkinGUI> keptValueChangedListener{
        this, &CAudioPluginSkinGUI::OnKeptValueChanged};
    Core::TCommand<CAudioPluginSkinGUI> gestureEndedListener{this,
                                                             &CAudioPluginSkinGUI::OnGestureEnded};
    Core::TCommand<CAudioPluginSkinGUI> windowCreatedListener{
        this, &CAudioPluginSkinGUI::OnWindowCreated};
    Core::TCommand<CAudioPluginSkinGUI> windowDestroyedListener{
        this, &CAudioPluginSkinGUI::OnWindowDestroyed};
    Core::TArgCommand<CAudioPluginSkinGUI, const GUI::IEvent&> skinWindowMessageListener{
        this, &CAudioPluginSkinGUI::OnSkinWindowMessage};
    Core::TCommand<CAudioPluginSkinGUI> stopUsingGlobalInput{
        this, &CAudioPluginSkinGUI::StopUsingGlobalInputSettings};
    Core::TCommand<CAudioPluginSkinGUI> stopUsingGlobalOutput{
        this, &CAudioPluginSkinGUI::StopUsingGlobalOutputSettings};
    bool isWindowCreated = false;
    bool isResizeAllowed = true;
    // A build at the zoom that fits runs inside the build that found it.
    bool isFittingZoom = false;
    bool isWindowCreatedCommandOn = false;
    Platform::WindowHandle parentWindow{};
    AppEngine::CGUISkinWidget skinWidget;
    CPluginSkinChoice skinChoice{*this};
    // Stopped with the window: no box of an opener's failure outlives it.
    CDesktopOpenerReports openerReports;
    // Carries to the GUI thread the recovery of a skin that failed while a host waited: the skin
    // widget's own invoker cannot, the widget having no window then.
    const std::unique_ptr<GUI::CMainThreadInvoker> recoveryInvoker;
    // The recovery's box while it waits for the user's answer.
    Platform::WindowHandle recoveryBox{};
    CGUIConnections connections;
    bool isConnected = false;
    bool isPeriodicCommandScheduled = false;
    // Reentrant: a posted part that takes it may run inside a locked call's message loop.
    mutable System::CCriticalSection lock;
    std::unique_ptr<System::CTimerCommandAdapter> presetsRefresh;
    // The preset's name, the user preset path, the absolute path ("Revert" reloads it) and the
    // path relative to the presets folders.
    Core::CCharString presetName;
    Core::CCharString userPresetPath;
    Core::CCharString absolutePresetPath;
    Core::CCharString relativePresetPath;
    Core::CEventProvider presetNameEvent;
    Core::CEventProvider presetPathEvent;
    // The layouts of the preset and the global settings dialogs between two openings.
    std::unique_ptr<Serialization::CMemDataObject> presetSettingsLayout;
    std::unique_ptr<Serialization::CMemDataObject> globalSettingsLayout;
    bool isModified = false;
    int32_t savedChangeCount = 0;
    Core::CEventProvider modifiedEvent;
    std::vector<std::pair<Core::CCharString, Core::CCharString>> skinVariables;
    // The action types this editor registered while connected, withdrawn on the next connect.
    std::vector<Core::CCharString> registeredActionTypes;
    // What the hosted plug-in slots keep beside this editor while it is connected.
    std::unique_ptr<IHostedSlotEditorService> slotEditorService;
    // Set while DeSerialize reads a record on another thread: the skin state goes to the
    // reader, and no skin is loaded there.
    std::unique_ptr<CSkinStateReader> postedStateReader;
    bool isReadingPostedState = false;
    bool isHostedEditor = false;
    bool isLoadingPreset = false;
    // Set while a load that BeginStateLoad bracketed runs.
    bool isStateLoadBracketed = false;
    // The enabled states of "Save" and "Revert" as the last refresh left them.
    bool isSaveEnabled = false;
    bool isRevertEnabled = false;
    Core::CEventProvider revertEnabledEvent;
    Core::CEventProvider saveEnabledEvent;
    // The MIDI-message proxy, the navigation MIDI-settings actions and the control set-up actions
    // of the loaded skin (AudioPluginSkinGUIMIDIActions.cpp); made while connected to a plug-in
    // with MIDI controller, deleted after the skin is closed.
    struct CMIDISetup;
    struct CMIDISetupDeleter
    {
        void operator()(CMIDISetup* setup) const noexcept;
    };
    std::unique_ptr<CMIDISetup, CMIDISetupDeleter> midiSetup;
    void CreateMIDISetup();
    void DestroyMIDISetup();
    // Deletes the control set-up actions of the last build, except running ones, which wait.
    void RetireControlSetupActions();
    void ShowInputControlsSettings();
    void ShowOutputControlsSettings();
    // The skin-bound actions and values (PluginSkinEditorActions.cpp). Last, so that they go
    // first: they listen to the editor's events.
    struct CEditorActionsDeleter
    {
        void operator()(CPluginSkinEditorActions* actions) const noexcept;
    };
    std::unique_ptr<CPluginSkinEditorActions, CEditorActionsDeleter> editorActions;
};

} // namespace Mirren::Audio::Plugin

// The editor's skin-bound actions and values, and what each of them runs.
#include "Mirren/Audio/PluginGUI/PluginSkinEditorActions.h"

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ModelObjectWrappers.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/ValueWrapperForms.h"
#include "Mirren/Serialization/HistoryManager.h"
#include "Mirren/System/FileSystem.h"

#include "Platform/Display.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Mirren::Audio::Plugin
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstAction;

using CEditorFlagValue = DataModel::TConstParamValueWrapper<CPluginSkinEditorActions, bool>;
using CEditorNumberValue = DataModel::TParamValueWrapper<CPluginSkinEditorActions, double>;
using CEditorConstNumberValue =
    DataModel::TConstParamValueWrapper<CPluginSkinEditorActions, double>;
using CEditorTextValue = DataModel::TStringValueWrapper<CPluginSkinEditorActions>;
using CEditorConstTextValue = DataModel::TConstStringValueWrapper<CPluginSkinEditorActions>;
// An action's enabled state, following the action.
using CActionEnabledValue = DataModel::TConstParamValueWrapper<Core::IConstEnable, bool>;

constexpr double kZoomMinPercent = 70.0;
constexpr double kZoomMaxPercent = 200.0;
// The steps of the zoom list, from the smallest zoom.
constexpr double kZoomStepPercent = 10.0;
constexpr double kZoomDefaultPercent = 100.0;

// A read-only flag of 0 and 1, with value texts (the first for 0) when texts is not null.
[[nodiscard]] CParamInfo MakeFlagInfo(const char* name, const char* texts, bool isOn)
{
    // isOn becomes the default value of the description, not a live state; the wrapper built
    // around it supplies the current one.
    CParamInfo info(DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, isOn ? 1.0 : 0.0, name);
    if (texts != nullptr)
        info.SetValueToText(new DataModel::Objects::CEnumToText(texts, 0, false), true);
    return info;
}

// The names of one skin build's actions with the actions the plug-in has, in the order of
// publication; an absent action is skipped.
struct CNamedAction
{
    // Both pointers are borrowed: the names are string literals, and the actions belong to the
    // editor's action object.
    const char* name;
    IConstAction* action;
};

// Registers action under name, followed by its ".enabled" companion when the skin names that too;
// nothing for a null action.
void PublishEditorAction(AppEngine::ISkinModel& model,
                         const AppEngine::ISkinModelExposure& exposure, const char* name,
                         IConstAction* action)
{
    // Lets PublishActions pass on whatever FindAction returns, with null standing for an action
    // this plug-in does not have.
    if (action == nullptr)
        return;
    // The caller has already settled that the skin wants this name; the companion's name is tested
    // separately below.
    static_cast<void>(model.AddConstAction(name, action, nullptr, false));
    // For "Undo" this asks for "Undo.enabled".
    const std::string enabledName = std::string(name) + ".enabled";
    if (!exposure.IsExposed(enabledName.c_str()))
        return;
    // The description's default is the state at publication. Later changes reach the skin through
    // the action's enabled-changed event, handed to the wrapper below.
    const CParamInfo info =
        MakeFlagInfo(enabledName.c_str(), DataModel::kEnabledTexts, action->IsEnabled());
    static_cast<void>(
        model.AddConstParam(enabledName.c_str(),
                            DataModel::CreateConstCaptureValueWrapper<CActionEnabledValue>(
                                action, info, &Core::IConstEnable::IsEnabled,
                                &action->GetEnabledChangedEvent(), nullptr),
                            nullptr, true));
}

} // namespace

void CAudioPluginSkinGUI::CEditorActionsDeleter::operator()(
    CPluginSkinEditorActions* actions) const noexcept
{
    // Deleting needs the complete type for the destructor to run, and this file includes it. Code
    // that sees a forward declaration alone can own the object through this deleter.
    delete actions;
}

// The initialisers ask the editor for its skin widget, so the widget must exist before this object
// is made. The actions up to revertPreset also receive the widget's thread invoker and skin data;
// the ones after it get neither. Main menu, presets menu, preset loading and the about box are
// bound to this object instead of the editor, so that their methods can check the thread first.
CPluginSkinEditorActions::CPluginSkinEditorActions(CAudioPluginSkinGUI& editor)
    : editor(editor), mainMenu(this, &CPluginSkinEditorActions::ShowMainMenu, nullptr, nullptr,
                               &editor.GetGUISkinWidget().GetThreadInvoker(),
                               &editor.GetGUISkinWidget().GetSkinData()),
      presetsMenu(this, &CPluginSkinEditorActions::ShowPresetsMenu, nullptr, nullptr,
                  &editor.GetGUISkinWidget().GetThreadInvoker(),
                  &editor.GetGUISkinWidget().GetSkinData()),
      loadPreset(this, &CPluginSkinEditorActions::LoadPresetFromDialog, nullptr, nullptr,
                 &editor.GetGUISkinWidget().GetThreadInvoker(),
                 &editor.GetGUISkinWidget().GetSkinData()),
      nextPreset(&editor, &CAudioPluginSkinGUI::SelectNextPreset, nullptr, nullptr,
                 &editor.GetGUISkinWidget().GetThreadInvoker(),
                 &editor.GetGUISkinWidget().GetSkinData()),
      previousPreset(&editor, &CAudioPluginSkinGUI::SelectPreviousPreset, nullptr, nullptr,
                     &editor.GetGUISkinWidget().GetThreadInvoker(),
                     &editor.GetGUISkinWidget().GetSkinData()),
      about(this, &CPluginSkinEditorActions::ShowAbout, nullptr, nullptr,
            &editor.GetGUISkinWidget().GetThreadInvoker(),
            &editor.GetGUISkinWidget().GetSkinData()),
      revertPreset(
          &editor, &CAudioPluginSkinGUI::RevertCurrentPreset,
          &CAudioPluginSkinGUI::IsRevertPresetEnabled, &CAudioPluginSkinGUI::GetRevertEnabledEvent,
          &editor.GetGUISkinWidget().GetThreadInvoker(), &editor.GetGUISkinWidget().GetSkinData()),
      savePreset(&editor, &CAudioPluginSkinGUI::SaveCurrentPreset,
                 &CAudioPluginSkinGUI::IsSavePresetEnabled,
                 &CAudioPluginSkinGUI::GetSaveEnabledEvent),
      savePresetAs(&editor, &CAudioPluginSkinGUI::SavePresetAs),
      saveAsUserDefault(&editor, &CAudioPluginSkinGUI::SaveAsUserDefault),
      clearUserDefault(&editor, &CAudioPluginSkinGUI::ClearUserDefault),
      userManual(&editor, &CAudioPluginSkinGUI::OpenUserManual),
      updatesPage(&editor, &CAudioPluginSkinGUI::OpenUpdatesPage),
      legalInformation(&editor, &CAudioPluginSkinGUI::ShowLegalInformation),
      copyPreset(&editor, &CAudioPluginSkinGUI::CopyPreset),
      pastePreset(&editor, &CAudioPluginSkinGUI::PastePreset,
                  &CAudioPluginSkinGUI::IsPastePresetEnabled)
{
    // These labels are more than display text: FindMenuAction compares against them exactly, so a
    // changed label must also change wherever it is looked up.
    presetsMenu.GetActionInfo().SetName("Presets");
    loadPreset.GetActionInfo().SetName("Load...");
    nextPreset.GetActionInfo().SetName("Next Preset");
    previousPreset.GetActionInfo().SetName("Previous Preset");
    about.GetActionInfo().SetName("About");
    revertPreset.GetActionInfo().SetName("Revert");
    savePreset.GetActionInfo().SetName("Save");
    savePresetAs.GetActionInfo().SetName("Save As...");
    saveAsUserDefault.GetActionInfo().SetName("Save As User Default");
    clearUserDefault.GetActionInfo().SetName("Clear User Default");
    userManual.GetActionInfo().SetName("User Manual");
    updatesPage.GetActionInfo().SetName("Check for Updates");
    legalInformation.GetActionInfo().SetName("Legal Information");
    copyPreset.GetActionInfo().SetName("Copy");
    pastePreset.GetActionInfo().SetName("Paste");
    useGlobalControlSettings.GetActionInfo().SetName("Use Global Control Settings");
    saveControlSettingsAsGlobal.GetActionInfo().SetName("Save As Global Control Settings");
    presetSettings.GetActionInfo().SetName("Preset Settings...");
    globalSettings.GetActionInfo().SetName("Global Settings...");
    reloadSkin.GetActionInfo().SetName("Reload Skin");
    // The widget now holds a pointer to a member of this object, which the destructor withdraws.
    editor.GetGUISkinWidget().SetDefaultRightClickCommand(&mainMenu, false);
}

CPluginSkinEditorActions::~CPluginSkinEditorActions()
{
    // Must happen while mainMenu still exists: the members are destroyed right after this body,
    // and a right click would then reach a dead command.
    editor.GetGUISkinWidget().SetDefaultRightClickCommand(nullptr, false);
}

void CPluginSkinEditorActions::Connect()
{
    const CGUIConnections& connections = editor.GetConnections();
    // Governs the two actions that save to a new place or as the default. Saving the current
    // preset is left out because that action asks the editor for its own enabled state.
    const bool canSave = connections.options.storeStateInHost;
    savePresetAs.SetEnabled(canSave);
    saveAsUserDefault.SetEnabled(canSave);
    const char* const manual =
        connections.dataPaths != nullptr ? connections.dataPaths->GetManualFilePath() : nullptr;
    // The order matters: null and empty paths are ruled out before the file system is asked. The
    // action stays published but disabled when there is no manual file.
    userManual.SetEnabled(manual != nullptr && *manual != '\0' && System::FileExists(manual));
    // Leaves both pointers as they are, null unless made earlier. GetUndoStateEvent and
    // GetRedoStateEvent use the manager without a check, so the actions must not be created
    // without one.
    if (connections.historyManager == nullptr)
        return;
    System::IThreadInvoker* const invoker = &editor.GetGUISkinWidget().GetThreadInvoker();
    // Created here and not in the constructor because they need the connected history manager.
    // Calling Connect again replaces the earlier pair.
    undo = std::make_unique<CAsyncAction>(
        this, &CPluginSkinEditorActions::Undo, &CPluginSkinEditorActions::CanUndo,
        &CPluginSkinEditorActions::GetUndoStateEvent, invoker, nullptr);
    redo = std::make_unique<CAsyncAction>(
        this, &CPluginSkinEditorActions::Redo, &CPluginSkinEditorActions::CanRedo,
        &CPluginSkinEditorActions::GetRedoStateEvent, invoker, nullptr);
    undo->GetActionInfo().SetName("Undo");
    redo->GetActionInfo().SetName("Redo");
}

void CPluginSkinEditorActions::Disconnect()
{
    // Both actions were tied to events that belong to the history manager, so they have to go
    // before it does. Afterwards FindAction answers null for "Undo" and "Redo".
    redo.reset();
    undo.reset();
}

IConstAction* CPluginSkinEditorActions::FindAction(const char* name)
{
    // The set-up actions and "gui.Reload" need the MIDI controller and the editor's view of its
    // messages.
    const bool hasMIDIController = editor.GetMIDIMessageProxy() != nullptr;
    const bool hasPresets = editor.GetConnections().presetsManager != nullptr;
    // Turns a preset action into null when there is no presets manager, so the skin does not get
    // it at all instead of getting a disabled one.
    const auto withPresets = [hasPresets](IConstAction& action)
    { return hasPresets ? &action : nullptr; };
    // Without a page for the new versions the skins' website action is not there at all.
    const bool hasUpdatesPage = editor.GetConnections().options.updatesPageEnabled;
    // Built anew on each call, so the answers follow the present connections. Mind the two save
    // names: "SavePreset" runs Save As, while "SaveCurrentPreset" saves in place.
    const CNamedAction actions[] = {
        {"OpenMenu", &mainMenu},
        {"OpenPresetsMenu", &presetsMenu},
        {"DisplayAbout", &about},
        {"OpenManual", &userManual},
        {"OpenWebsite", hasUpdatesPage ? &updatesPage : nullptr},
        {"OpenPresetSettings", &presetSettings},
        {"OpenGlobalSettings", &globalSettings},
        {"Undo", undo.get()},
        {"Redo", redo.get()},
        {"LoadPreset", withPresets(loadPreset)},
        {"SavePreset", withPresets(savePresetAs)},
        {"SaveCurrentPreset", withPresets(savePreset)},
        {"RevertCurrentPreset", withPresets(revertPreset)},
        {"SaveAsDefaultPreset", withPresets(saveAsUserDefault)},
        {"NextPreset", withPresets(nextPreset)},
        {"PreviousPreset", withPresets(previousPreset)},
        {"ResetPresetMIDISettings", &useGlobalControlSettings},
        {"SavePresetMIDISettingsAsGlobal", &saveControlSettingsAsGlobal},
        {"gui.Reload", hasMIDIController ? &reloadSkin : nullptr},
    };
    // A known name whose action is absent gives null, just as an unknown or null name does.
    for (const CNamedAction& entry : actions)
        if (name != nullptr && std::strcmp(entry.name, name) == 0)
            return entry.action;
    return nullptr;
}

IConstAction* CPluginSkinEditorActions::FindMenuAction(const char* label)
{
    // Unlike FindAction, this list does not test for a presets manager, an updates page or a MIDI
    // controller; undo and redo are the entries that can be null. Callers that build menus must
    // decide themselves which items to offer.
    IConstAction* const actions[] = {
        &presetsMenu,
        &loadPreset,
        &nextPreset,
        &previousPreset,
        &about,
        &revertPreset,
        &savePreset,
        &savePresetAs,
        &saveAsUserDefault,
        &clearUserDefault,
        &userManual,
        &updatesPage,
        &useGlobalControlSettings,
        &saveControlSettingsAsGlobal,
        &legalInformation,
        &copyPreset,
        &pastePreset,
        &presetSettings,
        &globalSettings,
        &reloadSkin,
        undo.get(),
        redo.get(),
    };
    // Rejected before the search, since an action that was given no label could otherwise match an
    // empty one.
    if (label == nullptr || *label == '\0')
        return nullptr;
    // The comparison is exact and case-sensitive, dots included: "Load..." finds loadPreset,
    // "Load" finds nothing.
    for (IConstAction* const action : actions)
        if (action != nullptr && std::strcmp(action->GetInfo()->GetName(), label) == 0)
            return action;
    return nullptr;
}

void CPluginSkinEditorActions::PublishValues(AppEngine::ISkinModel& model,
                                             const AppEngine::ISkinModelExposure& exposure)
{
    // Without a presets manager the "current_preset" values stay unpublished, even if the skin
    // names them.
    const bool hasPresets = editor.GetConnections().presetsManager != nullptr;
    if (hasPresets && exposure.IsExposed("current_preset.name"))
    {
        const CStringInfo info("Preset Name", nullptr, "No Name");
        static_cast<void>(
            model.AddConstString("current_preset.name",
                                 DataModel::CreateConstCaptureValueWrapper<CEditorConstTextValue>(
                                     this, info, &CPluginSkinEditorActions::GetPresetName,
                                     &editor.GetPresetNameEvent(), nullptr),
                                 nullptr, true));
    }
    // This value and "current_preset.path" are two views of one preset path, absolute and
    // relative. They share the path event, so one change refreshes both, and writing either one
    // switches the editor's current path.
    if (hasPresets && exposure.IsExposed("current_preset.absolute_path"))
    {
        const CStringInfo info("Preset Path", nullptr, "");
        static_cast<void>(
            model.AddString("current_preset.absolute_path",
                            DataModel::CreateCaptureValueWrapper<CEditorTextValue>(
                                this, info, &CPluginSkinEditorActions::GetAbsolutePresetPath,
                                &CPluginSkinEditorActions::SetAbsolutePresetPath,
                                &editor.GetPresetPathEvent(), nullptr),
                            nullptr, true));
    }
    if (hasPresets && exposure.IsExposed("current_preset.path"))
    {
        const CStringInfo info("Preset Path", nullptr, "");
        static_cast<void>(
            model.AddString("current_preset.path",
                            DataModel::CreateCaptureValueWrapper<CEditorTextValue>(
                                this, info, &CPluginSkinEditorActions::GetRelativePresetPath,
                                &CPluginSkinEditorActions::SetRelativePresetPath,
                                &editor.GetPresetPathEvent(), nullptr),
                            nullptr, true));
    }
    if (hasPresets && exposure.IsExposed("current_preset.modified"))
    {
        // The false is just the default; the getter and the modified event deliver the real flag.
        const CParamInfo info = MakeFlagInfo("Preset Modified", nullptr, false);
        static_cast<void>(
            model.AddConstParam("current_preset.modified",
                                DataModel::CreateConstCaptureValueWrapper<CEditorFlagValue>(
                                    this, info, &CPluginSkinEditorActions::IsPresetModified,
                                    &editor.GetModifiedEvent(), nullptr),
                                nullptr, true));
    }
    if (exposure.IsExposed("gui.zoom"))
    {
        // Reading and writing are not symmetric: the getter gives the zoom shown, possibly cut to
        // the screen's limit, while the setter changes the zoom the user asked for.
        CParamInfo info(DataModel::Objects::kParamTypeReal, kZoomMinPercent, kZoomMaxPercent,
                        kZoomDefaultPercent, "Zoom", "%");
        info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"),
                            true);
        static_cast<void>(
            model.AddParam("gui.zoom",
                           DataModel::CreateCaptureValueWrapper<CEditorNumberValue>(
                               this, info, &CPluginSkinEditorActions::GetZoomPercent,
                               &CPluginSkinEditorActions::SetZoomPercent, nullptr, nullptr),
                           nullptr, true));
    }
    if (exposure.IsExposed("gui.max_zoom"))
    {
        // The default is the upper bound, which is also what the getter returns while there is no
        // window to measure.
        CParamInfo info(DataModel::Objects::kParamTypeReal, kZoomMinPercent, kZoomMaxPercent,
                        kZoomMaxPercent, "Largest Zoom", "%");
        static_cast<void>(model.AddConstParam(
            "gui.max_zoom",
            DataModel::CreateConstCaptureValueWrapper<CEditorConstNumberValue>(
                this, info, &CPluginSkinEditorActions::GetMaxZoomPercent, nullptr, nullptr),
            nullptr, true));
    }
    if (exposure.IsExposed("gui.skin_file"))
    {
        // The global skin path at the moment of publication becomes the default text. A later
        // change of the global setting does not alter this description until the values are
        // published again.
        Core::CCharString globalSkin;
        editor.GetSkinChoice().GetGlobalSkinPath(globalSkin);
        const CStringInfo info("Skin File", nullptr, globalSkin.c_str());
        static_cast<void>(
            model.AddString("gui.skin_file",
                            DataModel::CreateCaptureValueWrapper<CEditorTextValue>(
                                this, info, &CPluginSkinEditorActions::GetSkinFilePath,
                                &CPluginSkinEditorActions::SetSkinFilePath, nullptr, nullptr),
                            nullptr, true));
    }
}

void CPluginSkinEditorActions::PublishActions(AppEngine::ISkinModel& model,
                                              const AppEngine::ISkinModelExposure& exposure)
{
    // Fixes the order of publication. The names must match those in FindAction's table; one that
    // is missing there is silently not published.
    static constexpr const char* kActionNames[] = {
        "OpenMenu",
        "OpenPresetsMenu",
        "DisplayAbout",
        "OpenManual",
        "OpenWebsite",
        "OpenPresetSettings",
        "OpenGlobalSettings",
        "Undo",
        "Redo",
        "LoadPreset",
        "SavePreset",
        "SaveCurrentPreset",
        "RevertCurrentPreset",
        "SaveAsDefaultPreset",
        "NextPreset",
        "PreviousPreset",
        "ResetPresetMIDISettings",
        "SavePresetMIDISettingsAsGlobal",
        "gui.Reload",
    };
    for (const char* const name : kActionNames)
    {
        // The MIDI set-up actions of this build come before "gui.Reload".
        if (std::strcmp(name, "gui.Reload") == 0)
            for (const auto& [setupName, setupAction] : editor.MakeControlSetupActions(exposure))
                PublishEditorAction(model, exposure, setupName.c_str(), setupAction);
        // Testing the name first avoids the look-up for actions the skin does not use.
        if (exposure.IsExposed(name))
            PublishEditorAction(model, exposure, name, FindAction(name));
    }
}

void CPluginSkinEditorActions::SetSkinFilePath(const char* path)
{
    const char* const newPath = path != nullptr ? path : "";
    CPluginSkinChoice& choice = editor.GetSkinChoice();
    // Writing the path already held does nothing: no reload, no undo step, and the choice between
    // global and own skin stays as it was.
    if (std::strcmp(choice.GetSkinFilePath().c_str(), newPath) == 0)
        return;
    choice.SetSkinFilePath(newPath);
    // The skin written is shown from now on, not the global one the load would take instead.
    choice.SetUsingDefaultSkin(false);
    // Posted rather than built here, so the skin whose control wrote this value is not replaced
    // during the write.
    choice.ScheduleSkinReload();
    editor.RequestHistoryStep();
}

const char* CPluginSkinEditorActions::GetSkinFilePath() const
{
    // Points into the skin choice's own string, so it is valid until that path next changes.
    return editor.GetSkinChoice().GetSkinFilePath().c_str();
}

double CPluginSkinEditorActions::GetZoomPercent() const
{
    // A stored zoom of 1.5 under a limit of 1.2 reads as 120, and the stored 1.5 is kept for a
    // larger screen.
    return editor.GetSkinChoice().GetShownZoom() * 100.0;
}

double CPluginSkinEditorActions::GetMaxZoomPercent() const
{
    return GetLargestFittingZoomPercent(true);
}

double CPluginSkinEditorActions::GetLargestFittingZoomPercent(bool isFromWindowPlace) const
{
    const Platform::WindowHandle window = editor.GetNativeHandle();
    const double zoom = editor.GetSkinChoice().GetShownZoom();
    const Core::C2DRectangle area = editor.GetWindowRectangle();
    Platform::CMonitorInfo info;
    // Without a window, a usable size or monitor data nothing can be measured, so the upper bound
    // is returned, meaning no limit. The checks also keep the divisions below from dividing by
    // zero.
    if (window == Platform::kNoWindow || zoom <= 0.0 || area.width <= 0 || area.height <= 0 ||
        !Platform::GetMonitorInfo(
            Platform::MonitorFromWindow(window, Platform::MonitorDefault::ToNearest), info))
        return kZoomMaxPercent;
    // The editor's size is proportional to the zoom.
    const Platform::CRect surround = Platform::GetSurroundOnDesktop(window);
    // The window's frame takes part of the work area, so the room left for the editor is smaller
    // by the surround on both sides.
    double roomWidth = info.work.GetWidth() - surround.left - surround.right;
    double roomHeight = info.work.GetHeight() - surround.top - surround.bottom;
    // A larger editor grows the window to the right and down from where it stands.
    if (isFromWindowPlace)
    {
        // With the work area ending at 1920, the editor starting at 1000 and 8 on the right for
        // the frame, 912 remain in width, however wide the screen is.
        roomWidth = std::min<double>(roomWidth, info.work.right - area.x - surround.right);
        roomHeight = std::min<double>(roomHeight, info.work.bottom - area.y - surround.bottom);
    }
    // The tighter direction decides. At zoom 1.0, an editor of 1000 by 600 in a room of 1900 by
    // 900 gives the ratios 1.9 and 1.5, so the result is 150.
    const double largest =
        100.0 * zoom * std::min(roomWidth / area.width, roomHeight / area.height);
    // The lower bound is returned even when the editor does not fit at it, so callers get a zoom
    // inside the published range.
    return std::clamp(largest, kZoomMinPercent, kZoomMaxPercent);
}

double CPluginSkinEditorActions::GetLargestListedZoomPercent() const
{
    // By the screen's size alone: where the window stands does not take the user's zoom.
    const double largest = GetLargestFittingZoomPercent(false);
    // The slack absorbs the rounding of the quotient.
    const double steps = std::floor((largest - kZoomMinPercent) / kZoomStepPercent + 1e-9);
    return std::max(kZoomMinPercent, kZoomMinPercent + steps * kZoomStepPercent);
}

void CPluginSkinEditorActions::SetZoomPercent(double percent)
{
    editor.GetSkinChoice().SetZoomPercent(percent);
}

bool CPluginSkinEditorActions::IsPresetModified() const
{
    return editor.IsPresetModified();
}

const char* CPluginSkinEditorActions::GetPresetName() const
{
    return editor.GetCurrentPresetName().c_str();
}

const char* CPluginSkinEditorActions::GetAbsolutePresetPath() const
{
    return editor.GetAbsolutePresetPath().c_str();
}

void CPluginSkinEditorActions::SetAbsolutePresetPath(const char* path)
{
    editor.SetCurrentPresetAbsolutePath(path);
}

const char* CPluginSkinEditorActions::GetRelativePresetPath() const
{
    return editor.GetRelativePresetPath().c_str();
}

void CPluginSkinEditorActions::SetRelativePresetPath(const char* path)
{
    editor.SetCurrentPresetPath(path);
}

bool CPluginSkinEditorActions::IsWindowStaying() const
{
    // The actions' methods that open a menu, a dialog or a box run on the invoker's thread or not
    // at all.
    return editor.GetGUISkinWidget().GetThreadInvoker().IsInvokerThread();
}

void CPluginSkinEditorActions::ShowMainMenu()
{
    // On another thread the request is dropped, not posted for later. The presets menu, the load
    // dialog and the about box below follow the same rule.
    if (IsWindowStaying())
        editor.ShowMainMenu();
}

void CPluginSkinEditorActions::ShowPresetsMenu()
{
    if (IsWindowStaying())
        editor.ShowPresetsMenu();
}

void CPluginSkinEditorActions::LoadPresetFromDialog()
{
    if (IsWindowStaying())
        editor.LoadPresetFromDialog();
}

void CPluginSkinEditorActions::ShowAbout()
{
    if (IsWindowStaying())
        editor.ShowAbout();
}

void CPluginSkinEditorActions::ShowPresetSettings()
{
    editor.ShowPresetSettingsDialog(-1);
}

void CPluginSkinEditorActions::ShowGlobalSettings()
{
    editor.ShowGlobalSettingsDialog();
}

void CPluginSkinEditorActions::UseGlobalControlSettings()
{
    editor.UseGlobalControlSettings();
}

void CPluginSkinEditorActions::SaveControlSettingsAsGlobal()
{
    editor.SaveControlSettingsAsGlobal();
}

void CPluginSkinEditorActions::ReloadSkinNow()
{
    // Marks the next build as a full reload and posts it, so the skin is not rebuilt inside the
    // call of its own action.
    editor.GetSkinChoice().ReloadSkinNow();
}

void CPluginSkinEditorActions::Undo()
{
    // The manager is fetched on each call instead of being stored, so an action that runs after
    // the connections lost it does nothing.
    if (Serialization::IHistoryManager* const history = editor.GetConnections().historyManager)
        static_cast<void>(history->Undo());
}

void CPluginSkinEditorActions::Redo()
{
    if (Serialization::IHistoryManager* const history = editor.GetConnections().historyManager)
        static_cast<void>(history->Redo());
}

bool CPluginSkinEditorActions::CanUndo() const
{
    const Serialization::IHistoryManager* const history = editor.GetConnections().historyManager;
    // Without a manager the answer is false, which leaves the undo action disabled.
    return history != nullptr && history->CanUndo();
}

bool CPluginSkinEditorActions::CanRedo() const
{
    const Serialization::IHistoryManager* const history = editor.GetConnections().historyManager;
    return history != nullptr && history->CanRedo();
}

Core::IEventProvider& CPluginSkinEditorActions::GetUndoStateEvent()
{
    // Requires a history manager. Connect guarantees it at creation by making the undo and redo
    // actions solely when one is connected.
    return editor.GetConnections().historyManager->GetCanUndoChangedEvent();
}

Core::IEventProvider& CPluginSkinEditorActions::GetRedoStateEvent()
{
    return editor.GetConnections().historyManager->GetCanRedoChangedEvent();
}

Core::ICommand* MakeEditorCommand(CAudioPluginSkinGUI& editor,
                                  void (CAudioPluginSkinGUI::*method)())
{
    // Returned as a raw pointer from new, so the receiver must take ownership. The command keeps a
    // pointer to the editor and must not run after the editor is gone.
    return new Core::TCommand<CAudioPluginSkinGUI>(&editor, method);
}

Core::ICommand* MakeEditorCommand(CAudioPluginSkinGUI& editor,
                                  void (CAudioPluginSkinGUI::*method)(int), int argument)
{
    // The argument is fixed when the command is made, so several commands can share one method and
    // differ in their number. Ownership and lifetime are as in the overload above.
    return new Core::TArgCommandWrapper<Core::TArgCommand<CAudioPluginSkinGUI, int>>(
        &editor, method, argument);
}

} // namespace Mirren::Audio::Plugin

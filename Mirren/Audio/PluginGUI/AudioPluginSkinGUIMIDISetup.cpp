// The editor's MIDI set-up commands: the menus of a parameter and of an action trigger, their
// learners and set-up windows, and the direct show of a trigger's set-up window.
#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUIMIDISetup.h"

#include "Mirren/Audio/Plugin/MIDICCMessage.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/PluginGUI/EditorMenuItems.h"
#include "Mirren/Audio/PluginGUI/GUIActionTriggerSetupDialog.h"
#include "Mirren/Audio/PluginGUI/GUIControlSetupDialog.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/Core/ValueInterfaces.h"
#include "Mirren/GUI/Menu.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Widget.h"

namespace Mirren::Audio::Plugin
{

namespace
{

// The window that owns the menus and set-up windows of a command: the top-level window of the
// owner widget, none without one.
Platform::WindowHandle GetSetupOwnerWindow(const GUI::IWidget* owner)
{
    return owner != nullptr ? GUI::GetTopLevelWindow(*owner) : Platform::kNoWindow;
}

// The window a menu is tracked for: the owner widget's own, else its top-level one.
Platform::WindowHandle GetMenuWindow(const GUI::IWidget* owner)
{
    if (owner == nullptr)
        return Platform::kNoWindow;
    const Platform::WindowHandle window = owner->GetNativeHandle();
    return window != Platform::kNoWindow ? window : GUI::GetTopLevelWindow(*owner);
}

// Holds the capture open for one run of a menu.
class CSetupCaptureScope
{
public:
    explicit CSetupCaptureScope(Core::ICapture& capture) : capture(capture)
    {
        capture.BeginCapture();
    }
    CSetupCaptureScope(const CSetupCaptureScope&) = delete;
    CSetupCaptureScope& operator=(const CSetupCaptureScope&) = delete;
    ~CSetupCaptureScope() { capture.EndCapture(); }

private:
    Core::ICapture& capture;
};

template<class Learner>
bool IsLearnerRunning(const std::unique_ptr<Learner>& learner, bool learnOnce)
{
    return learner != nullptr && learner->IsEnabled() && learner->IsLearningOnce() == learnOnce;
}

// The three learn items every MIDI menu opens with, then a separator.
template<class Command>
void AddLearnItems(GUI::IMenu& menu, Command& command)
{
    const int once =
        AddEditorMenuItem(menu, "MIDI Learn Once", [&command] { command.ChooseLearn(true); });
    menu.SetItemState(once, command.IsLearning(true));
    const int continuous =
        AddEditorMenuItem(menu, "MIDI Learn", [&command] { command.ChooseLearn(false); });
    menu.SetItemState(continuous, command.IsLearning(false));
    AddEditorMenuItem(menu, "MIDI Unlearn", [&command] { command.ChooseUnlearn(); });
    menu.AddSeparator();
}

// Builds a command's menu and tracks it at the mouse cursor, inside one capture.
template<class Command>
void TrackSetupMenu(Command& command, const GUI::IWidget* owner, Core::ICapture& capture)
{
    const CSetupCaptureScope scope(capture);
    GUI::CPopupMenu menu;
    command.BuildMenu(menu);
    static_cast<void>(menu.Track(GetMenuWindow(owner), GUI::GetCursorPosition()));
}

// Shows a set-up window top-most and brings it to the front with the focus in it: one chosen
// again while open comes forward from wherever it had gone behind (a click on the editor's
// window).
void ShowSetupDialogInFront(CGUIMIDISetupDialogBase& dialog)
{
    dialog.SetTopMost();
    dialog.SetVisible(true);
    static_cast<void>(GUI::BringWindowForward(dialog.GetNativeHandle()));
}

// Creates a set-up window owned by owner's window when it has none, then shows it in front at
// the mouse cursor.
void ShowSetupDialogAtCursor(CGUIMIDISetupDialogBase& dialog, const GUI::IWidget* owner)
{
    if (!dialog.IsCreated())
    {
        dialog.SetVisible(false);
        if (!dialog.Create(GetSetupOwnerWindow(owner)))
            return;
    }
    dialog.SetPosition(GUI::GetCursorPosition());
    ShowSetupDialogInFront(dialog);
}

} // namespace

// ---- the MIDI menu of a parameter ----

CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand::CMIDIAutomSetupMenuCommand(
    GUI::IWidget* owner, IMIDICCSetting& setting, IConstMIDICCMessage& message,
    const DataModel::Objects::IConstParamInfo& parameter, Core::ICapture& capture,
    Core::ICommand* changeNotification, Core::TIValue<bool>* usesGlobal,
    Core::ICommand* allControls, bool isOutput)
    : owner(owner), setting(setting), message(message), parameter(parameter), capture(capture),
      usesGlobal(usesGlobal), isOutput(isOutput), changeNotification(changeNotification),
      allControls(allControls),
      settingsEditedListener(this, &CMIDIAutomSetupMenuCommand::OnSettingsEdited)
{
    if (changeNotification == nullptr)
        return;
    setting.GetChangedEvent().AddListener(*changeNotification);
    if (usesGlobal != nullptr)
        usesGlobal->GetValueChangedEvent().AddListener(*changeNotification);
}

CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand::~CMIDIAutomSetupMenuCommand()
{
    if (dialog != nullptr)
        dialog->GetChangedEvent().RemoveListener(settingsEditedListener);
    dialog.reset();
    learner.reset();
    if (changeNotification == nullptr)
        return;
    if (usesGlobal != nullptr)
        usesGlobal->GetValueChangedEvent().RemoveListener(*changeNotification);
    setting.GetChangedEvent().RemoveListener(*changeNotification);
}

void CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand::Execute()
{
    TrackSetupMenu(*this, owner, capture);
}

void CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand::BuildMenu(GUI::IMenu& menu)
{
    AddLearnItems(menu, *this);
    if (isAutomationItemShown)
    {
        // An input parameter shows whether it takes part in automation, but only an output's
        // choice can be changed here.
        const int automation =
            AddEditorMenuItem(menu, isOutput ? "Enable Automation Output" : "Enable Automation",
                              [this] { ToggleAutomation(); }, isOutput);
        menu.SetItemState(automation, setting.IsAutomationEnabled());
    }
    AddEditorMenuItem(menu, isOutput ? "Control Output Settings..." : "Control Settings...",
                      [this] { ShowSetupDialog(); });
    if (allControls != nullptr)
    {
        Core::ICommand* const all = allControls;
        AddEditorMenuItem(menu,
                          isOutput ? "All Controls Output Settings..." : "All Controls Settings...",
                          [all] { all->Execute(); });
    }
}

bool CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand::IsLearning(bool learnOnce) const
{
    return IsLearnerRunning(learner, learnOnce);
}

void CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand::ChooseLearn(bool learnOnce)
{
    const bool wasLearningSo = IsLearning(learnOnce);
    StopLearning();
    if (wasLearningSo)
        return;
    learner = std::make_unique<CMIDILearner>(message, setting, learnOnce);
    learner->SetEnabled(true);
    StopUsingGlobal();
    setting.SetMIDIEnabled(true);
}

void CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand::ChooseUnlearn()
{
    StopLearning();
    setting.SetMIDIEnabled(false);
}

void CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand::ToggleAutomation()
{
    StopUsingGlobal();
    setting.SetAutomationEnabled(!setting.IsAutomationEnabled());
}

void CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand::ShowSetupDialog()
{
    if (dialog == nullptr)
    {
        dialog =
            std::make_unique<CGUIControlSetupDialog>(setting, message, parameter, capture, isOutput);
        dialog->GetChangedEvent().AddListener(settingsEditedListener);
    }
    ShowSetupDialogAtCursor(*dialog, owner);
}

void CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand::StopUsingGlobal()
{
    if (usesGlobal != nullptr)
        usesGlobal->SetValue(false);
}

void CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand::OnSettingsEdited()
{
    if (usesGlobal == nullptr)
        return;
    const CSetupCaptureScope scope(capture);
    usesGlobal->SetValue(false);
}

// ---- what the trigger commands share ----

CMIDITriggerSetupCommandBase::CMIDITriggerSetupCommandBase(
    GUI::IWidget* owner, IMIDIActionTriggerSetting& setting, IConstMIDICCMessage& message,
    const char* name, Core::ICapture& capture, Core::ICommand* changeNotification)
    : owner(owner), setting(setting), message(message), capture(capture),
      name(name != nullptr ? name : ""), changeNotification(changeNotification)
{
    if (changeNotification != nullptr)
        setting.GetChangedEvent().AddListener(*changeNotification);
}

CMIDITriggerSetupCommandBase::~CMIDITriggerSetupCommandBase()
{
    dialog.reset();
    if (changeNotification != nullptr)
        setting.GetChangedEvent().RemoveListener(*changeNotification);
}

CGUIActionTriggerSetupDialog& CMIDITriggerSetupCommandBase::GetDialog()
{
    if (dialog == nullptr)
        dialog = std::make_unique<CGUIActionTriggerSetupDialog>(setting, message, name.c_str(),
                                                                capture);
    return *dialog;
}

// ---- the MIDI menu of an action trigger ----

CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand::CMIDITriggerSetupMenuCommand(
    GUI::IWidget* owner, IMIDIActionTriggerSetting& setting, IConstMIDICCMessage& message,
    const char* name, Core::ICapture& capture, Core::ICommand* changeNotification)
    : CMIDITriggerSetupCommandBase(owner, setting, message, name, capture, changeNotification)
{
}

CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand::~CMIDITriggerSetupMenuCommand() = default;

void CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand::Execute()
{
    TrackSetupMenu(*this, owner, capture);
}

void CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand::BuildMenu(GUI::IMenu& menu)
{
    AddLearnItems(menu, *this);
    AddEditorMenuItem(menu, "Control Settings...", [this] { ShowSetupDialog(); });
}

bool CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand::IsLearning(bool learnOnce) const
{
    return IsLearnerRunning(learner, learnOnce);
}

void CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand::ChooseLearn(bool learnOnce)
{
    const bool wasLearningSo = IsLearning(learnOnce);
    learner.reset();
    if (wasLearningSo)
        return;
    learner = std::make_unique<CMIDITriggerLearner>(message, setting, learnOnce);
    learner->SetEnabled(true);
    setting.SetMIDIEnabled(true);
}

void CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand::ChooseUnlearn()
{
    learner.reset();
    setting.SetMIDIEnabled(false);
}

void CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand::ShowSetupDialog()
{
    ShowSetupDialogAtCursor(GetDialog(), owner);
}

// ---- the direct show of a trigger's set-up window ----

void CAudioPluginSkinGUI::CMIDITriggerSetupDialogCommand::Execute()
{
    CGUIActionTriggerSetupDialog& dialog = GetDialog();
    if (!dialog.IsCreated())
    {
        dialog.SetVisible(false);
        if (!dialog.Create(GetSetupOwnerWindow(owner)))
            return;
    }
    GUI::CenterWindow(dialog);
    ShowSetupDialogInFront(dialog);
}

} // namespace Mirren::Audio::Plugin

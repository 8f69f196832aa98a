// The editor's MIDI set-up commands: the MIDI menu of one parameter ("MIDI Learn Once", "MIDI
// Learn", "MIDI Unlearn", automation, the set-up windows), the MIDI menu of one action trigger, and
// the command that shows a trigger's set-up window directly.
#pragma once

#include "Mirren/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "Mirren/Audio/PluginGUI/MIDILearner.h"
#include "Mirren/Core/Command.h"

#include <memory>
#include <string>

namespace Mirren::Core
{
class ICapture;
template<typename T>
class TIValue;
} // namespace Mirren::Core

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
}

namespace Mirren::GUI
{
class IMenu;
class IWidget;
} // namespace Mirren::GUI

namespace Mirren::Audio::Plugin
{

class CGUIActionTriggerSetupDialog;
class CGUIControlSetupDialog;
class IConstMIDICCMessage;
class IMIDIActionTriggerSetting;
class IMIDICCSetting;

// Every reference a command is given (owner widget, setting, message, description, capture,
// uses-global value, commands) is borrowed and must outlive it; the command owns only its learner
// and its set-up window, and deleting the command stops the one and closes the other. The
// editor makes the menu commands anew with every skin load, the window commands with every
// connection. GUI thread only.

// The MIDI menu of one parameter, shown at the mouse cursor.
class CAudioPluginSkinGUI::CMIDIAutomSetupMenuCommand final : public Core::ICommand
{
public:
    // owner (may be null) is the widget whose window the menu and the set-up window belong to.
    // changeNotification (may be null) listens to the setting's changes and to those of
    // usesGlobal; usesGlobal (may be null) is the preset's "follows the global settings" choice
    // for the parameter's side, turned off by any learn, automation toggle or edit;
    // allControls (may be null) opens the settings of every control of that side.
    CMIDIAutomSetupMenuCommand(GUI::IWidget* owner, IMIDICCSetting& setting,
                               IConstMIDICCMessage& message,
                               const DataModel::Objects::IConstParamInfo& parameter,
                               Core::ICapture& capture, Core::ICommand* changeNotification,
                               Core::TIValue<bool>* usesGlobal, Core::ICommand* allControls,
                               bool isOutput);
    CMIDIAutomSetupMenuCommand(const CMIDIAutomSetupMenuCommand&) = delete;
    CMIDIAutomSetupMenuCommand& operator=(const CMIDIAutomSetupMenuCommand&) = delete;
    ~CMIDIAutomSetupMenuCommand() override;

    // Shows the menu at the mouse cursor and does what was chosen, inside one capture.
    void Execute() override;

    // The menu of the transport's play and record settings has no automation item.
    void SetAutomationItemShown(bool isShown) noexcept { isAutomationItemShown = isShown; }

    // The menu as Execute shows it: the items, their ticks and greyed states, each item running
    // its choice.
    void BuildMenu(GUI::IMenu& menu);
    // The choices. A learn item toggles: choosing the mode that is learning stops it.
    void ChooseLearn(bool learnOnce);
    void ChooseUnlearn();
    void ToggleAutomation();
    void ShowSetupDialog();

    // Whether a learn runs, in once or continuous mode.
    [[nodiscard]] bool IsLearning(bool learnOnce) const;
    [[nodiscard]] CGUIControlSetupDialog* GetSetupDialog() const noexcept { return dialog.get(); }

private:
    void StopLearning() { learner.reset(); }
    void StopUsingGlobal();
    // The set-up window's edit listener: the side stops following the global settings, inside
    // the capture.
    void OnSettingsEdited();

    GUI::IWidget* const owner;
    IMIDICCSetting& setting;
    IConstMIDICCMessage& message;
    const DataModel::Objects::IConstParamInfo& parameter;
    Core::ICapture& capture;
    Core::TIValue<bool>* const usesGlobal;
    const bool isOutput;
    std::unique_ptr<CMIDILearner> learner;
    std::unique_ptr<CGUIControlSetupDialog> dialog;
    Core::ICommand* const changeNotification;
    Core::ICommand* const allControls;
    Core::TCommand<CMIDIAutomSetupMenuCommand> settingsEditedListener;
    bool isAutomationItemShown = true;
};

// What the two trigger commands share: the trigger, the message its learners and window read,
// its display name (copied), the capture, the set-up window (made on first use) and the change
// notification (may be null), which listens to the trigger's changes while the command lives.
class CMIDITriggerSetupCommandBase
{
public:
    CMIDITriggerSetupCommandBase(const CMIDITriggerSetupCommandBase&) = delete;
    CMIDITriggerSetupCommandBase& operator=(const CMIDITriggerSetupCommandBase&) = delete;

    [[nodiscard]] IMIDIActionTriggerSetting& GetSetting() const noexcept { return setting; }
    [[nodiscard]] CGUIActionTriggerSetupDialog* GetSetupDialog() const noexcept
    {
        return dialog.get();
    }

protected:
    CMIDITriggerSetupCommandBase(GUI::IWidget* owner, IMIDIActionTriggerSetting& setting,
                                 IConstMIDICCMessage& message, const char* name,
                                 Core::ICapture& capture, Core::ICommand* changeNotification);
    // Closes the window first.
    ~CMIDITriggerSetupCommandBase();

    // The set-up window, made on first use.
    [[nodiscard]] CGUIActionTriggerSetupDialog& GetDialog();

    GUI::IWidget* const owner;
    IMIDIActionTriggerSetting& setting;
    IConstMIDICCMessage& message;
    Core::ICapture& capture;

private:
    const std::string name;
    std::unique_ptr<CGUIActionTriggerSetupDialog> dialog;
    Core::ICommand* const changeNotification;
};

// The MIDI menu of one action trigger (next or previous preset, tap tempo ...), shown at the
// mouse cursor. A trigger has no uses-global choice.
class CAudioPluginSkinGUI::CMIDITriggerSetupMenuCommand final : public Core::ICommand,
                                                               public CMIDITriggerSetupCommandBase
{
public:
    CMIDITriggerSetupMenuCommand(GUI::IWidget* owner, IMIDIActionTriggerSetting& setting,
                                 IConstMIDICCMessage& message, const char* name,
                                 Core::ICapture& capture, Core::ICommand* changeNotification);
    ~CMIDITriggerSetupMenuCommand() override;

    void Execute() override;

    void BuildMenu(GUI::IMenu& menu);
    void ChooseLearn(bool learnOnce);
    void ChooseUnlearn();
    void ShowSetupDialog();

    [[nodiscard]] bool IsLearning(bool learnOnce) const;

private:
    std::unique_ptr<CMIDITriggerLearner> learner;
};

// Shows one trigger's set-up window centred over its owner's window (the screen without one):
// the navigation items "Next Preset MIDI Settings..." and the like.
class CAudioPluginSkinGUI::CMIDITriggerSetupDialogCommand final
    : public Core::ICommand,
      public CMIDITriggerSetupCommandBase
{
public:
    CMIDITriggerSetupDialogCommand(GUI::IWidget* owner, IMIDIActionTriggerSetting& setting,
                                   IConstMIDICCMessage& message, const char* name,
                                   Core::ICapture& capture, Core::ICommand* changeNotification)
        : CMIDITriggerSetupCommandBase(owner, setting, message, name, capture,
                                       changeNotification)
    {
    }

    void Execute() override;
};

} // namespace Mirren::Audio::Plugin

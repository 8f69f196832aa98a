// Popup menus, message boxes and common dialogs on the headless desktop: each is answered by the
// test's script, which sees what the call asks; a call without a script is reported as a failure
// and answered as a cancel instead of waiting for a person.
#pragma once

#include "Platform/DialogProvider.h"

#include <functional>
#include <string>
#include <vector>

namespace Platform::Headless
{

// Answers popup menus: sees the items, their texts and states, and answers the positions down to
// the item chosen, or an empty choice to cancel. An empty function unsets it.
using MenuChooser = std::function<MenuChoice(const CMenuRequest&)>;
void SetMenuChooser(MenuChooser chooser);

// The choice that opens the sub-menus and picks the item shown with these labels (the text
// without mnemonic marks or shortcut, Menu.h's ParseMenuText), in order; empty when a label is
// not found at its level.
[[nodiscard]] MenuChoice FindMenuChoice(const std::vector<CMenuItemView>& items,
    const std::vector<std::string>& labels);

// Answers message boxes (the button's id), file dialogs, the folder browser and the colour
// chooser. A kind left empty is unscripted. A box opened without waiting (OpenMessageBox) is
// answered as it is shown: its caller is told the answer before the call returns.
struct CDialogResponder
{
    std::function<int(const CMessageBoxRequest&)> messageBox;
    std::function<CFileAnswer(const CFileRequest&)> file;
    std::function<std::optional<std::string>(const CFolderRequest&)> folder;
    std::function<CColorAnswer(const CColorRequest&)> color;
};
void SetDialogResponder(CDialogResponder responder);

// Told of each menu or dialog shown without a script, with what it was. Without one (and after
// Reset) the failure is written to the error stream and the process stops, so that the test
// fails instead of waiting for a person.
using UnscriptedReporter = std::function<void(const std::string& what)>;
void SetUnscriptedReporter(UnscriptedReporter reporter);

// Clicks the window's close box with injected mouse input and delivers what it makes: the
// default procedure turns the click into Msg::SysCommand with SysCommand::Close, which it obeys
// unless the system menu's close command is greyed (Menu.h). False when the window shows no close
// box (no caption with Style::SysMenu, or too small for one).
bool PressCloseBox(WindowHandle window);

// The sound types MessageBeep was asked for since Reset, in order.
[[nodiscard]] std::vector<std::uint32_t> GetMessageBeeps();

} // namespace Platform::Headless

// Who shows the system's popup menus, message boxes and common dialogs: one provider per process,
// installed by the backend (the headless desktop's answers come from the test's script). The
// window system turns the calls of Menu.h, MessageBox.h and CommonDialogs.h into the requests
// below and applies the answers.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform
{

// An item of a shown menu, as the person choosing sees it.
struct CMenuItemView
{
    std::uint32_t type = 0;
    std::uint32_t state = 0;
    std::uint32_t id = 0;
    // The item's text as given (Menu.h's ParseMenuText says what it shows).
    std::string text;
    bool hasSubMenu = false;
    std::vector<CMenuItemView> subItems;
};

struct CMenuRequest
{
    WindowHandle owner = kNoWindow;
    // Screen point, physical pixels.
    CPoint point;
    unsigned flags = 0;
    std::vector<CMenuItemView> items;
};

// A choice: the positions from the shown menu down through the sub-menus each opens, the last
// naming the item chosen. Empty: the menu was cancelled.
using MenuChoice = std::vector<int>;

struct CMessageBoxRequest
{
    WindowHandle owner = kNoWindow;
    std::string text;
    std::string caption;
    std::uint32_t flags = 0;
};

struct CFileRequest
{
    bool isSave = false;
    WindowHandle owner = kNoWindow;
    // Name and pattern pairs in display order.
    std::vector<std::pair<std::string, std::string>> filters;
    // 1-based, as the record holds it; 0 is the custom filter.
    std::uint32_t filterIndex = 0;
    std::string initialFolder;
    // The file buffer's text when the dialog opens.
    std::string fileName;
    std::string title;
    std::string defaultExtension;
    std::uint32_t flags = 0;
};

struct CFileAnswer
{
    // Null: cancelled.
    std::optional<std::string> path;
    // 1-based; 0 keeps the request's.
    std::uint32_t filterIndex = 0;
};

struct CFolderRequest
{
    WindowHandle owner = kNoWindow;
    std::string title;
    std::uint32_t flags = 0;
    // What the dialog's callback selected when it was told the dialog had opened; empty for none.
    std::string initialSelection;
};

struct CColorRequest
{
    WindowHandle owner = kNoWindow;
    ColorRef initialColor = 0;
    std::uint32_t flags = 0;
    ColorRef customColors[16] = {};
    // Shows a colour the person tries to the dialog's hook while the dialog is open; a provider
    // that calls it leaves those colours out of CColorAnswer::tried.
    std::function<void(ColorRef)> preview;
};

struct CColorAnswer
{
    // Each colour the person tries, in order, shown to the dialog's hook.
    std::vector<ColorRef> tried;
    // Null: cancelled.
    std::optional<ColorRef> chosen;
    // The custom colours as the person left them; null keeps the request's.
    std::optional<std::vector<ColorRef>> customColors;
};

// Every call comes on the GUI thread and returns when the menu or dialog is closed, except
// OpenMessageBox.
class IDialogProvider
{
public:
    [[nodiscard]] virtual MenuChoice ChooseMenuItem(const CMenuRequest& request) = 0;
    // The id of the button pressed; 0 when no box could be shown.
    [[nodiscard]] virtual int ShowMessageBox(const CMessageBoxRequest& request) = 0;
    // Shows the box and returns at once: its window, which closes itself when a button or its
    // close box is pressed and goes with its owner; none when the box was answered as it was
    // shown (a scripted desktop) or could not be shown. answered (may be empty) is told the id
    // of the button pressed, on the GUI thread, once the box is answered; never when the box
    // goes unanswered.
    [[nodiscard]] virtual WindowHandle OpenMessageBox(const CMessageBoxRequest& request,
                                                      std::function<void(int)> answered) = 0;
    [[nodiscard]] virtual CFileAnswer ChooseFile(const CFileRequest& request) = 0;
    // Null: cancelled.
    [[nodiscard]] virtual std::optional<std::string> ChooseFolder(
        const CFolderRequest& request) = 0;
    [[nodiscard]] virtual CColorAnswer ChooseColor(const CColorRequest& request) = 0;
    // MessageBeep's sound type; nothing need sound.
    virtual void Beep(std::uint32_t type) = 0;
    virtual ~IDialogProvider() {}
};

// Not owned; it must outlive every use. Null: menus and dialogs cannot be shown and their calls
// fail.
void SetDialogProvider(IDialogProvider* provider) noexcept;
[[nodiscard]] IDialogProvider* GetDialogProvider() noexcept;

} // namespace Platform

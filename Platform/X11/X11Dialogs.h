// Inside the X11 backend: the provider of the system's menus and dialogs, made of windows of our
// own: the popup menu (pointer and keyboard grabbed, chosen by mouse or keys, sub-menus beside
// their items), the message box and the file, folder and colour dialogs. Without an open display
// requests go to the provider installed before it.
#pragma once

#include "Platform/DialogProvider.h"

#include <cstdint>
#include <functional>

namespace Platform::X11
{

// The popup menu's layout, in physical pixels from the menu window's top-left corner.
inline constexpr int kMenuBorder = 2;
inline constexpr int kMenuItemHeight = 22;
inline constexpr int kMenuSeparatorHeight = 9;
inline constexpr int kMenuMinWidth = 120;
// The classes of popup menu windows, of the file and folder dialog and of its list of entries
// (whose text is the entries shown, one a line).
inline constexpr const char* kMenuWindowClass = "Mirren.X11.Menu";
inline constexpr const char* kFileDialogWindowClass = "Mirren.X11.FileDialog";
inline constexpr const char* kFileListWindowClass = "Mirren.X11.FileList";
inline constexpr const char* kMessageBoxWindowClass = "Mirren.X11.MessageBox";
inline constexpr const char* kColorDialogWindowClass = "Mirren.X11.ColorDialog";

// Shows a dialog window of ours with the focus in it (a text box given the focus opens with its
// text selected) and runs it modally: its owner disabled meanwhile, the control with the focus
// getting it back when the dialog is activated again after another window was, Return and
// Escape handed to the callbacks wherever the focus is in it, until isDone is set, the window is
// destroyed or a quit request comes (left queued for the loop around). Destroys the window.
void RunModalWindow(WindowHandle dialog, WindowHandle focus, WindowHandle owner, const bool& isDone,
                    const std::function<void()>& onReturn, const std::function<void()>& onEscape);
// A shown child of a dialog window of ours: a control of the class with its text and id.
WindowHandle MakeDialogChild(const char* className, const char* text, std::uint32_t style, int id,
                             const CRect& rect, WindowHandle dialog);

class CX11DialogProvider : public IDialogProvider
{
public:
    // earlier: the provider installed before (not owned; may be null).
    explicit CX11DialogProvider(IDialogProvider* earlier) : earlier(earlier) {}

    MenuChoice ChooseMenuItem(const CMenuRequest& request) override;
    int ShowMessageBox(const CMessageBoxRequest& request) override;
    WindowHandle OpenMessageBox(const CMessageBoxRequest& request,
                                std::function<void(int)> answered) override;
    CFileAnswer ChooseFile(const CFileRequest& request) override;
    std::optional<std::string> ChooseFolder(const CFolderRequest& request) override;
    CColorAnswer ChooseColor(const CColorRequest& request) override;
    void Beep(std::uint32_t type) override;

    [[nodiscard]] IDialogProvider* GetEarlier() const noexcept { return earlier; }

private:
    IDialogProvider* const earlier;
};

} // namespace Platform::X11

// Dialogs made from templates of our own (a header and items in dialog units), their dialog
// procedures and default processing, and the keyboard of a dialog: Tab through the tab stops,
// Enter for the default button, Escape for Cancel. Dialog units have fixed base units here, so
// that layouts are the same on every machine.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{

// The class of dialog windows.
inline constexpr const char* kDialogClass = "#32770";

// Dialog styles (beside the window styles of the header).
namespace Ds
{
inline constexpr std::uint32_t SysModal = 0x0002;
inline constexpr std::uint32_t ModalFrame = 0x0080;
// Centred on the owner, or on the primary monitor's work area without one.
inline constexpr std::uint32_t Center = 0x0800;
} // namespace Ds

// The ids of the standard buttons, which message boxes also answer.
namespace DialogId
{
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
inline constexpr int Close = 8;
inline constexpr int Help = 9;
inline constexpr int TryAgain = 10;
inline constexpr int Continue = 11;
} // namespace DialogId

// Dialog messages: Dm::GetDefId answers the default button's id in the low word and
// kHasDefaultId in the high word (0 without one); Dm::SetDefId (wParam the id) makes it so.
namespace Dm
{
inline constexpr MessageId GetDefId = 0x0400;
inline constexpr MessageId SetDefId = 0x0401;
inline constexpr unsigned kHasDefaultId = 0x534B;
} // namespace Dm

// The system class atoms of a template's items.
namespace DialogAtom
{
inline constexpr std::uint16_t Button = 0x0080;
inline constexpr std::uint16_t Edit = 0x0081;
inline constexpr std::uint16_t Static = 0x0082;
inline constexpr std::uint16_t ComboBox = 0x0085;
} // namespace DialogAtom

// A control of a dialog: its window styles (Style::Child is added), place and size in dialog
// units inside the dialog's client area, id, class and text (UTF-8).
struct CDialogItemTemplate
{
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint16_t id = 0;
    std::uint16_t classAtom = DialogAtom::Static;
    std::string text;
};

// A dialog: its window and Ds styles, its place (relative to the owner's client area) and its
// client size in dialog units, its caption (UTF-8) and controls in tab order.
struct CDialogTemplate
{
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string caption;
    std::vector<CDialogItemTemplate> items;
};

// A dialog procedure answers non-zero for a message it handled; zero leaves it to the default
// dialog processing. Its answer to Msg::InitDialog says whether the dialog focuses the control
// it was given.
using DialogProcedure = std::intptr_t (*)(WindowHandle dialog, MessageId message, WParam wParam,
    LParam lParam);

// Makes the dialog (owned by owner) and its controls, sends the procedure Msg::InitDialog with
// the first tab stop and parameter, then shows the dialog when its template has Style::Visible.
// Null when the dialog or a control cannot be made (nothing is left behind) or procedure is null.
[[nodiscard]] WindowHandle CreateDialogIndirectParam(ModuleHandle module,
    const CDialogTemplate& dialogTemplate, WindowHandle owner, DialogProcedure procedure,
    LParam parameter);
// The default dialog processing: Msg::Close becomes Msg::Command with DialogId::Cancel, the
// Dm messages keep the default button, everything else goes to DefWindowProc.
LResult DefDlgProc(WindowHandle dialog, MessageId message, WParam wParam, LParam lParam);

// When the message is for the dialog or a window in it, handles it as a dialog does and answers
// true: Tab and Shift+Tab move the focus through the shown and enabled Style::TabStop controls
// (unless the focused control asks for tabs), Enter clicks the default button (Dm::GetDefId, else
// the Bs::DefPushButton control) or sends Msg::Command with DialogId::Ok, Escape sends it with
// DialogId::Cancel; other messages are translated and dispatched (Space clicks a focused button
// itself). False for a message of another window.
bool IsDialogMessage(WindowHandle dialog, const CMessage& message);

// The next (or previous) shown and enabled tab stop after control, wrapping; the first one for a
// null control. Null when there is none.
[[nodiscard]] WindowHandle GetNextDlgTabItem(WindowHandle dialog, WindowHandle control,
    bool previous);
// The dialog's child with that id; null when there is none.
[[nodiscard]] WindowHandle GetDlgItem(WindowHandle dialog, int id);

// Fixed base units: 8 pixels across (low word) and 16 down (high word). A dialog unit is a
// quarter of the first and an eighth of the second.
inline constexpr int kDialogBaseUnitX = 8;
inline constexpr int kDialogBaseUnitY = 16;
[[nodiscard]] long GetDialogBaseUnits();
// The rectangle's dialog units converted to pixels.
bool MapDialogRect(WindowHandle dialog, CRect& rect);
// number * numerator / denominator, rounded half away from zero; -1 when denominator is 0 or the
// result does not fit.
[[nodiscard]] int MulDiv(int number, int numerator, int denominator);

} // namespace Platform

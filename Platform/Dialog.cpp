// Dialogs from templates: making the dialog window and its controls, the dialog class whose
// procedure hands each message to the dialog procedure first, and dialog units.
#include "Platform/Dialog.h"

#include "Platform/ControlSupport.h"
#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Display.h"
#include "Platform/Focus.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Metrics.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <cstdlib>

namespace Platform
{

namespace
{

// What a dialog window keeps between messages. DialogWindowProcedure gets it from EnterControl and
// fills in the procedure; DefDlgProc looks it up again by window handle for the default button's
// id.
struct CDialogState : CControlState
{
    DialogProcedure procedure = nullptr;
    // Dm::SetDefId's id; 0 until set.
    int defaultId = 0;
};

// What the dialog window's creation carries to its procedure.
struct CDialogCreation
{
    DialogProcedure procedure = nullptr;
};

// Null for any other atom, which makes MakeControls fail and with it the whole dialog.
const char* GetItemClass(std::uint16_t atom)
{
    switch (atom)
    {
    case DialogAtom::Button:
        return kButtonClass;
    case DialogAtom::Edit:
        return kEditClass;
    case DialogAtom::Static:
        return kStaticClass;
    case DialogAtom::ComboBox:
        return kComboBoxClass;
    default:
        return nullptr;
    }
}

CRect ToPixels(int x, int y, int width, int height)
{
    // The edges are converted, not the sizes, and the width is what lies between them: x 10 and
    // width 50 become 20 and 120, 100 pixels wide.
    CRect rect{x, y, x + width, y + height};
    MapDialogRect(kNoWindow, rect);
    return rect;
}

// The dialog's window rectangle on the screen: its client size from the template, placed
// relative to the owner's client area, or centred with Ds::Center.
CRect PlaceDialog(const CDialogTemplate& dialogTemplate, WindowHandle owner)
{
    const CRect client = ToPixels(dialogTemplate.x, dialogTemplate.y, dialogTemplate.width,
        dialogTemplate.height);
    // Starts from the bare client size and lets AdjustWindowRectEx add the frame. That may move
    // the left and top edges as well, so only the resulting width and height are used, and the
    // position is worked out separately.
    CRect rect{0, 0, client.GetWidth(), client.GetHeight()};
    AdjustWindowRectEx(rect, dialogTemplate.style, false, dialogTemplate.exStyle);
    const int width = rect.GetWidth();
    const int height = rect.GetHeight();
    CPoint place{client.left, client.top};
    if ((dialogTemplate.style & Ds::Center) != 0)
    {
        CRect area;
        if (owner == kNoWindow || !GetWindowRect(owner, area))
        {
            CMonitorInfo info;
            area = GetMonitorInfo(GetPrimaryMonitor(), info) ? info.work : CRect{};
        }
        // Centres the outer size, frame included: a 300 pixel wide dialog in an area from 100 to
        // 900 starts at 100 + (800 - 300) / 2 = 350.
        place = {area.left + (area.GetWidth() - width) / 2,
            area.top + (area.GetHeight() - height) / 2};
    }
    else if (owner != kNoWindow)
    {
        CPoint origin;
        ClientToScreen(owner, origin);
        place = {origin.x + place.x, origin.y + place.y};
    }
    return {place.x, place.y, place.x + width, place.y + height};
}

// Creates the controls in template order and stops at the first that fails. Those already made are
// left in place; the caller destroys the dialog, and they go with it.
bool MakeControls(WindowHandle dialog, const CDialogTemplate& dialogTemplate, ModuleHandle module)
{
    for (const CDialogItemTemplate& item : dialogTemplate.items)
    {
        const char* const className = GetItemClass(item.classAtom);
        if (className == nullptr)
            return false;
        const CRect rect = ToPixels(item.x, item.y, item.width, item.height);
        const WindowHandle control = CreateWindowEx(item.exStyle, className, item.text.c_str(),
            item.style | Style::Child, rect.left, rect.top, rect.GetWidth(), rect.GetHeight(),
            dialog, item.id, module, nullptr);
        if (control == kNoWindow)
            return false;
    }
    return true;
}

} // namespace

LResult DialogWindowProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    LResult result = 0;
    CDialogState* const state = EnterControl<CDialogState>(window, id, wParam, lParam, result);
    if (state == nullptr)
        return result;
    // The creation record points to a local of CreateDialogIndirectParam, valid only while
    // CreateWindowEx runs, so the procedure is copied out here. As this happens before the call
    // below, the dialog procedure is already given Msg::NcCreate itself.
    if (id == Msg::NcCreate && lParam != 0)
    {
        const auto* const record = reinterpret_cast<const CCreateRecord*>(lParam);
        if (const auto* const creation = static_cast<const CDialogCreation*>(
                record->lpCreateParams))
            state->procedure = creation->procedure;
    }
    // The procedure may destroy the dialog: the state is not read after the call.
    const DialogProcedure procedure = state->procedure;
    // A non-zero answer is returned as the result of the message, and the default processing is
    // skipped.
    if (procedure != nullptr)
        if (const std::intptr_t answer = procedure(window, id, wParam, lParam); answer != 0)
            return answer;
    return DefDlgProc(window, id, wParam, lParam);
}

WindowHandle CreateDialogIndirectParam(ModuleHandle module, const CDialogTemplate& dialogTemplate,
    WindowHandle owner, DialogProcedure procedure, LParam parameter)
{
    if (procedure == nullptr)
        return kNoWindow;
    const CRect rect = PlaceDialog(dialogTemplate, owner);
    CDialogCreation creation{procedure};
    // The dialog is made hidden even if the template asks for it to be visible, so that its
    // controls are in place and Msg::InitDialog has been handled before it is shown.
    const std::uint32_t style = dialogTemplate.style & ~Style::Visible;
    const WindowHandle dialog = CreateWindowEx(dialogTemplate.exStyle, kDialogClass,
        dialogTemplate.caption.c_str(), style, rect.left, rect.top, rect.GetWidth(),
        rect.GetHeight(), owner, 0, module, &creation);
    if (dialog == kNoWindow)
        return kNoWindow;
    if (!MakeControls(dialog, dialogTemplate, module))
    {
        DestroyWindow(dialog);
        return kNoWindow;
    }
    const WindowHandle firstTabStop = GetNextDlgTabItem(dialog, kNoWindow, false);
    const LResult focusIt =
        SendMessage(dialog, Msg::InitDialog, static_cast<WParam>(firstTabStop), parameter);
    // The procedure may have destroyed the dialog while handling Msg::InitDialog, in which case
    // the handle must not be shown, focused or returned.
    if (!IsWindow(dialog))
        return kNoWindow;
    if ((dialogTemplate.style & Style::Visible) != 0)
        ShowWindow(dialog, Show::Show);
    // A zero answer means that the procedure has chosen the focus itself, so it is left alone.
    if (focusIt != 0 && firstTabStop != kNoWindow)
        SetFocus(firstTabStop);
    return dialog;
}

LResult DefDlgProc(WindowHandle dialog, MessageId message, WParam wParam, LParam lParam)
{
    switch (message)
    {
    case Msg::Close:
        // Closing destroys nothing here. The command is sent to the dialog window and so passes
        // through the dialog procedure, which decides what cancelling means. The Cancel button's
        // handle goes along, null if the dialog has none.
        SendMessage(dialog, Msg::Command, MakeCommandParam(DialogId::Cancel, Bn::Clicked),
            ToLParam(GetDlgItem(dialog, DialogId::Cancel)));
        return 0;
    case Dm::GetDefId:
        // The high word marks a real answer, so the result is non-zero whenever an id is set. An
        // id of 0 counts as no default button.
        if (const auto* const state = FindControlStateOf<CDialogState>(dialog);
            state != nullptr && state->defaultId != 0)
            return MakeLParam(state->defaultId, static_cast<int>(Dm::kHasDefaultId));
        return 0;
    case Dm::SetDefId:
        if (auto* const state = FindControlStateOf<CDialogState>(dialog))
            state->defaultId = static_cast<int>(wParam);
        return 1;
    default:
        return DefWindowProc(dialog, message, wParam, lParam);
    }
}

WindowHandle GetDlgItem(WindowHandle dialog, int id)
{
    // Looks at direct children only, not at windows inside them. When several share an id, the
    // first in sibling order is returned.
    for (WindowHandle child = GetWindow(dialog, Gw::Child); child != kNoWindow;
         child = GetWindow(child, Gw::HwndNext))
        if (GetWindowLongPtr(child, Gwlp::Id) == id)
            return child;
    return kNoWindow;
}

long GetDialogBaseUnits()
{
    return static_cast<long>(MakeLParam(kDialogBaseUnitX, kDialogBaseUnitY));
}

bool MapDialogRect(WindowHandle, CRect& rect)
{
    // With the fixed base units both factors come to 2 (8 / 4 and 16 / 8), so (10, 20, 60, 34)
    // becomes (20, 40, 120, 68). The window is not consulted, which is why ToPixels can pass none.
    const auto mapX = [](int units) { return MulDiv(units, kDialogBaseUnitX, 4); };
    const auto mapY = [](int units) { return MulDiv(units, kDialogBaseUnitY, 8); };
    rect = {mapX(rect.left), mapY(rect.top), mapX(rect.right), mapY(rect.bottom)};
    return true;
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product is taken in 64 bits, which holds that of any two ints, so only the final result
    // needs a range check.
    const std::int64_t product = std::int64_t{number} * numerator;
    const std::int64_t divisor = denominator;
    const bool isNegative = (product < 0) != (divisor < 0);
    // Adding half the divisor to the magnitude rounds halves up, and putting the sign back
    // afterwards makes that away from zero. 7 * 1 / 2 gives (7 + 1) / 2 = 4, and -7 * 1 / 2 gives
    // -4.
    const std::int64_t magnitude =
        (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
    const std::int64_t result = isNegative ? -magnitude : magnitude;
    if (result > INT32_MAX || result < INT32_MIN)
        return -1;
    return static_cast<int>(result);
}

} // namespace Platform

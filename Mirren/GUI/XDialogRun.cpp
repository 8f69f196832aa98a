// Running the message box: the dialog made from the template, its own modal loop, the dialog
// procedure with its countdown, disabled-delay and close timers, colours, and Ctrl+C copying.
#include "Mirren/GUI/XDialogTemplate.h"

#include "Mirren/System/Clipboard.h"
#include "Mirren/System/ClipboardFormats.h"
#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Dialog.h"
#include "Platform/Drawing.h"
#include "Platform/Focus.h"
#include "Platform/GdiFlags.h"
#include "Platform/Icon.h"
#include "Platform/Keyboard.h"
#include "Platform/Menu.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Module.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Mirren::GUI
{

namespace
{

// Shows a message box built from an in-memory template and blocks in its own message loop until a
// handler stores a result. Run passes the object through creation to DialogProcedure, which keeps
// the pointer in the dialog's user data so that later messages, and the icon's replaced procedure,
// can find it. Button clicks and an expired countdown both arrive as command messages and pass
// through OnCommand, which calls End for those that close the box. Run then sees the done flag,
// enables the owner again and destroys the dialog, so the object must outlive that loop.
constexpr std::uintptr_t kCountdownTimer = 1;
constexpr std::uintptr_t kDisabledTimer = 2;
constexpr std::uintptr_t kCloseTimer = 3;
constexpr unsigned kBoxTimerPeriodMs = 1000;
constexpr int kLastBoxButtonId = 26;
constexpr int kCloseCommandId = 8;
constexpr std::size_t kMaxBoxCaptionBytes = 1023;
constexpr unsigned kBoxCopyKey = 'C';
constexpr const char* kCopySeparator = "---------------------------\r\n";
// What the copy reads of the caption, the message and each button.
constexpr std::size_t kCopyCaptionBytes = 1000;
constexpr std::size_t kCopyMessageBytes = 4000;
// Ampersands count towards this limit, because the copy drops them only after the cut.
constexpr std::size_t kCopyButtonBytes = 199;
// A press on the caption or frame comes as a message of its own, so it needs this id to stop the
// countdown as a press in the client area does.
constexpr Platform::MessageId kNcLButtonDown =
    Platform::Msg::LButtonDown - Platform::Msg::NcMouseOffset;

// Accepts a missing control and answers false, so callers can pass GetDlgItem's result unchecked.
// The class says nothing of the style: a Win32 check box is of the button class too.
bool IsBoxButton(Platform::WindowHandle control)
{
    return control != Platform::kNoWindow &&
           Platform::GetClassName(control) == Platform::kButtonClass;
}

// The window's text cut to maxBytes, never inside a character.
std::string ReadWindowText(Platform::WindowHandle window, std::size_t maxBytes)
{
    return CutAtCharacter(Platform::GetWindowText(window).c_str(), maxBytes).c_str();
}

} // namespace

// Returns what End stored, or kClosed when the dialog cannot be created. After a quit message it
// returns the result member as it stands.
int CXDialogTemplate::Run()
{
    Platform::CDialogTemplate dialogTemplate;
    dialogTemplate.style = style;
    dialogTemplate.width = widthUnits;
    dialogTemplate.height = heightUnits;
    dialogTemplate.caption = CutAtCharacter(title.c_str(), kMaxBoxCaptionBytes).c_str();
    for (const std::unique_ptr<CXDialogItem>& item : items)
    {
        dialogTemplate.items.push_back({item->style, item->exStyle, item->x, item->y, item->width,
            item->height, static_cast<std::uint16_t>(item->id), item->classAtom,
            item->text.c_str()});
    }
    // The dialog procedure already runs inside this call: OnInitDialog sets the font, places the
    // box and starts the timers before the handle comes back. Everything it reads must be ready by
    // now.
    dialog = Platform::CreateDialogIndirectParam(Platform::GetThisModule(), dialogTemplate, owner,
        &CXDialogTemplate::DialogProcedure, reinterpret_cast<Platform::LParam>(this));
    if (dialog == Platform::kNoWindow)
        return XMessageBoxResult::kClosed;
    // This makes the box modal. It comes after the creation check, so a failed creation leaves the
    // owner untouched.
    if (owner != Platform::kNoWindow)
        Platform::EnableWindow(owner, false);
    // The dialog is shown only once initialised: the default button can take the focus now.
    Platform::SetFocus(Platform::GetDlgItem(dialog, defaultButtonId));

    while (!isDone)
    {
        Platform::CMessage message;
        // Asking for no particular window takes the messages of every window on this thread, so
        // the others keep painting while the box is up.
        if (!Platform::PeekMessage(message, Platform::kNoWindow, 0, 0, Platform::Peek::Remove))
        {
            // Sleeps until there is new input rather than spinning on an empty queue.
            Platform::WaitMessage();
            continue;
        }
        if (message.id == Platform::Msg::Quit)
        {
            // The caller's loop must end too.
            Platform::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        // Tested ahead of IsDialogMessage, which would otherwise pass the key on to the focused
        // control.
        if (message.id == Platform::Msg::KeyDown && HandleCopyKey(message))
            continue;
        // IsDialogMessage handles keys such as Tab, Enter and Escape and dispatches what it
        // accepts, so dispatching again would process the message twice.
        if (!Platform::IsDialogMessage(dialog, message))
        {
            Platform::TranslateMessage(message);
            Platform::DispatchMessage(message);
        }
    }
    // The owner is enabled before the dialog goes: while it is still disabled, the system would
    // activate some other window instead. It may also have been destroyed during the loop, hence
    // the IsWindow test.
    if (owner != Platform::kNoWindow && Platform::IsWindow(owner))
        Platform::EnableWindow(owner, true);
    Platform::DestroyWindow(dialog);
    dialog = Platform::kNoWindow;
    return result;
}

// A nonzero return means the message is dealt with, and 0 leaves it to the dialog manager. For
// static colours the nonzero value is the brush itself.
std::intptr_t CXDialogTemplate::DialogProcedure(Platform::WindowHandle dialog,
    Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam)
{
    if (message == Platform::Msg::InitDialog)
    {
        auto* const box = reinterpret_cast<CXDialogTemplate*>(lParam);
        // Stored before OnInitDialog, because calls made there send messages that come back
        // through this procedure and need the pointer.
        Platform::SetWindowLongPtr(dialog, Platform::Gwlp::UserData, lParam);
        box->OnInitDialog(dialog);
        // For this message 0 tells the dialog manager not to choose the focus; Run gives it to the
        // default button.
        return 0;
    }
    auto* const box = reinterpret_cast<CXDialogTemplate*>(
        Platform::GetWindowLongPtr(dialog, Platform::Gwlp::UserData));
    // Messages can arrive before the initialisation one, while the user data is still empty.
    if (box == nullptr)
        return 0;
    switch (message)
    {
    case Platform::Msg::Command:
        box->StopCountdown();
        // The low 16 bits are the control's id; the countdown's own command carries kTimedOut in
        // the same parameter.
        box->OnCommand(static_cast<int>(wParam & 0xFFFF),
            (wParam & XMessageBoxResult::kTimedOut) != 0);
        return 1;
    case Platform::Msg::LButtonDown:
    case kNcLButtonDown:
        box->StopCountdown();
        // Returning 0 keeps the default processing, so a press on the caption still drags the box.
        return 0;
    case Platform::Msg::Timer:
        box->OnTimer(static_cast<std::uintptr_t>(wParam));
        return 1;
    case Platform::Msg::EraseBackground:
        return box->OnEraseBackground(static_cast<Platform::DcHandle>(wParam));
    case Platform::Msg::CtlColorStatic:
        return box->OnStaticColors(static_cast<Platform::DcHandle>(wParam),
            static_cast<Platform::WindowHandle>(lParam));
    default:
        return 0;
    }
}

// Replaces only the painting of the icon control and sends the rest to the procedure saved in
// OnInitDialog. The object comes from the parent's user data, so the control has to be a direct
// child of the dialog.
Platform::LResult CXDialogTemplate::IconProcedure(Platform::WindowHandle control,
    Platform::MessageId message, Platform::WParam wParam, Platform::LParam lParam)
{
    auto* const box = reinterpret_cast<CXDialogTemplate*>(
        Platform::GetWindowLongPtr(Platform::GetParent(control), Platform::Gwlp::UserData));
    if (box == nullptr)
        return Platform::DefWindowProc(control, message, wParam, lParam);
    if (message != Platform::Msg::Paint)
        return Platform::CallWindowProc(box->iconControlProcedure, control, message, wParam,
            lParam);
    Platform::CPaintStruct paint;
    // BeginPaint also validates the update region; without it the paint message would keep coming
    // back.
    const Platform::DcHandle dc = Platform::BeginPaint(control, paint);
    Platform::DrawIcon(dc, 0, 0, box->icon);
    Platform::EndPaint(control, paint);
    return 0;
}

void CXDialogTemplate::OnInitDialog(Platform::WindowHandle newDialog)
{
    // Set here because the calls below use the member before creation has returned the handle to
    // Run.
    dialog = newDialog;
    for (const std::unique_ptr<CXDialogItem>& item : items)
    {
        if (item->id == kIconId)
            continue;
        Platform::SendMessage(Platform::GetDlgItem(dialog, item->id), Platform::Msg::SetFont,
            static_cast<Platform::WParam>(font), 0);
    }
    Platform::SendMessage(Platform::GetDlgItem(dialog, kCheckBoxId), Platform::Bm::SetCheck,
        Platform::Bst::Unchecked, 0);
    if (params.disabledSeconds > 0)
    {
        disabledRemaining = params.disabledSeconds;
        EnableButtons(false);
    }
    const Platform::WindowHandle iconControl = Platform::GetDlgItem(dialog, kIconId);
    if (iconControl != Platform::kNoWindow)
        iconControlProcedure =
            Platform::SetWindowProcedure(iconControl, &CXDialogTemplate::IconProcedure);
    if ((flags & XMessageBoxFlags::kTopMost) != 0)
        Platform::SetWindowPos(dialog, Platform::kPlaceTopMost, 0, 0, 0, 0,
            Platform::Swp::NoMove | Platform::Swp::NoSize);
    PlaceBox();
    countdownRemaining = params.countdownSeconds;
    if (countdownRemaining > 0)
        Platform::SetTimer(dialog, kCountdownTimer, kBoxTimerPeriodMs);
    if (disabledRemaining > 0)
        Platform::SetTimer(dialog, kDisabledTimer, kBoxTimerPeriodMs);
    if (params.closeAfterSeconds > 0)
    {
        // Long timeouts keep the longest period a timer takes rather than wrap to a short one.
        const auto periodMs = std::min<std::uint64_t>(
            static_cast<std::uint64_t>(params.closeAfterSeconds) * kBoxTimerPeriodMs,
            Platform::TimerPeriod::Maximum);
        // The product is formed in 64 bits: 5,000,000 seconds are 5,000,000,000 ms, more than 32
        // bits hold, and the minimum reduces it before the narrowing.
        Platform::SetTimer(dialog, kCloseTimer, static_cast<unsigned>(periodMs));
    }
    Platform::SetActiveWindow(dialog);
}

void CXDialogTemplate::PlaceBox()
{
    Platform::CRect box;
    Platform::GetWindowRect(dialog, box);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    // Both coordinates at 0 stand for no position, so 0, 5 is used as given while 0, 0 leads to
    // centring.
    if (params.x != 0 || params.y != 0)
    {
        Platform::MoveWindow(dialog, params.x, params.y, width, height);
        return;
    }
    const Platform::WindowHandle parent = Platform::GetParent(dialog);
    Platform::CRect area;
    if (parent == Platform::kNoWindow || !Platform::GetWindowRect(parent, area))
        return;
    // With a parent from 100 to 900 and a box 300 wide, the left edge is 100 + (800 - 300) / 2 =
    // 350. A box larger than its parent gets a negative offset and overhangs both sides.
    Platform::MoveWindow(dialog, area.left + (area.right - area.left - width) / 2,
        area.top + (area.bottom - area.top - height) / 2, width, height);
}

// May be called with no countdown running: the caption is put back only if OnTimer saved one, and
// repeated calls just set the same text again.
void CXDialogTemplate::StopCountdown()
{
    Platform::KillTimer(dialog, kCountdownTimer);
    if (hasSavedCaption)
        Platform::SetWindowText(Platform::GetDlgItem(dialog, defaultButtonId),
            savedDefaultCaption.c_str());
}

void CXDialogTemplate::OnCommand(int id, bool isTimedOut)
{
    switch (id)
    {
    case kCancelId:
        // Escape reaches a dialog as its cancel command even without such a button, so the answer
        // depends on the buttons present. The check box and timeout bits are not added on this
        // path.
        End(hasCancel ? kCancelId : isOkOnly ? 1 : XMessageBoxResult::kClosed);
        return;
    case kCloseCommandId:
    case XMessageBoxResult::kHelpButton:
    case kCheckBoxId:
        // There is no help viewer to open.
        return;
    case XMessageBoxResult::kReportButton:
        // The callback runs inside the dialog procedure and the box stays open, so another click
        // calls it again.
        if (params.reportCallback != nullptr)
            params.reportCallback(message.c_str(), params.reportUserData);
        return;
    default:
    {
        std::uint32_t answer = static_cast<std::uint32_t>(id);
        // The check box kind and the timeout bit are combined with the button id, so a caller has
        // to mask them out before comparing the result with an id.
        if (IsCheckBoxTicked())
            answer |= static_cast<std::uint32_t>(checkBoxKind) << kCheckBoxResultShift;
        if (isTimedOut)
            answer |= XMessageBoxResult::kTimedOut;
        End(static_cast<int>(answer));
        return;
    }
    }
}

void CXDialogTemplate::OnTimer(std::uintptr_t timer)
{
    if (timer == kCountdownTimer)
    {
        const Platform::WindowHandle button = Platform::GetDlgItem(dialog, defaultButtonId);
        // The number is shown before it is lowered: from 3, the first three ticks show 3, 2 and 1,
        // and the fourth answers.
        if (countdownRemaining <= 0)
        {
            Platform::KillTimer(dialog, kCountdownTimer);
            // Sent as a command so that the timeout takes the path of a click, which restores the
            // button's caption and reads the check box. A default button that does not end the box
            // leaves it open.
            Platform::SendMessage(dialog, Platform::Msg::Command,
                static_cast<Platform::WParam>(defaultButtonId) | XMessageBoxResult::kTimedOut, 0);
            return;
        }
        if (!hasSavedCaption)
        {
            // Saved once, before any number is added; otherwise the second tick would turn "OK =
            // 3" into "OK = 3 = 2".
            savedDefaultCaption = ReadWindowText(button, kSavedCaptionBytes - 1).c_str();
            hasSavedCaption = true;
        }
        Core::CCharString shown;
        shown.Format("%s = %d", savedDefaultCaption.c_str(), countdownRemaining);
        Platform::SetWindowText(button, shown.c_str());
        --countdownRemaining;
    }
    else if (timer == kDisabledTimer)
    {
        // Counts as the other countdown does: from 2, the title shows 2, then 1, and the third
        // tick enables the buttons.
        if (disabledRemaining <= 0)
        {
            Platform::KillTimer(dialog, kDisabledTimer);
            EnableButtons(true);
            Platform::SetWindowText(dialog, title.c_str());
            Platform::RedrawWindow(dialog, nullptr, Platform::kNoGdiObject,
                Platform::Rdw::Invalidate | Platform::Rdw::Erase | Platform::Rdw::Frame |
                    Platform::Rdw::AllChildren);
            return;
        }
        Core::CCharString shown;
        shown.Format("%s %d", title.c_str(), disabledRemaining);
        Platform::SetWindowText(dialog, shown.c_str());
        --disabledRemaining;
    }
    else if (timer == kCloseTimer)
    {
        Platform::KillTimer(dialog, kCloseTimer);
        // Ends the box directly rather than through OnCommand, so the result carries neither a
        // check box nor a timeout bit.
        End(XMessageBoxResult::kClosed);
    }
}

void CXDialogTemplate::EnableButtons(bool isEnabled)
{
    // Ids without a control, or whose control is not of the button class, are passed over, so the
    // box may use any subset of this range.
    for (int id = 1; id <= kLastBoxButtonId; ++id)
    {
        const Platform::WindowHandle control = Platform::GetDlgItem(dialog, id);
        if (IsBoxButton(control))
            Platform::EnableWindow(control, isEnabled);
    }
    // The caption's close button follows this menu item, so the box cannot be closed with it while
    // the buttons are disabled.
    Platform::EnableMenuItem(Platform::GetSystemMenu(dialog, false), Platform::SysCommand::Close,
        Platform::Mf::ByCommand | (isEnabled ? Platform::Mf::Enabled : Platform::Mf::Grayed));
}

bool CXDialogTemplate::IsCheckBoxTicked() const
{
    const Platform::WindowHandle checkBox = Platform::GetDlgItem(dialog, kCheckBoxId);
    return checkBox != Platform::kNoWindow &&
           Platform::SendMessage(checkBox, Platform::Bm::GetCheck, 0, 0) == Platform::Bst::Checked;
}

std::intptr_t CXDialogTemplate::OnEraseBackground(Platform::DcHandle dc) const
{
    // With the default colour, 0 leaves the erasing to the dialog manager.
    if (params.backgroundColor == MessageBoxParams::kDefaultColor)
        return 0;
    Platform::CRect client;
    Platform::GetClientRect(dialog, client);
    // Win32 accepts a system colour in place of a brush as its index plus one. The whole client
    // area is filled first, then the strip down to messageBottomPixels is painted over it.
    Platform::FillRect(dc, client, Platform::SysColor::ButtonFace + 1);
    Platform::CRect top = client;
    top.bottom = messageBottomPixels;
    Platform::FillRect(dc, top, static_cast<std::uintptr_t>(backgroundBrush));
    return 1;
}

std::intptr_t CXDialogTemplate::OnStaticColors(Platform::DcHandle dc,
    Platform::WindowHandle control) const
{
    if (params.backgroundColor == MessageBoxParams::kDefaultColor)
        return 0;
    Platform::SetBkColor(dc, params.backgroundColor);
    Platform::SetTextColor(dc, params.textColor != MessageBoxParams::kDefaultColor
                                   ? params.textColor
                                   : Platform::GetSysColor(Platform::SysColor::WindowText));
    // Only the message text is backed by the custom brush; other static controls are left to the
    // default processing.
    if (control != Platform::GetDlgItem(dialog, kMessageId))
        return 0;
    // The system paints with this brush after the return, so it has to live as long as the dialog.
    return static_cast<std::intptr_t>(backgroundBrush);
}

bool CXDialogTemplate::HandleCopyKey(const Platform::CMessage& key) const
{
    // The key state is negative while its top bit is set, which means Ctrl is down at this moment.
    if (key.wParam != kBoxCopyKey || Platform::GetAsyncKeyState(Platform::Vk::Control) >= 0)
        return false;
    // The loop also sees keys meant for the thread's other windows; those are left alone.
    if (key.window != dialog && !Platform::IsChild(dialog, key.window))
        return false;
    std::string text = kCopySeparator;
    text += ReadWindowText(dialog, kCopyCaptionBytes) + "\r\n" + kCopySeparator;
    text += ReadWindowText(Platform::GetDlgItem(dialog, kMessageId), kCopyMessageBytes) + "\r\n" +
            kCopySeparator;
    for (Platform::WindowHandle child = Platform::GetWindow(dialog, Platform::Gw::Child);
         child != Platform::kNoWindow; child = Platform::GetWindow(child, Platform::Gw::HwndNext))
    {
        if (!IsBoxButton(child))
            continue;
        for (const char character : ReadWindowText(child, kCopyButtonBytes))
        {
            // The ampersand only marks the access key, so "&Yes" is copied as "Yes".
            if (character != '&')
                text += character;
        }
        text += "   ";
    }
    text += "\r\n";
    text += kCopySeparator;
    if (System::IClipboard* const clipboard = System::GetSystemClipboard())
    {
        clipboard->Clear();
        // Stored with its terminating zero, as plain text always is.
        static_cast<void>(clipboard->SetData(text.c_str(), static_cast<int>(text.size()) + 1,
            Win32::GetUnicodeTextFormatName()));
    }
    // The key counts as handled even when there is no clipboard to write to.
    return true;
}

// Destroys nothing, since it is called from within the dialog's own procedure. If it is called
// twice before the loop looks, the later result stands.
void CXDialogTemplate::End(int endResult)
{
    result = endResult;
    isDone = true;
}

} // namespace Mirren::GUI

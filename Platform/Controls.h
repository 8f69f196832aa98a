// The built-in control classes that the window system registers itself ("Button", "Edit",
// "Static", "ComboBox", "SysTabControl32", "tooltips_class32"): their styles, messages,
// notifications and dialog codes, with the numbers of the window model the framework's GUI code
// is written against.
//
// Contracts the framework's native controls rely on:
// - the second press of a double click on a button sends Bn::DoubleClicked to the parent instead
//   of Bn::Clicked and toggles nothing;
// - an edit box sends En::Update for a programmatic Msg::SetText as it does for a typed change;
// - a pick of the drop-down list's entry that is already selected still sends Cbn::SelEndOk
//   then Cbn::SelChange;
// - a tooltip hidden by a relayed press while it was showing shows again at once on the next
//   relayed move, unless it was deactivated (Ttm::Activate) in between: a deactivated and
//   reactivated tooltip waits for the delay again;
// - a tooltip answers Msg::GetFont with the font it draws with until one is set.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kComboBoxClass = "ComboBox";
inline constexpr const char* kTabControlClass = "SysTabControl32";
inline constexpr const char* kTooltipClass = "tooltips_class32";

// Button styles (the low four bits are the kind).
namespace Bs
{
inline constexpr std::uint32_t PushButton = 0x0000;
inline constexpr std::uint32_t DefPushButton = 0x0001;
inline constexpr std::uint32_t CheckBox = 0x0002;
inline constexpr std::uint32_t AutoCheckBox = 0x0003;
inline constexpr std::uint32_t TypeMask = 0x000F;
inline constexpr std::uint32_t PushLike = 0x1000;
} // namespace Bs

// Button messages; check states are Bst values.
namespace Bm
{
inline constexpr MessageId GetCheck = 0x00F0;
inline constexpr MessageId SetCheck = 0x00F1;
inline constexpr MessageId Click = 0x00F5;
} // namespace Bm

namespace Bst
{
inline constexpr unsigned Unchecked = 0;
inline constexpr unsigned Checked = 1;
} // namespace Bst

// Button notifications (high word of Msg::Command's wParam).
namespace Bn
{
inline constexpr unsigned Clicked = 0;
inline constexpr unsigned DoubleClicked = 5;
} // namespace Bn

// Edit styles.
namespace Es
{
inline constexpr std::uint32_t Left = 0x0000;
inline constexpr std::uint32_t AutoHScroll = 0x0080;
inline constexpr std::uint32_t ReadOnly = 0x0800;
} // namespace Es

// Edit messages: positions are byte offsets into the UTF-8 text.
namespace Em
{
// wParam and lParam, when not null, point to std::uint32_t receiving the start and end; the
// answer packs both (start low, end high), each cut to 16 bits.
inline constexpr MessageId GetSel = 0x00B0;
// wParam start, lParam end; an end past the text means its end, a start of -1 removes the
// selection; positions inside a character move back to its first byte.
inline constexpr MessageId SetSel = 0x00B1;
// wParam the most bytes of UTF-8 the user may bring the text to by typing or pasting, 0 for no
// limit; a paste is cut at a character so that it fits, and what does not fit is refused with a
// mark on the box for a moment and En::MaxText. Texts set by the program are not cut.
inline constexpr MessageId SetLimitText = 0x00C5;
// The limit SetLimitText set, 0 for none.
inline constexpr MessageId GetLimitText = 0x00D5;
} // namespace Em

// Edit notifications.
namespace En
{
inline constexpr unsigned Update = 0x0400;
// The limit refused some or all of what was typed or pasted.
inline constexpr unsigned MaxText = 0x0501;
} // namespace En

// Static styles (the low five bits are the kind).
namespace Ss
{
inline constexpr std::uint32_t Left = 0x0000;
inline constexpr std::uint32_t Center = 0x0001;
inline constexpr std::uint32_t Icon = 0x0003;
inline constexpr std::uint32_t TypeMask = 0x001F;
// Without it, the mouse passes through a static to what lies beneath.
inline constexpr std::uint32_t Notify = 0x0100;
// A word wider than the static breaks between its characters (Dt::EditControl), as a multiline
// edit box breaks it.
inline constexpr std::uint32_t EditControl = 0x2000;
// One line: a path too long for the static shows "…" and as much of its end as fits.
inline constexpr std::uint32_t PathEllipsis = 0x8000;
} // namespace Ss

// Static messages of Ss::Icon statics: wParam the image, a bitmap (GdiHandle's value) drawn at
// the top-left corner, borrowed; the answer is the former one.
namespace Stm
{
inline constexpr MessageId SetIcon = 0x0170;
inline constexpr MessageId GetIcon = 0x0171;
} // namespace Stm

// Combo box styles: only the drop-down list is built.
namespace Cbs
{
inline constexpr std::uint32_t DropDownList = 0x0003;
} // namespace Cbs

// Combo box messages. Indexes count from 0; Cb::Error (-1) is none or a failure.
namespace Cb
{
inline constexpr LResult Error = -1;
// lParam the UTF-8 text; answers its index (entries stay in the order added).
inline constexpr MessageId AddString = 0x0143;
inline constexpr MessageId GetCount = 0x0146;
inline constexpr MessageId GetCurSel = 0x0147;
// wParam the index, lParam the buffer (Cb::GetLbTextLen + 1 bytes); answers the length.
inline constexpr MessageId GetLbText = 0x0148;
inline constexpr MessageId GetLbTextLen = 0x0149;
inline constexpr MessageId ResetContent = 0x014B;
// wParam the index (-1: none); answers it, or Cb::Error when out of range (the selection is
// then none). Tells nothing.
inline constexpr MessageId SetCurSel = 0x014E;
// wParam non-zero opens the list, zero closes it (as a cancel).
inline constexpr MessageId ShowDropDown = 0x014F;
inline constexpr MessageId GetDroppedState = 0x0157;
// Room for wParam entries of lParam bytes in all; answers the entries there is room for.
inline constexpr MessageId InitStorage = 0x0161;
// lParam points to a CComboBoxInfo.
inline constexpr MessageId GetComboBoxInfo = 0x0164;
} // namespace Cb

// Combo box notifications.
namespace Cbn
{
inline constexpr unsigned SelChange = 1;
inline constexpr unsigned SelEndOk = 9;
inline constexpr unsigned SelEndCancel = 10;
} // namespace Cbn

// What Cb::GetComboBoxInfo fills: the open list's popup window (null while closed) and the
// height of its entries.
struct CComboBoxInfo
{
    WindowHandle list = kNoWindow;
    int itemHeight = 0;
};

// Tab control messages. Indexes count from 0; -1 is none or a failure.
namespace Tcm
{
// lParam an image list handle's value (ImageList.h), borrowed; answers the former one.
inline constexpr MessageId SetImageList = 0x1303;
inline constexpr MessageId GetItemCount = 0x1304;
inline constexpr MessageId DeleteAllItems = 0x1309;
inline constexpr MessageId GetCurSel = 0x130B;
// wParam the index; answers the former selection (-1 for none), or -1 for an index out of
// range. Tells nothing.
inline constexpr MessageId SetCurSel = 0x130C;
// wParam the place, lParam a CTabItem; answers the tab's index, -1 on failure. The first tab
// becomes the selection.
inline constexpr MessageId InsertItem = 0x133E;
} // namespace Tcm

namespace Tcif
{
inline constexpr std::uint32_t Text = 0x0001;
inline constexpr std::uint32_t Image = 0x0002;
} // namespace Tcif

// A tab: the text (UTF-8, copied) and the image index (-1: none), as the mask says.
struct CTabItem
{
    std::uint32_t mask = 0;
    std::uint32_t state = 0;
    std::uint32_t stateMask = 0;
    const char* text = nullptr;
    int textMax = 0;
    int image = -1;
    LParam param = 0;
};

// Tab control notifications through Msg::Notify. A non-zero answer to Tcn::SelChanging keeps the
// tab.
namespace Tcn
{
inline constexpr int SelChange = -551;
inline constexpr int SelChanging = -552;
} // namespace Tcn

// Tooltip styles.
namespace Tts
{
inline constexpr std::uint32_t AlwaysTip = 0x01;
inline constexpr std::uint32_t NoPrefix = 0x02;
inline constexpr std::uint32_t Balloon = 0x40;
} // namespace Tts

// Tool flags: the tool is a window (id is its handle) whose mouse messages the tooltip watches
// itself.
namespace Ttf
{
inline constexpr std::uint32_t IdIsHwnd = 0x0001;
inline constexpr std::uint32_t Subclass = 0x0010;
} // namespace Ttf

// Tooltip messages. A relayed Msg::MouseMove over a tool (re)starts the 500 ms delay, or shows
// the tip at once when it was showing just before; a press hides it, a release changes nothing.
namespace Ttm
{
inline constexpr int kDelayMs = 500;
// wParam non-zero activates. Deactivating hides the tip and keeps it hidden until activated
// again; the first relayed move after the activation starts the delay.
inline constexpr MessageId Activate = 0x0401;
// lParam the CMessage to watch.
inline constexpr MessageId RelayEvent = 0x0407;
// Hides a showing tip (the next one waits for the delay again); the activation stays as it was.
inline constexpr MessageId Pop = 0x041C;
// lParam the widest a tip may be, in pixels (-1: no limit, one line); answers the former one.
// With a limit, the text breaks at its own line ends.
inline constexpr MessageId SetMaxTipWidth = 0x0418;
// lParam a CToolInfo; answers 1, 0 on failure. A tool window subclassed for another tooltip
// relays to this one from then on.
inline constexpr MessageId AddTool = 0x0432;
// lParam a CToolInfo naming a tool (window and id) with its new text.
inline constexpr MessageId UpdateTipText = 0x0439;
} // namespace Ttm

// A tool: the window that owns it, its id (the tool window itself with Ttf::IdIsHwnd) and its
// text (UTF-8, copied).
struct CToolInfo
{
    std::uint32_t size = sizeof(CToolInfo);
    std::uint32_t flags = 0;
    WindowHandle window = kNoWindow;
    std::uintptr_t id = 0;
    CRect rect;
    ModuleHandle module = nullptr;
    const char* text = nullptr;
    LParam param = 0;
};

// Answers to Msg::GetDlgCode.
namespace Dlgc
{
inline constexpr LResult WantArrows = 0x0001;
inline constexpr LResult WantTab = 0x0002;
inline constexpr LResult WantAllKeys = 0x0004;
inline constexpr LResult HasSetSel = 0x0008;
inline constexpr LResult DefPushButton = 0x0010;
inline constexpr LResult UndefPushButton = 0x0020;
inline constexpr LResult WantChars = 0x0080;
inline constexpr LResult Static = 0x0100;
inline constexpr LResult Button = 0x2000;
} // namespace Dlgc

// What Msg::Notify points to in lParam: the sender, its id and the code.
struct CNotifyHeader
{
    WindowHandle from = kNoWindow;
    std::uintptr_t id = 0;
    int code = 0;
};

// The Msg::Command wParam of a control's notification.
[[nodiscard]] inline constexpr WParam MakeCommandParam(unsigned id, unsigned code) noexcept
{
    return static_cast<WParam>((id & 0xFFFFu) | ((code & 0xFFFFu) << 16));
}

// What InitCommonControlsEx is given; both calls do nothing, the controls being always there.
struct CInitCommonControls
{
    std::uint32_t size = sizeof(CInitCommonControls);
    std::uint32_t classes = 0;
};
void InitCommonControls();
// Always true.
bool InitCommonControlsEx(const CInitCommonControls* init);

} // namespace Platform

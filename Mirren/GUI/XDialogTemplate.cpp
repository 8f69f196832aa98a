// Building the message box's template: texts, captions, buttons, the icon, and the layout of the
// controls measured with the system message font, stored in dialog units.
#include "Mirren/GUI/XDialogTemplate.h"

#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DeviceContext.h"
#include "Platform/Dialog.h"
#include "Platform/Font.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Icon.h"
#include "Platform/Metrics.h"
#include "Platform/Styles.h"
#include "Platform/SystemVersion.h"
#include "Platform/Text.h"

#include <algorithm>
#include <cstring>

namespace Mirren::GUI
{

namespace
{

// The captions' default texts by caption index.
constexpr const char* kDefaultCaptions[XMessageBoxCaption::kCount] = {"&Abort", "Cancel",
    "&Continue", "Don't ask me again", "Don't tell me again", "Don't show again", "&Help",
    "&Ignore", "I&gnore All", "&No", "N&o to All", "OK", "Re&port", "&Retry", "&Skip",
    "S&kip All", "&Try Again", "&Yes", "Y&es to All"};

// Each value is an index into kDefaultCaptions and into the captions array, so the numbers must
// follow the alphabetical order of that table. Entries 4 and 5 have no name here because Build
// reaches them by adding to kCaptionDontAsk.
enum ECaption
{
    kCaptionAbort = 0,
    kCaptionCancel = 1,
    kCaptionContinue = 2,
    kCaptionDontAsk = 3,
    kCaptionHelp = 6,
    kCaptionIgnore = 7,
    kCaptionIgnoreAll = 8,
    kCaptionNo = 9,
    kCaptionNoToAll = 10,
    kCaptionOk = 11,
    kCaptionReport = 12,
    kCaptionRetry = 13,
    kCaptionSkip = 14,
    kCaptionSkipAll = 15,
    kCaptionTryAgain = 16,
    kCaptionYes = 17,
    kCaptionYesToAll = 18,
};

// A button of a set: its caption index and id.
struct CSetButton
{
    int caption;
    int id;
};
constexpr int kCancelButton = CXDialogTemplate::kCancelId;
// These two ids mark the buttons that ChooseButtons drops from a set unless the matching flag asks
// for them.
constexpr int kYesToAllId = 19;
constexpr int kNoToAllId = 20;
// The limit counts bytes, not characters, and applies to the message and the title separately.
constexpr std::size_t kMaxBoxTextBytes = 65535;
constexpr int kMaxCheckBoxKind = 4;
constexpr std::uint32_t kBoxStyle = 0x90C80880;
// A word longer than the box is wide (a path) breaks between its characters, so that the box
// shows all of it.
constexpr unsigned kMessageFormat = Platform::Dt::CalcRect | Platform::Dt::WordBreak |
                                    Platform::Dt::EditControl | Platform::Dt::NoPrefix |
                                    Platform::Dt::ExpandTabs;
constexpr int kButtonGapPixels = 6;

// The button sets by flags value (bits 0 to 3); values past the table show OK.
const std::vector<CSetButton>& GetButtonSet(std::uint32_t set)
{
    // The row number is the flags value, so rows must not be reordered. The table is static, which
    // keeps the returned reference valid after the call.
    static const std::vector<CSetButton> kSets[] = {
        {{kCaptionOk, 1}},
        {{kCaptionOk, 1}, {kCaptionCancel, kCancelButton}},
        {{kCaptionAbort, 3}, {kCaptionRetry, 4}, {kCaptionIgnore, 5}},
        {{kCaptionYes, 6}, {kCaptionYesToAll, kYesToAllId}, {kCaptionNo, 7},
            {kCaptionNoToAll, kNoToAllId}, {kCaptionCancel, kCancelButton}},
        {{kCaptionYes, 6}, {kCaptionYesToAll, kYesToAllId}, {kCaptionNo, 7},
            {kCaptionNoToAll, kNoToAllId}},
        {{kCaptionRetry, 4}, {kCaptionCancel, kCancelButton}},
        {{kCaptionCancel, kCancelButton}, {kCaptionTryAgain, 10}, {kCaptionContinue, 11}},
        {{kCaptionContinue, 11}, {kCaptionAbort, 3}},
        {{kCaptionSkip, 14}, {kCaptionSkipAll, 15}, {kCaptionCancel, kCancelButton}},
        {{kCaptionIgnore, 5}, {kCaptionIgnoreAll, 16}, {kCaptionCancel, kCancelButton}},
    };
    constexpr std::uint32_t kSetCount = sizeof kSets / sizeof kSets[0];
    // Four bits can hold 0 to 15 but the table has ten rows, so 10 to 15 read row 0.
    return kSets[set < kSetCount ? set : 0];
}

// Values below 65536 stand for string ids; there are no string resources, so they read as "".
const char* ReadTextOrId(const char* text)
{
    // A null pointer is also below this bound, so it reads as "" too.
    constexpr std::uintptr_t kFirstAddress = 0x10000;
    if (reinterpret_cast<std::uintptr_t>(text) < kFirstAddress)
        return "";
    return text;
}

// Four horizontal dialog units make one base unit. The division drops the remainder: with a base
// unit of 8, both 100 and 101 pixels give 50.
int ToDialogUnitsX(int pixels)
{
    return pixels * 4 / Platform::kDialogBaseUnitX;
}

// Vertically, eight dialog units make one base unit, again rounded towards zero.
int ToDialogUnitsY(int pixels)
{
    return pixels * 8 / Platform::kDialogBaseUnitY;
}

// Negative times become 0, and times from kMaxSeconds up are all replaced by kLongSeconds.
int ClampBoxSeconds(int seconds)
{
    if (seconds >= MessageBoxParams::kMaxSeconds)
        return MessageBoxParams::kLongSeconds;
    return std::max(seconds, 0);
}

} // namespace

Core::CCharString CutAtCharacter(const char* text, std::size_t maxBytes)
{
    Core::CCharString result(text);
    if (static_cast<std::size_t>(result.GetLength()) <= maxBytes)
        return result;
    std::size_t length = maxBytes;
    // text[length] is the first byte to be dropped. If it is a UTF-8 continuation byte (10xxxxxx),
    // the cut would split a character, so it moves back to that character's lead byte. For bytes
    // 61 C3 A9 and a limit of 2, A9 moves the cut to 1 and only "a" is kept.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    result.Truncate(static_cast<int>(length));
    return result;
}

CXDialogItem::CXDialogItem(std::uint32_t style, int x, int y, int width, int height, int id,
    std::uint16_t classAtom, const char* text)
    : style(style), x(x), y(y), width(width), height(height), id(id), classAtom(classAtom),
      text(text)
{
}

// The order of the calls matters. The options must be final before anything is measured,
// ChooseButtons copies texts that LoadCaptions sets, and Build needs the buttons, the check box
// kind and the icon to lay out the box.
CXDialogTemplate::CXDialogTemplate(Platform::WindowHandle owner, const char* text,
    const char* caption, std::uint32_t flags, const MessageBoxParams& params)
    : flags(flags), params(params), owner(owner)
{
    // The parameter hides the member of the same name, so this-> is needed to change the box's own
    // copy; the caller's parameters stay as they were.
    this->params.countdownSeconds = ClampBoxSeconds(params.countdownSeconds);
    this->params.disabledSeconds = ClampBoxSeconds(params.disabledSeconds);
    this->params.closeAfterSeconds = std::max(params.closeAfterSeconds, 0);
    Platform::COsVersionInfo version;
    // Windows Vista and later report a major version of 6 or more. There the modern look is
    // switched on in addition to the caller's options; on older systems the caller's own choice
    // stands.
    if (Platform::GetVersionEx(version) && version.majorVersion > 5)
        this->params.options |= MessageBoxParams::kModernLook;
    LoadTexts(text, caption);
    LoadCaptions();
    ChooseButtons();
    LoadIcon();
    if (this->params.backgroundColor != MessageBoxParams::kDefaultColor)
        backgroundBrush = Platform::CreateSolidBrush(this->params.backgroundColor);
    Build();
}

CXDialogTemplate::~CXDialogTemplate()
{
    if (icon != Platform::IconHandle{})
        Platform::DestroyIcon(icon);
    if (font != Platform::kNoGdiObject)
        Platform::DeleteObject(font);
    if (backgroundBrush != Platform::kNoGdiObject)
        Platform::DeleteObject(backgroundBrush);
}

void CXDialogTemplate::LoadTexts(const char* text, const char* caption)
{
    message = CutAtCharacter(ReadTextOrId(text), kMaxBoxTextBytes);
    // A null caption gives "Error", while a caption that is a string id gives an empty title.
    title = CutAtCharacter(caption == nullptr ? "Error" : ReadTextOrId(caption), kMaxBoxTextBytes);
}

// The texts are laid in three layers, each replacing the one before: the defaults, the non-empty
// entries of the caller's table, then the caller's report caption.
void CXDialogTemplate::LoadCaptions()
{
    for (int index = 0; index < XMessageBoxCaption::kCount; ++index)
        captions[index] = kDefaultCaptions[index];
    // Without string resources the captions keep their defaults unless the table replaces them.
    if (params.useCaptionTable)
    {
        for (int index = 0; index < XMessageBoxCaption::kCount; ++index)
        {
            // The row is a fixed-size buffer that may be filled to its last byte; ending it here
            // keeps the read below inside the row.
            params.captionTable[index][MessageBoxParams::kTextBytes - 1] = '\0';
            if (params.captionTable[index][0] != '\0')
                captions[index] = params.captionTable[index];
        }
    }
    params.reportCaption[MessageBoxParams::kTextBytes - 1] = '\0';
    if (params.reportCaption[0] != '\0')
        captions[kCaptionReport] = params.reportCaption;
}

// Custom captions replace the set chosen by the flags, and hasCancel and isOkOnly then stay false.
// The help and report buttons are appended in either case, so they come last in the row.
void CXDialogTemplate::ChooseButtons()
{
    params.customCaptions[MessageBoxParams::kTextBytes - 1] = '\0';
    if (params.customCaptions[0] != '\0')
    {
        const char* start = params.customCaptions;
        // Captions are separated by newlines, and those past kMaxCustomButtons are ignored.
        // "Save\nDrop" gives two buttons with the ids kFirstCustomButton and kFirstCustomButton +
        // 1. An empty piece, as after a trailing newline, still makes a button.
        for (int index = 0; index < XMessageBoxResult::kMaxCustomButtons; ++index)
        {
            const char* const end = std::strchr(start, '\n');
            Core::CCharString custom;
            custom.Append(start, end != nullptr ? static_cast<int>(end - start)
                                                : static_cast<int>(std::strlen(start)));
            // The width stays 0 until Build measures the caption.
            buttons.push_back({custom, XMessageBoxResult::kFirstCustomButton + index, 0});
            if (end == nullptr)
                break;
            start = end + 1;
        }
    }
    else
    {
        const std::uint32_t set = flags & XMessageBoxFlags::kButtonSetMask;
        for (const CSetButton& button : GetButtonSet(set))
        {
            if ((button.id == kYesToAllId && (flags & XMessageBoxFlags::kYesToAll) == 0) ||
                (button.id == kNoToAllId && (flags & XMessageBoxFlags::kNoToAll) == 0))
                continue;
            buttons.push_back({captions[button.caption], button.id, 0});
            hasCancel = hasCancel || button.id == kCancelButton;
        }
        isOkOnly = set == 0;
    }
    if ((flags & XMessageBoxFlags::kHelp) != 0)
        buttons.push_back({captions[kCaptionHelp], XMessageBoxResult::kHelpButton, 0});
    if (params.reportCallback != nullptr)
        buttons.push_back({captions[kCaptionReport], XMessageBoxResult::kReportButton, 0});
    // The flags hold a zero-based position, so 1 picks the second button. It is read after the
    // help and report buttons are added and can therefore select them as well.
    defaultButton = static_cast<int>((flags & XMessageBoxFlags::kDefaultButtonMask) >>
                                     XMessageBoxFlags::kDefaultButtonShift);
    if (defaultButton >= static_cast<int>(buttons.size()))
        defaultButton = 0;
    // This needs at least one button. Custom text yields one on the first pass, and each set holds
    // a button other than the two that can be dropped.
    defaultButtonId = buttons[static_cast<std::size_t>(defaultButton)].id;
    // Kinds 1, 2 and 4 are tested at bits 24, 25 and 26, and the loop ends at the first match.
    // 0x02000000 gives kind 2; if several bits are set, the lowest wins.
    for (int kind = 1; kind <= kMaxCheckBoxKind && checkBoxKind == 0; kind *= 2)
    {
        if ((flags & (static_cast<std::uint32_t>(kind) << kCheckBoxResultShift)) != 0)
            checkBoxKind = kind;
    }
}

// A caller's icon goes before the standard one from the flags. A non-zero id rules out the name
// even when loading by id fails, and any failed load falls through to the flags.
void CXDialogTemplate::LoadIcon()
{
    if (params.iconId != 0)
        icon = Platform::LoadIcon(params.iconModule, params.iconId & 0xFFFF);
    else if (params.iconName[0] != '\0')
    {
        params.iconName[MessageBoxParams::kTextBytes - 1] = '\0';
        icon = Platform::LoadIconByName(params.iconModule, params.iconName);
    }
    if (icon != Platform::IconHandle{})
        return;
    switch (flags & XMessageBoxFlags::kIconMask)
    {
    case 0:
        return;
    case 0x10:
        icon = Platform::LoadIcon(nullptr, Platform::Idi::Hand);
        return;
    case 0x20:
        icon = Platform::LoadIcon(nullptr, Platform::Idi::Question);
        return;
    case 0x40:
        icon = Platform::LoadIcon(nullptr, Platform::Idi::Asterisk);
        return;
    default:
        // Any other non-zero value inside the mask shows the exclamation icon.
        icon = Platform::LoadIcon(nullptr, Platform::Idi::Exclamation);
        return;
    }
}

// The font must already be selected into dc, since DrawText measures with whatever the context
// holds. Build also uses this for the check box caption.
int CXDialogTemplate::MeasureButtonWidth(const char* caption, Platform::DcHandle dc) const
{
    const bool isModern = (params.options & MessageBoxParams::kModernLook) != 0;
    // The narrowest button is 38 dialog units wide, or 44 in the modern look, converted to pixels.
    int minimum = Platform::MulDiv(38, Platform::kDialogBaseUnitX, 4);
    if (isModern)
        minimum += Platform::MulDiv(6, Platform::kDialogBaseUnitX, 4);
    Platform::CRect rect{0, 0, 0, 0};
    // CalcRect only measures and draws nothing. Without NoPrefix, the ampersand that marks an
    // access key takes no width.
    Platform::DrawText(dc, caption, -1, rect, Platform::Dt::CalcRect | Platform::Dt::SingleLine);
    int width = std::max(minimum, rect.right - rect.left + 20);
    // A countdown widens every measured caption, not just that of the default button.
    if (params.countdownSeconds > 0)
        width += Platform::MulDiv(13, Platform::kDialogBaseUnitX, 4);
    return width;
}

void CXDialogTemplate::AddItem(std::uint32_t itemStyle, const CPixelRect& rect, int id,
    std::uint16_t classAtom, const char* text)
{
    // Controls past the limit are dropped without an error. Build adds the icon, the message, the
    // buttons and then the check box, so the last ones are lost first.
    if (static_cast<int>(items.size()) >= kMaxItems)
        return;
    items.push_back(std::make_unique<CXDialogItem>(itemStyle, ToDialogUnitsX(rect.left),
        ToDialogUnitsY(rect.top), ToDialogUnitsX(rect.right - rect.left),
        ToDialogUnitsY(rect.bottom - rect.top), id, classAtom, text));
}

// Everything is computed in pixels from the top down, because the button row depends on the
// message's height and the check box on the row. The box's width only settles once all of these
// are known.
void CXDialogTemplate::Build()
{
    const bool isModern = (params.options & MessageBoxParams::kModernLook) != 0;
    int buttonHeight = Platform::MulDiv(12, Platform::kDialogBaseUnitY, 8);
    if (isModern)
        buttonHeight += Platform::MulDiv(1, Platform::kDialogBaseUnitY, 8);
    const int checkBoxHeight = Platform::MulDiv(10, Platform::kDialogBaseUnitY, 8);

    Platform::CNonClientMetrics metrics;
    Platform::SystemParametersInfo(Platform::Spi::GetNonClientMetrics, metrics.size, &metrics, 0);
    font = Platform::CreateFontIndirect(metrics.messageFont);
    const Platform::DcHandle dc = Platform::GetDC(Platform::kNoWindow);
    // Measuring must use the font selected here; the former one is kept so that it can be put back
    // before the context is released.
    const Platform::GdiHandle formerFont = Platform::SelectObject(dc, font);

    for (CButton& button : buttons)
        button.widthPixels = MeasureButtonWidth(button.caption.c_str(), dc);
    // Halving the kind gives 0, 1 or 2 for kinds 1, 2 and 4, which selects captions 3, 4 and 5.
    // Kind 0 also reads caption 3, but the text is then unused.
    const char* const checkBoxCaption = captions[kCaptionDontAsk + checkBoxKind / 2].c_str();
    // The extra checkBoxHeight leaves room for the tick square beside the caption.
    const int checkBoxWidth =
        checkBoxKind == 0 ? 0 : MeasureButtonWidth(checkBoxCaption, dc) + checkBoxHeight;

    // The message.
    const int screenWidth = Platform::GetSystemMetrics(Platform::Sm::CxScreen);
    const int iconWidth = Platform::GetSystemMetrics(Platform::Sm::CxIcon);
    const int iconHeight = Platform::GetSystemMetrics(Platform::Sm::CyIcon);
    // On a screen 1920 pixels wide this allows 950 in the modern look and 1040 otherwise; the
    // narrow option replaces either with 640.
    int maxWidth = isModern ? screenWidth / 2 - 10 : screenWidth / 2 + 80;
    if ((params.options & MessageBoxParams::kNarrow) != 0)
        maxWidth = screenWidth / 3;
    if ((flags & XMessageBoxFlags::kIconMask) != 0)
        maxWidth -= iconWidth + 16;
    Platform::CRect measured{0, 0, maxWidth, maxWidth};
    // The width is the limit for wrapping, and DrawText returns the size used in the same
    // rectangle, replacing the height passed in.
    Platform::DrawText(dc, message.c_str(), -1, measured, kMessageFormat);
    // The control is larger than the measured text: 12 pixels wider, and 29 higher in the modern
    // look or 13 otherwise. Text of 200 by 15 gives 16, 32, 228, 76 in the modern look.
    CPixelRect text{16, isModern ? 32 : 16, measured.right + 28,
        measured.bottom + (isModern ? 61 : 29)};
    int dialogWidth = text.right - text.left + 16 + (isModern ? 16 : 0);
    int dialogHeight = std::max(text.bottom - text.top + 16, 70);
    style = kBoxStyle;
    if ((flags & XMessageBoxFlags::kSystemModal) != 0)
        style |= Platform::Ds::SysModal;

    int iconBottom = 0;
    if (icon != Platform::IconHandle{})
    {
        const int margin = isModern ? 24 : 8;
        // Both edges move by the same amount, so the measured wrapping still holds. A 32 pixel
        // icon in the modern look moves the left edge from 16 to 72.
        text.left += margin + iconWidth;
        text.right += margin + iconWidth;
        dialogWidth = text.right + 8 + (isModern ? 16 : 0);
        const CPixelRect iconRect{margin, margin, margin + iconWidth + 2, margin + iconHeight + 2};
        AddItem(Platform::Style::Child | Platform::Style::Visible, iconRect, kIconId,
            CXDialogItem::kStaticAtom, "");
        iconBottom = iconRect.bottom;
        Platform::CRect sample{0, 0, 0, 0};
        Platform::DrawText(dc, "Ag", -1, sample, Platform::Dt::CalcRect | Platform::Dt::SingleLine);
        // The height of "Ag" stands for one line. A longer message in the modern look moves up to
        // the icon's top edge at 24; a single line stays at 32, nearer the icon's middle.
        if (isModern && measured.bottom > sample.bottom - sample.top)
        {
            const int height = text.bottom - text.top;
            text.top = margin;
            text.bottom = margin + height;
        }
    }
    AddItem(Platform::Style::Child | Platform::Style::Visible | Platform::Ss::Left |
                Platform::Ss::EditControl,
            text, kMessageId, CXDialogItem::kStaticAtom, message.c_str());
    messageBottomPixels = text.bottom;

    // The button row.
    int rowWidth = 0;
    for (const CButton& button : buttons)
        rowWidth += button.widthPixels;
    // There is one gap fewer than there are buttons: three buttons of 75 pixels make 225 + 12 =
    // 237.
    rowWidth += kButtonGapPixels * (static_cast<int>(buttons.size()) - 1);
    const bool hasColorOrIcon = icon != Platform::IconHandle{} ||
                                params.backgroundColor != MessageBoxParams::kDefaultColor;
    // The row starts below whichever reaches lower, the message or the icon; iconBottom is 0 when
    // there is none.
    const int rowTop = std::max(text.bottom, iconBottom) + (hasColorOrIcon ? 14 : 5);
    dialogWidth = std::max(dialogWidth, rowWidth + 32);
    if (dialogWidth < checkBoxWidth)
        dialogWidth = checkBoxWidth + 16;
    const bool isRightAligned =
        (params.options & (MessageBoxParams::kAlignRight | MessageBoxParams::kModernLook)) != 0;
    // For a box 300 pixels wide and a row of 180, right alignment starts at 104 and centring at
    // 60.
    int x = isRightAligned ? dialogWidth - rowWidth - 16 : (dialogWidth - rowWidth) / 2;
    for (std::size_t index = 0; index < buttons.size(); ++index)
    {
        const CButton& button = buttons[index];
        const bool isDefault = static_cast<int>(index) == defaultButton;
        AddItem(Platform::Style::Child | Platform::Style::Visible | Platform::Style::TabStop |
                (isDefault ? Platform::Bs::DefPushButton : Platform::Bs::PushButton),
            {x, rowTop, x + button.widthPixels, rowTop + buttonHeight}, button.id,
            CXDialogItem::kButtonAtom, button.caption.c_str());
        x += button.widthPixels + kButtonGapPixels;
    }
    dialogHeight = rowTop + buttonHeight + 12;

    if (checkBoxKind != 0)
    {
        // The check box goes on its own line, 12 pixels below the buttons, and the box then grows
        // where needed to enclose it.
        const CPixelRect box{17, rowTop + buttonHeight + 12, 17 + checkBoxWidth,
            rowTop + buttonHeight + 12 + checkBoxHeight};
        AddItem(Platform::Style::Child | Platform::Style::Visible | Platform::Style::TabStop |
                Platform::Bs::AutoCheckBox,
            box, kCheckBoxId, CXDialogItem::kButtonAtom, checkBoxCaption);
        dialogHeight = std::max(dialogHeight, box.bottom + 8);
        dialogWidth = std::max(dialogWidth, box.right + 17);
    }
    widthUnits = ToDialogUnitsX(dialogWidth);
    heightUnits = ToDialogUnitsY(dialogHeight);
    // The font is taken out of the context before the release, because the destructor deletes it
    // later and a GDI object must not be deleted while selected.
    Platform::SelectObject(dc, formerFont);
    Platform::ReleaseDC(Platform::kNoWindow, dc);
}

} // namespace Mirren::GUI

// The "tooltips_class32" class: a popup owned by its host that shows a tool's text near the
// pointer after the relayed moves over the tool have rested for the delay, watching the tool
// windows it subclasses itself, and the pointer while a tip shows. A tip breaks its text at word
// boundaries within its maximum width and the width of the work area under the pointer, and stays
// on that work area.
#include "Platform/ControlSupport.h"

#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/Cursor.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Display.h"
#include "Platform/Drawing.h"
#include "Platform/GdiFlags.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Text.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Platform
{

namespace
{

constexpr std::uintptr_t kDelayTimer = 1;
// While a tip shows: how often it looks whether the pointer is still over its tool.
constexpr std::uintptr_t kWatchTimer = 2;
constexpr unsigned kWatchMs = 100;
constexpr int kPadding = 4;
constexpr int kBelowPointer = 20;
// Between the pointer and a tip that shows above it, for want of room below.
constexpr int kAbovePointer = 4;
constexpr const char* kRelayProperty = "Platform.TooltipRelay";

struct CTool
{
    WindowHandle window = kNoWindow;
    std::uintptr_t id = 0;
    std::string text;
};

struct CTooltipState : CControlState
{
    std::vector<CTool> tools;
    bool isActive = true;
    bool isShowing = false;
    // Set by a press that hid the tip while showing: the next relayed move shows it at once.
    // A deactivation clears it.
    bool isShowPending = false;
    // The tool the last relayed move was over.
    int currentTool = -1;
    // Made under a pointer at rest (an editor laid out again, or opened, under it): the moves
    // relayed before the pointer leaves that place show nothing, as the crossing of the new
    // windows is no move of the user's.
    bool isWaitingForMove = true;
    // The pointer's move count when the tooltip was made: while it stays the same, the pointer
    // has not moved since, whatever moves are relayed.
    std::uint64_t movesAtRest = 0;
    int maxWidth = -1;
};

// What a subclassed tool window keeps: its tooltip and the procedure it had.
struct CRelay
{
    WindowHandle tooltip = kNoWindow;
    WindowProcedure former = nullptr;
};

int FindTool(const CTooltipState& state, WindowHandle window, std::uintptr_t id)
{
    for (std::size_t i = 0; i < state.tools.size(); ++i)
        if (state.tools[i].window == window && state.tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// A tip with a maximum width breaks its lines at word boundaries, and a word longer than a line
// (a path) between its characters; without one it is one line.
unsigned TextFormat(WindowHandle tooltip, const CTooltipState& state)
{
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtr(tooltip, Gwlp::Style));
    unsigned format = (style & Tts::NoPrefix) != 0 ? Dt::NoPrefix : 0;
    format |= state.maxWidth >= 0 ? Dt::WordBreak | Dt::EditControl : Dt::SingleLine;
    return format;
}

// The work area of the monitor under the point, or nearest to it.
CRect WorkAreaAt(CPoint point)
{
    CMonitorInfo info;
    if (!GetMonitorInfo(MonitorFromPoint(point, MonitorDefault::ToNearest), info))
        return {0, 0, 0x4000, 0x4000};
    return info.work;
}

// The text's extent when it breaks within the width (0x4000 for no break).
CRect MeasureText(WindowHandle tooltip, const CTooltipState& state, const std::string& text,
    int width)
{
    const DcHandle dc = GetDC(tooltip);
    const GdiHandle former = SelectObject(dc, GetControlFont(tooltip));
    CRect rect{0, 0, width, 0};
    DrawText(dc, text.c_str(), -1, rect, TextFormat(tooltip, state) | Dt::CalcRect);
    SelectObject(dc, former);
    ReleaseDC(tooltip, dc);
    return rect;
}

// Where a tip of the size goes for the pointer: below it, its left edge at the pointer; moved left
// so as to end at the work area's right edge, above the pointer when there is no room below, and
// never beyond the work area's left or top edge.
CPoint PlaceTip(CPoint pointer, int width, int height, const CRect& work)
{
    CPoint at{pointer.x, pointer.y + kBelowPointer};
    if (at.x + width > work.right)
        at.x = work.right - width;
    if (at.y + height > work.bottom)
        at.y = pointer.y - kAbovePointer - height;
    at.x = std::max(at.x, work.left);
    at.y = std::max(at.y, work.top);
    return at;
}

void HideTip(WindowHandle tooltip, CTooltipState& state)
{
    KillTimer(tooltip, kDelayTimer);
    KillTimer(tooltip, kWatchTimer);
    if (!state.isShowing)
        return;
    state.isShowing = false;
    ShowWindow(tooltip, Show::Hide);
}

// Whether the pointer is over the tool's window, or a window inside it that is no tool of a
// tooltip's itself (a text box with a tip of its own is not the place of its parent's tips).
bool IsPointerOverTool(const CTool& tool, CPoint pointer)
{
    const WindowHandle under = WindowFromPoint(pointer);
    if (under == kNoWindow || (under != tool.window && !IsChild(tool.window, under)))
        return false;
    for (WindowHandle window = under; window != tool.window && window != kNoWindow;
         window = GetParent(window))
        if (GetProp(window, kRelayProperty) != nullptr)
            return false;
    return true;
}

void ShowTip(WindowHandle tooltip, CTooltipState& state)
{
    KillTimer(tooltip, kDelayTimer);
    if (!state.isActive || state.currentTool < 0)
        return;
    const CTool& tool = state.tools[static_cast<std::size_t>(state.currentTool)];
    CPoint pointer;
    GetCursorPos(pointer);
    // Only for the tool under the pointer now: a delay that ran out after the pointer left the
    // tool (which relays no move then) shows nothing, and the next move over it starts again.
    if (!IsPointerOverTool(tool, pointer))
    {
        state.currentTool = -1;
        HideTip(tooltip, state);
        return;
    }
    const std::string& text = tool.text;
    DefWindowProc(tooltip, Msg::SetText, 0, reinterpret_cast<LParam>(text.c_str()));
    // A wrapping tip breaks its lines within the work area too, whatever its maximum width.
    const CRect work = WorkAreaAt(pointer);
    const int lineWidth = state.maxWidth >= 0
        ? std::max(1, std::min(state.maxWidth, work.GetWidth() - 2 * kPadding)) : 0x4000;
    const CRect textRect = MeasureText(tooltip, state, text, lineWidth);
    const int width = textRect.GetWidth() + 2 * kPadding;
    const int height = textRect.GetHeight() + 2 * kPadding;
    const CPoint at = PlaceTip(pointer, width, height, work);
    SetWindowPos(tooltip, kPlaceTopMost, at.x, at.y, width, height,
        Swp::NoActivate | Swp::ShowWindow);
    InvalidateRect(tooltip, nullptr, true);
    state.isShowing = true;
    // A showing tip goes once the pointer is elsewhere, whether or not the tool told that it
    // left: a leave that never came (an editor closed under a held button, a window the host
    // took away) must not keep a tip on the screen.
    SetTimer(tooltip, kWatchTimer, kWatchMs);
}

// While a tip shows: it goes once the pointer is no longer over its tool.
void WatchTip(WindowHandle tooltip, CTooltipState& state)
{
    CPoint pointer;
    GetCursorPos(pointer);
    if (state.isShowing && state.currentTool >= 0 &&
        IsPointerOverTool(state.tools[static_cast<std::size_t>(state.currentTool)], pointer))
        return;
    state.currentTool = -1;
    HideTip(tooltip, state);
}

void Relay(WindowHandle tooltip, CTooltipState& state, const CMessage& message)
{
    if (message.id == Msg::LButtonDown || message.id == Msg::RButtonDown ||
        message.id == Msg::MButtonDown)
    {
        // A tip that a press hid was showing just before: the next relayed move brings it back
        // at once, unless a deactivation comes first.
        if (state.isShowing)
            state.isShowPending = true;
        HideTip(tooltip, state);
        return;
    }
    if (message.id != Msg::MouseMove)
        return;
    if (state.isWaitingForMove)
    {
        // Still where it rested, or where the window system placed it after the tip was made
        // (an editor made before its display opened or it went into a host's window): no move.
        // A pointer that went away and came back to that spot has moved.
        if (GetPointerMoveCount() == state.movesAtRest || IsPointerWherePlaced())
            return;
        state.isWaitingForMove = false;
    }
    state.currentTool = FindTool(state, message.window, static_cast<std::uintptr_t>(message.window));
    if (state.currentTool < 0)
    {
        HideTip(tooltip, state);
        return;
    }
    if (!state.isActive)
        return;
    if (state.isShowing || state.isShowPending)
    {
        state.isShowPending = false;
        ShowTip(tooltip, state);
        return;
    }
    SetTimer(tooltip, kDelayTimer, static_cast<unsigned>(Ttm::kDelayMs));
}

// Hands one of the tool's mouse messages to its tooltip.
void RelayToTooltip(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    const auto* const relay = static_cast<const CRelay*>(GetProp(window, kRelayProperty));
    if (relay == nullptr || !IsWindow(relay->tooltip))
        return;
    CMessage message;
    message.window = window;
    message.id = id;
    message.wParam = wParam;
    message.lParam = lParam;
    SendMessage(relay->tooltip, Ttm::RelayEvent, 0, reinterpret_cast<LParam>(&message));
    if (id == Msg::MouseMove)
    {
        // The tool tells when the pointer leaves it.
        CTrackMouseEvent tracking;
        tracking.flags = Tme::Leave;
        tracking.window = window;
        TrackMouseEvent(tracking);
    }
}

LResult RelayProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    const auto* const relay = static_cast<const CRelay*>(GetProp(window, kRelayProperty));
    if (relay == nullptr)
        return DefWindowProc(window, id, wParam, lParam);
    const WindowProcedure former = relay->former;
    // A move reaches the tool first: a window whose parts tell texts of their own hides the
    // tip of the part left and gives the tooltip the new part's text, and only then does the
    // tooltip follow the pointer, so that a showing tip never moves beside it with the text of
    // the part it left. Presses go first, as before: a press hides a showing tip whatever the
    // tool does with it.
    if (id > Msg::MouseMove && id <= Msg::MButtonDblClk)
        RelayToTooltip(window, id, wParam, lParam);
    // A tool that goes takes its tip along: it would stay over whatever comes there next. A
    // pointer that leaves it closes the tip too: no move of the tool's tells that it left. The
    // tooltip's activation is its owner's: one the owner deactivated (the pointer left every
    // area it has there) stays inactive, so that the pointer coming back shows no stale text.
    if ((id == Msg::Destroy || id == Msg::MouseLeave) && IsWindow(relay->tooltip))
        SendMessage(relay->tooltip, Ttm::Pop, 0, 0);
    if (id == Msg::NcDestroy)
        delete static_cast<CRelay*>(RemoveProp(window, kRelayProperty));
    const LResult result = CallWindowProc(former, window, id, wParam, lParam);
    // The tool may have gone while it handled the move: the relay goes with it.
    if (id == Msg::MouseMove && IsWindow(window))
        RelayToTooltip(window, id, wParam, lParam);
    return result;
}

LResult AddTool(WindowHandle tooltip, CTooltipState& state, const CToolInfo* info)
{
    if (info == nullptr || info->size < sizeof(CToolInfo))
        return 0;
    CTool tool;
    tool.window = info->window;
    tool.id = info->id;
    tool.text = info->text != nullptr ? info->text : "";
    if ((info->flags & Ttf::IdIsHwnd) != 0)
        tool.window = WindowFromParam(static_cast<LParam>(info->id));
    auto* const existing = IsWindow(tool.window)
        ? static_cast<CRelay*>(GetProp(tool.window, kRelayProperty)) : nullptr;
    if ((info->flags & Ttf::Subclass) != 0 && existing != nullptr)
        // A window subclassed for an earlier tooltip relays to the newest one.
        existing->tooltip = tooltip;
    else if ((info->flags & Ttf::Subclass) != 0 && (info->flags & Ttf::IdIsHwnd) != 0 &&
        IsWindow(tool.window))
    {
        auto relay = std::make_unique<CRelay>();
        relay->tooltip = tooltip;
        if (!SetProp(tool.window, kRelayProperty, relay.get()))
            return 0;
        relay->former = SetWindowProcedure(tool.window, &RelayProcedure);
        relay.release();
    }
    state.tools.push_back(std::move(tool));
    return 1;
}

LResult UpdateTipText(WindowHandle tooltip, CTooltipState& state, const CToolInfo* info)
{
    if (info == nullptr)
        return 0;
    const WindowHandle window = (info->flags & Ttf::IdIsHwnd) != 0
        ? WindowFromParam(static_cast<LParam>(info->id)) : info->window;
    const int index = FindTool(state, window, info->id);
    if (index < 0)
        return 0;
    state.tools[static_cast<std::size_t>(index)].text = info->text != nullptr ? info->text : "";
    if (state.isShowing && index == state.currentTool)
        ShowTip(tooltip, state);
    return 0;
}

void Paint(WindowHandle tooltip, const CTooltipState& state)
{
    CPaintStruct paint;
    const DcHandle dc = BeginPaint(tooltip, paint);
    if (dc == kNoDc)
        return;
    CRect client;
    GetClientRect(tooltip, client);
    FillRect(dc, client, SysColor::InfoBackground + 1);
    DrawOutline(dc, client, GetSysColor(SysColor::WindowFrame));
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtr(tooltip, Gwlp::Style));
    if ((style & Tts::Balloon) != 0)
    {
        // Rounded corners: each corner pixel of the outline moves one step inward.
        const int right = client.right - 1;
        const int bottom = client.bottom - 1;
        const CPoint corners[] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom}};
        for (const CPoint& corner : corners)
        {
            const int inwardX = corner.x == 0 ? 1 : -1;
            const int inwardY = corner.y == 0 ? 1 : -1;
            FillRect(dc, {corner.x, corner.y, corner.x + 1, corner.y + 1},
                SysColor::InfoBackground + 1);
            FillRect(dc, {corner.x + inwardX, corner.y + inwardY, corner.x + inwardX + 1,
                corner.y + inwardY + 1}, SysColor::WindowFrame + 1);
        }
    }
    const std::string text = GetWindowText(tooltip);
    const GdiHandle former = SelectObject(dc, GetControlFont(tooltip));
    SetTextColor(dc, GetSysColor(SysColor::InfoText));
    SetBkMode(dc, BackgroundMode::Transparent);
    CRect rect{kPadding, kPadding, client.right - kPadding, client.bottom - kPadding};
    DrawText(dc, text.c_str(), -1, rect, TextFormat(tooltip, state));
    SelectObject(dc, former);
    EndPaint(tooltip, paint);
}

} // namespace

LResult TooltipProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::GetFont)
    {
        // Until a font is set, the tip answers the one it draws with.
        const auto* const fontState = FindControlStateOf<CTooltipState>(window);
        if (fontState != nullptr && fontState->font == GdiHandle{})
            return static_cast<LResult>(GetControlFont(window));
    }
    if (id == Msg::NcCreate)
    {
        // A tip is a pop-up, whatever style its maker gave: it floats above everything, has no
        // frame and never takes the activation or the mouse.
        const LongPtr style = GetWindowLongPtr(window, Gwlp::Style);
        SetWindowLongPtr(window, Gwlp::Style, (style | static_cast<LongPtr>(Style::Popup)) &
            ~static_cast<LongPtr>(Style::Caption | Style::ThickFrame));
        const LongPtr exStyle = GetWindowLongPtr(window, Gwlp::ExStyle);
        SetWindowLongPtr(window, Gwlp::ExStyle, exStyle | static_cast<LongPtr>(ExStyle::TopMost |
            ExStyle::ToolWindow | ExStyle::NoActivate));
    }
    LResult result = 0;
    CTooltipState* const state = EnterControl<CTooltipState>(window, id, wParam, lParam, result);
    if (state == nullptr)
        return result;
    if (id == Msg::NcCreate)
        state->movesAtRest = GetPointerMoveCount();
    switch (id)
    {
    case Msg::NcHitTest:
        return HitTest::Transparent;
    case Msg::EraseBackground:
        return 1;
    case Msg::Paint:
        Paint(window, *state);
        return 0;
    case Msg::Timer:
        if (wParam == kDelayTimer)
            ShowTip(window, *state);
        else if (wParam == kWatchTimer)
            WatchTip(window, *state);
        return 0;
    case Ttm::Activate:
        if (wParam != 0)
        {
            state->isActive = true;
            return 0;
        }
        // A deliberate hide: the next tip waits for the delay again.
        state->isShowPending = false;
        state->isActive = false;
        HideTip(window, *state);
        return 0;
    case Ttm::Pop:
        state->isShowPending = false;
        HideTip(window, *state);
        return 0;
    case Ttm::RelayEvent:
        if (const auto* message = reinterpret_cast<const CMessage*>(lParam))
            Relay(window, *state, *message);
        return 0;
    case Ttm::AddTool:
        return AddTool(window, *state, reinterpret_cast<const CToolInfo*>(lParam));
    case Ttm::UpdateTipText:
        return UpdateTipText(window, *state, reinterpret_cast<const CToolInfo*>(lParam));
    case Ttm::SetMaxTipWidth:
        result = state->maxWidth;
        state->maxWidth = static_cast<int>(std::max<LParam>(-1, lParam));
        return result;
    default:
        return DefWindowProc(window, id, wParam, lParam);
    }
}

} // namespace Platform

// The popup menu of the X11 backend: a window of our own per menu level, painted from the
// request's items, with the pointer and keyboard grabbed while it is shown and a modal loop
// that ends with a choice or a cancel.
#include "Platform/X11/X11Dialogs.h"

#include "Platform/Brush.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Display.h"
#include "Platform/Drawing.h"
#include "Platform/Focus.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Keyboard.h"
#include "Platform/Menu.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Text.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "Platform/X11/X11Backend.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace Platform::X11
{

namespace X11MenuDetail
{

// An estimate of a character's width for the menu's width; the text is drawn in the default
// font.
constexpr int kCharacterWidth = 8;
constexpr int kTextInset = 20;

// One shown level of a menu.
struct CMenuLevel
{
    const std::vector<CMenuItemView>* items = nullptr;
    WindowHandle window = kNoWindow;
    WindowHandle owner = kNoWindow;
    int hot = -1;
    // The level that opened this one, and its item that did; null for the first level.
    CMenuLevel* parent = nullptr;
    int parentIndex = -1;
    // An item of this level the pointer went to while a sub-menu was open: hot once it closes.
    int hoverAfterSubMenu = -1;
    bool isDone = false;
    // Set with isDone: every level ends (a click outside, a quit).
    bool isCancelAll = false;
    MenuChoice choice;
};

bool IsSeparator(const CMenuItemView& item)
{
    return (item.type & Mft::Separator) != 0;
}

bool IsSelectable(const CMenuItemView& item)
{
    return !IsSeparator(item) && (item.state & Mfs::Disabled) == 0;
}

int GetItemHeight(const CMenuItemView& item)
{
    return IsSeparator(item) ? kMenuSeparatorHeight : kMenuItemHeight;
}

int GetItemTop(const CMenuLevel& level, int index)
{
    int top = kMenuBorder;
    for (int i = 0; i < index; ++i)
        top += GetItemHeight((*level.items)[static_cast<std::size_t>(i)]);
    return top;
}

// The item at the client point; -1 outside every item.
int FindItem(const CMenuLevel& level, CPoint point)
{
    CRect client;
    GetClientRect(level.window, client);
    if (point.x < 0 || point.x >= client.right)
        return -1;
    for (int i = 0; i < static_cast<int>(level.items->size()); ++i)
    {
        const int top = GetItemTop(level, i);
        if (point.y >= top &&
            point.y < top + GetItemHeight((*level.items)[static_cast<std::size_t>(i)]))
            return i;
    }
    return -1;
}

CMenuLevel* GetLevel(WindowHandle window)
{
    return reinterpret_cast<CMenuLevel*>(GetWindowLongPtr(window, Gwlp::UserData));
}

void Fill(DcHandle dc, const CRect& rect, ColorRef color)
{
    const GdiHandle brush = CreateSolidBrush(color);
    FillRect(dc, rect, static_cast<std::uintptr_t>(brush));
    DeleteObject(brush);
}

// A tick in the item's left margin, for a checked item: two strokes of 2 x 2 squares, down to
// the right and then up to the right.
void DrawCheck(DcHandle dc, const CRect& item, ColorRef color)
{
    const GdiHandle brush = CreateSolidBrush(color);
    const int left = item.left + 5;
    const int middle = item.top + item.GetHeight() / 2;
    for (int step = 0; step <= 3; ++step)
    {
        const CRect square{left + step, middle - 1 + step, left + step + 2, middle + 1 + step};
        FillRect(dc, square, static_cast<std::uintptr_t>(brush));
    }
    for (int step = 1; step <= 6; ++step)
    {
        const CRect square{left + 3 + step, middle + 2 - step, left + 5 + step,
                           middle + 4 - step};
        FillRect(dc, square, static_cast<std::uintptr_t>(brush));
    }
    DeleteObject(brush);
}

// A colour between two: weight 0 gives from, 256 gives to.
ColorRef Blend(ColorRef from, ColorRef to, int weight)
{
    const auto mix = [&](int shift)
    {
        const int a = static_cast<int>((from >> shift) & 0xFFu);
        const int b = static_cast<int>((to >> shift) & 0xFFu);
        return static_cast<ColorRef>((a * (256 - weight) + b * weight) / 256) << shift;
    };
    return mix(0) | mix(8) | mix(16);
}

// The menu's colours, from the desktop's scheme for menus (an application may set them to its
// own): the edge, the separators and the greyed text mixed from the menu's text and background,
// so that they read on a dark menu as on a light one.
struct CMenuColors
{
    ColorRef background;
    ColorRef text;
    ColorRef hot;
    ColorRef hotText;
    ColorRef edge;
    ColorRef separator;
    ColorRef grayed;
};

CMenuColors GetMenuColors()
{
    CMenuColors colors{};
    colors.background = GetSysColor(SysColor::Menu);
    colors.text = GetSysColor(SysColor::MenuText);
    colors.hot = GetSysColor(SysColor::MenuHighlight);
    colors.hotText = GetSysColor(SysColor::HighlightText);
    colors.edge = Blend(colors.background, colors.text, 128);
    colors.separator = Blend(colors.background, colors.text, 64);
    colors.grayed = Blend(colors.background, colors.text, 128);
    return colors;
}

void PaintLevel(WindowHandle window, const CMenuLevel& level)
{
    CPaintStruct paint;
    const DcHandle dc = BeginPaint(window, paint);
    const CMenuColors colors = GetMenuColors();
    CRect client;
    GetClientRect(window, client);
    Fill(dc, client, colors.edge);
    Fill(dc,
         {kMenuBorder - 1, kMenuBorder - 1, client.right - kMenuBorder + 1,
          client.bottom - kMenuBorder + 1},
         colors.background);
    SetBkMode(dc, BackgroundMode::Transparent);
    for (int i = 0; i < static_cast<int>(level.items->size()); ++i)
    {
        const CMenuItemView& item = (*level.items)[static_cast<std::size_t>(i)];
        const int top = GetItemTop(level, i);
        CRect rect{kMenuBorder, top, client.right - kMenuBorder, top + GetItemHeight(item)};
        if (IsSeparator(item))
        {
            Fill(dc, {rect.left + 4, top + 4, rect.right - 4, top + 5}, colors.separator);
            continue;
        }
        const bool isHot = i == level.hot && IsSelectable(item);
        if (isHot)
            Fill(dc, rect, colors.hot);
        const ColorRef textColor = !IsSelectable(item) ? colors.grayed
                                   : isHot             ? colors.hotText
                                                       : colors.text;
        SetTextColor(dc, textColor);
        // A checked item (the current value of a list of values) is marked.
        if ((item.state & Mfs::Checked) != 0)
            DrawCheck(dc, rect, textColor);
        const CMenuLabel label = ParseMenuText(item.text);
        CRect textRect{rect.left + kTextInset, rect.top, rect.right - kTextInset, rect.bottom};
        DrawText(dc, label.shown.c_str(), -1, textRect,
                 Dt::SingleLine | Dt::VCenter | Dt::NoPrefix);
        if (!label.shortcut.empty() || item.hasSubMenu)
        {
            const std::string right = item.hasSubMenu ? ">" : label.shortcut;
            DrawText(dc, right.c_str(), -1, textRect,
                     Dt::SingleLine | Dt::VCenter | Dt::Right | Dt::NoPrefix);
        }
    }
    EndPaint(window, paint);
}

void SetHot(CMenuLevel& level, int index)
{
    if (index == level.hot)
        return;
    level.hot = index;
    InvalidateRect(level.window, nullptr, false);
}

// The next selectable item from the hot one in that direction, wrapping around.
void MoveHot(CMenuLevel& level, int step)
{
    const int count = static_cast<int>(level.items->size());
    int index = level.hot;
    for (int tried = 0; tried < count; ++tried)
    {
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        if (IsSelectable((*level.items)[static_cast<std::size_t>(index)]))
        {
            SetHot(level, index);
            return;
        }
    }
}

MenuChoice RunLevel(const std::vector<CMenuItemView>& items, CPoint point, WindowHandle owner,
                    CMenuLevel* parent, int parentIndex, bool& isCancelAll);

// Takes the pointer and the keyboard for the level's window, on the server and in routing.
void Grab(const CMenuLevel& level)
{
    if (CX11Backend* const backend = GetOpenBackend())
    {
        Display* const display = backend->GetDisplay();
        const unsigned long xid = backend->GetXWindow(level.window);
        XSync(display, False);
        if (xid != 0)
        {
            XGrabPointer(display, xid, False,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                         GrabModeAsync, None, None, CurrentTime);
            XGrabKeyboard(display, xid, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        }
    }
    SetCapture(level.window);
    SetFocus(level.window);
}

bool IsKeyMessage(MessageId id)
{
    return id == Msg::KeyDown || id == Msg::KeyUp || id == Msg::Char || id == Msg::SysKeyDown ||
           id == Msg::SysKeyUp || id == Msg::SysChar;
}

void Ungrab()
{
    if (CX11Backend* const backend = GetOpenBackend())
    {
        XUngrabPointer(backend->GetDisplay(), CurrentTime);
        XUngrabKeyboard(backend->GetDisplay(), CurrentTime);
        XFlush(backend->GetDisplay());
    }
    ReleaseCapture();
}

void Hover(CMenuLevel& level, int index);

void Choose(CMenuLevel& level, int index)
{
    if (index < 0 || !IsSelectable((*level.items)[static_cast<std::size_t>(index)]))
        return;
    const CMenuItemView& item = (*level.items)[static_cast<std::size_t>(index)];
    if (!item.hasSubMenu)
    {
        level.choice = {index};
        level.isDone = true;
        return;
    }
    CRect rect;
    GetWindowRect(level.window, rect);
    bool isCancelAll = false;
    const MenuChoice sub =
        RunLevel(item.subItems,
                 {rect.right - kMenuBorder, rect.top + GetItemTop(level, index) - kMenuBorder},
                 level.owner, &level, index, isCancelAll);
    if (!sub.empty())
    {
        level.choice = {index};
        level.choice.insert(level.choice.end(), sub.begin(), sub.end());
        level.isDone = true;
        return;
    }
    if (isCancelAll)
    {
        level.isDone = true;
        level.isCancelAll = true;
        return;
    }
    Grab(level);
    const int next = level.hoverAfterSubMenu;
    level.hoverAfterSubMenu = -1;
    if (next >= 0)
        Hover(level, next);
}

void Hover(CMenuLevel& level, int index)
{
    SetHot(level, index);
    if (index >= 0 && IsSelectable((*level.items)[static_cast<std::size_t>(index)]) &&
        (*level.items)[static_cast<std::size_t>(index)].hasSubMenu)
        Choose(level, index);
}

// The level of an open sub-menu hears the pointer wherever it is: over another item of a menu
// that opened it, this level closes and that item becomes hot there (its own sub-menu opening).
void FollowPointerOutside(CMenuLevel& level, CPoint point)
{
    CPoint screen = point;
    ClientToScreen(level.window, screen);
    CMenuLevel* child = &level;
    for (CMenuLevel* ancestor = level.parent; ancestor != nullptr;
         child = ancestor, ancestor = ancestor->parent)
    {
        CPoint inAncestor = screen;
        ScreenToClient(ancestor->window, inAncestor);
        const int index = FindItem(*ancestor, inAncestor);
        if (index < 0)
            continue;
        if (index == child->parentIndex)
            return;
        // Every level up to the ancestor closes; the ancestor makes the item hot.
        for (CMenuLevel* closing = &level; closing != ancestor; closing = closing->parent)
            closing->isDone = true;
        ancestor->hoverAfterSubMenu = index;
        return;
    }
}

// Whether the screen point of the level's client point is over a level that opened it.
bool IsOverAnAncestor(const CMenuLevel& level, CPoint point)
{
    CPoint screen = point;
    ClientToScreen(level.window, screen);
    for (const CMenuLevel* ancestor = level.parent; ancestor != nullptr;
         ancestor = ancestor->parent)
    {
        CRect rect;
        GetWindowRect(ancestor->window, rect);
        if (screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top &&
            screen.y < rect.bottom)
            return true;
    }
    return false;
}

LResult MenuProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    CMenuLevel* const level = GetLevel(window);
    if (level == nullptr)
        return DefWindowProc(window, id, wParam, lParam);
    const CPoint point{SignedLowWord(lParam), SignedHighWord(lParam)};
    switch (id)
    {
    case Msg::Paint:
        PaintLevel(window, *level);
        return 0;
    case Msg::MouseMove:
    {
        // A sub-menu opens as the pointer comes over its item, as desktop menus do.
        const int index = FindItem(*level, point);
        if (index < 0 && level->parent != nullptr)
            FollowPointerOutside(*level, point);
        else if (index != level->hot)
            Hover(*level, index);
        return 0;
    }
    case Msg::LButtonDown:
    case Msg::RButtonDown:
        if (FindItem(*level, point) < 0 && !IsOverAnAncestor(*level, point))
        {
            // A press outside the menu closes every level.
            level->isDone = true;
            level->isCancelAll = true;
        }
        return 0;
    case Msg::LButtonUp:
    case Msg::RButtonUp:
        Choose(*level, FindItem(*level, point));
        return 0;
    case Msg::KeyDown:
        switch (static_cast<unsigned>(wParam))
        {
        case Vk::Down:
            MoveHot(*level, 1);
            break;
        case Vk::Up:
            MoveHot(*level, -1);
            break;
        case Vk::Return:
            Choose(*level, level->hot);
            break;
        case Vk::Right:
            if (level->hot >= 0 && (*level->items)[static_cast<std::size_t>(level->hot)].hasSubMenu)
                Choose(*level, level->hot);
            break;
        case Vk::Escape:
        case Vk::Left:
            // Closes this level only.
            level->isDone = true;
            break;
        default:
            break;
        }
        return 0;
    default:
        return DefWindowProc(window, id, wParam, lParam);
    }
}

const char* RegisterMenuClass()
{
    CWindowClass existing;
    if (!GetClassInfo(kMenuWindowClass, nullptr, existing))
    {
        CWindowClass menuClass;
        menuClass.procedure = &MenuProcedure;
        menuClass.name = kMenuWindowClass;
        [[maybe_unused]] const bool registered = RegisterClass(menuClass);
    }
    return kMenuWindowClass;
}

MenuChoice RunLevel(const std::vector<CMenuItemView>& items, CPoint point, WindowHandle owner,
                    CMenuLevel* parent, int parentIndex, bool& isCancelAll)
{
    CMenuLevel level;
    level.items = &items;
    level.owner = owner;
    level.parent = parent;
    level.parentIndex = parentIndex;
    std::size_t widest = 0;
    for (const CMenuItemView& item : items)
        widest = std::max(widest, item.text.size() + (item.hasSubMenu ? 3 : 0));
    const int width =
        std::max(kMenuMinWidth, static_cast<int>(widest) * kCharacterWidth + 2 * kTextInset);
    const int height = GetItemTop(level, static_cast<int>(items.size())) + kMenuBorder;
    // Kept within the work area of the screen it opens on, clear of the desktop's panels.
    CMonitorInfo monitor;
    const CRect screen =
        GetMonitorInfo(MonitorFromPoint(point, MonitorDefault::ToNearest), monitor)
            ? monitor.work
            : GetVirtualScreen();
    const int x = std::max(screen.left, std::min(point.x, screen.right - width));
    const int y = std::max(screen.top, std::min(point.y, screen.bottom - height));
    level.window = CreateWindowEx(ExStyle::TopMost | ExStyle::ToolWindow, RegisterMenuClass(), "",
                                  Style::Popup, x, y, width, height, owner, 0, nullptr, nullptr);
    if (level.window == kNoWindow)
        return {};
    SetWindowLongPtr(level.window, Gwlp::UserData, reinterpret_cast<LongPtr>(&level));
    ShowWindow(level.window, Show::ShowNA);
    UpdateWindow(level.window);
    Grab(level);
    while (!level.isDone && IsWindow(level.window))
    {
        CMessage message;
        const int got = GetMessage(message, kNoWindow, 0, 0);
        if (got <= 0)
        {
            // A quit request ends the menu and stays for the loop around it.
            if (got == 0)
                PostQuitMessage(static_cast<int>(message.wParam));
            level.isCancelAll = true;
            break;
        }
        // The keys are the open menu's, whichever window our focus is on: a focus change that
        // arrives while the menu is open (a host's window handing the server's focus to the
        // window clicked) must not take Escape or the arrows from it.
        if (IsKeyMessage(message.id))
            message.window = level.window;
        TranslateMessage(message);
        DispatchMessage(message);
    }
    Ungrab();
    isCancelAll = level.isCancelAll;
    if (IsWindow(level.window))
    {
        SetWindowLongPtr(level.window, Gwlp::UserData, 0);
        DestroyWindow(level.window);
    }
    return level.isDone && !level.isCancelAll ? level.choice : MenuChoice();
}

} // namespace X11MenuDetail

MenuChoice CX11DialogProvider::ChooseMenuItem(const CMenuRequest& request)
{
    if (GetOpenBackend() == nullptr)
        return earlier != nullptr ? earlier->ChooseMenuItem(request) : MenuChoice();
    bool isCancelAll = false;
    return X11MenuDetail::RunLevel(request.items, request.point, request.owner, nullptr, -1,
                                   isCancelAll);
}

} // namespace Platform::X11

// The server's keyboard as ours: the input method that composes dead keys and compose sequences
// of the server's layout, and the keys we hold down kept in line with the server's, from each key
// event's own modifiers and from the whole keyboard when the focus comes back. A window manager
// that takes a key's release (Alt after Alt+Tab) leaves no key held here.
#include "Platform/X11/X11Backend.h"

#include "Platform/InputState.h"
#include "Platform/Keyboard.h"

#include <X11/Xlib.h>
#include <X11/Xlocale.h>

#include <clocale>
#include <cstring>
#include <string>

namespace Platform::X11
{

namespace X11KeyboardDetail
{

// Whether the locale's name says its characters are UTF-8.
bool IsUtf8Locale(const char* name)
{
    if (name == nullptr)
        return false;
    const std::string text(name);
    return text.find("UTF-8") != std::string::npos || text.find("utf8") != std::string::npos ||
           text.find("utf-8") != std::string::npos || text.find("UTF8") != std::string::npos;
}

// The keys whose release a window manager may take while they hold a modifier: they never lock.
bool IsHeldModifier(unsigned virtualKey)
{
    return virtualKey == Vk::Shift || virtualKey == Vk::Control || virtualKey == Vk::Menu ||
           virtualKey == Vk::LWin || virtualKey == Vk::RWin;
}

} // namespace X11KeyboardDetail

using namespace X11KeyboardDetail;

void CX11Backend::OpenInputMethod()
{
    // The input method composes with the table of the locale it is opened in: a host that never
    // set its locale leaves the C one, whose table is empty. The method is opened in the user's
    // locale, or in C.UTF-8, when the host's is not UTF-8, and the host's is given back at once;
    // only the character category changes meanwhile.
    const char* const current = std::setlocale(LC_CTYPE, nullptr);
    const std::string hostLocale = current != nullptr ? current : "C";
    const bool isSwitched = !IsUtf8Locale(hostLocale.c_str());
    if (isSwitched)
    {
        const char* const chosen = std::setlocale(LC_CTYPE, "");
        if (!IsUtf8Locale(chosen) || !XSupportsLocale())
            std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    // Characters come from the server's layout and the locale's compose table; no input method
    // server beyond them.
    XSetLocaleModifiers("@im=none");
    if (XSupportsLocale())
        inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    if (isSwitched)
        std::setlocale(LC_CTYPE, hostLocale.c_str());
    if (inputMethod == nullptr)
        return;
    // One context for every window of ours: key events are filtered through the window it
    // names, whichever window they came to.
    inputContext = XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                             XNClientWindow, selectionWindow, XNFocusWindow, selectionWindow,
                             nullptr);
    if (inputContext != nullptr)
        XSetICFocus(inputContext);
}

bool CX11Backend::FilterInput(XEvent& event)
{
    if ((event.type == KeyPress || event.type == KeyRelease) && inputContext != nullptr)
        return XFilterEvent(&event, selectionWindow) != False;
    return XFilterEvent(&event, None) != False;
}

void CX11Backend::ReadModifierMapping()
{
    modifierMasks.clear();
    XModifierKeymap* const map = XGetModifierMapping(display);
    if (map == nullptr)
        return;
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int i = 0; i < map->max_keypermod; ++i)
            if (const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i]; code != 0)
                modifierMasks[code] |= 1u << modifier;
    XFreeModifiermap(map);
}

void CX11Backend::NoteKeyHeld(unsigned keycode, unsigned virtualKey, unsigned scanCode, bool isDown)
{
    if (!IsHeldModifier(virtualKey))
        return;
    if (isDown)
        heldKeys[keycode] = {virtualKey, scanCode};
    else
        heldKeys.erase(keycode);
}

void CX11Backend::FollowModifierState(unsigned state)
{
    for (auto it = heldKeys.begin(); it != heldKeys.end();)
    {
        const auto mask = modifierMasks.find(it->first);
        // The server says the key's modifier is not held: its release went elsewhere.
        if (mask == modifierMasks.end() || (state & mask->second) != 0)
        {
            ++it;
            continue;
        }
        PushReleasedKey(it->second.virtualKey, it->second.scanCode);
        it = heldKeys.erase(it);
    }
}

void CX11Backend::FollowKeyboard()
{
    if (heldKeys.empty())
        return;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (auto it = heldKeys.begin(); it != heldKeys.end();)
    {
        if ((keys[it->first / 8] & (1 << (it->first % 8))) != 0)
        {
            ++it;
            continue;
        }
        PushReleasedKey(it->second.virtualKey, it->second.scanCode);
        it = heldKeys.erase(it);
    }
}

} // namespace Platform::X11

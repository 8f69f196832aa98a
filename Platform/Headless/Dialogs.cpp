// The headless desktop's provider of menus and dialogs: the test's scripts answer them.
#include "Platform/Headless/Dialogs.h"

#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/HeadlessBackend.h"
#include "Platform/Headless/Input.h"
#include "Platform/Frame.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"
#include "Platform/Menu.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Region.h"
#include "Platform/Styles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Platform::Headless
{

namespace
{

// Answers menus, message boxes and common dialogs with functions the test has set on one shared
// provider. Each request copies its function out under the mutex and calls it unlocked; when there
// is none, Unscripted reports the call and returns the cancel answer, or stops the process if no
// reporter is set. ResetDialogs empties the provider and installs it, so it has to run before the
// scripts are set. PressCloseBox takes another path: it injects a real click and pumps the queue.
class CScriptedProvider : public IDialogProvider
{
public:
    MenuChoice ChooseMenuItem(const CMenuRequest& request) override
    {
        const MenuChooser chooser = Take(&CScriptedProvider::menuChooser);
        if (!chooser)
            return Unscripted("a popup menu", MenuChoice{});
        return chooser(request);
    }

    int ShowMessageBox(const CMessageBoxRequest& request) override
    {
        // Take copies the whole responder, and only the message box function is kept from that
        // copy.
        const auto answer = Take(&CScriptedProvider::responder).messageBox;
        if (!answer)
            return Unscripted("a message box \"" + request.caption + "\": " + request.text, 0);
        return answer(request);
    }

    // The script answers it as it is shown: no window stays.
    WindowHandle OpenMessageBox(const CMessageBoxRequest& request,
                                std::function<void(int)> answered) override
    {
        // Shares the path of a waiting box, so an unscripted box with a reporter set calls
        // answered with 0. The callback runs before this function returns, so it can't rely on the
        // caller having the returned handle.
        const int answer = ShowMessageBox(request);
        if (answered)
            answered(answer);
        return kNoWindow;
    }

    CFileAnswer ChooseFile(const CFileRequest& request) override
    {
        const auto answer = Take(&CScriptedProvider::responder).file;
        if (!answer)
            return Unscripted(request.isSave ? "a save file dialog" : "an open file dialog",
                CFileAnswer{});
        return answer(request);
    }

    std::optional<std::string> ChooseFolder(const CFolderRequest& request) override
    {
        const auto answer = Take(&CScriptedProvider::responder).folder;
        if (!answer)
            return Unscripted("a folder browser", std::optional<std::string>{});
        return answer(request);
    }

    CColorAnswer ChooseColor(const CColorRequest& request) override
    {
        const auto answer = Take(&CScriptedProvider::responder).color;
        if (!answer)
            return Unscripted("a colour chooser", CColorAnswer{});
        return answer(request);
    }

    void Beep(std::uint32_t type) override
    {
        const std::lock_guard lock(mutex);
        beeps.push_back(type);
    }

    void Reset()
    {
        const std::lock_guard lock(mutex);
        menuChooser = nullptr;
        // Empties all four answer functions at once. With the reporter gone too, an unscripted
        // call stops the process again.
        responder = {};
        reporter = nullptr;
        beeps.clear();
    }

    std::mutex mutex;
    // Guarded by mutex; copied out before they are called, so a script may set another.
    MenuChooser menuChooser;
    CDialogResponder responder;
    UnscriptedReporter reporter;
    std::vector<std::uint32_t> beeps;

private:
    // The pointer to member lets one function serve the chooser, the responder and the reporter.
    // The copy is made before the lock is released.
    template <typename T>
    T Take(T CScriptedProvider::*member)
    {
        const std::lock_guard lock(mutex);
        return this->*member;
    }

    // The type of cancel decides the type of the answer, so callers pass a typed empty value such
    // as MenuChoice{}.
    template <typename TAnswer>
    TAnswer Unscripted(const std::string& what, TAnswer cancel)
    {
        const UnscriptedReporter report = Take(&CScriptedProvider::reporter);
        if (report)
        {
            report(what);
            return cancel;
        }
        std::fprintf(stderr, "Headless desktop: %s was shown with no script to answer it\n",
            what.c_str());
        // Flushed by hand because abort need not flush open streams.
        std::fflush(stderr);
        std::abort();
    }
};

CScriptedProvider& GetProvider()
{
    // Built on first use and kept until static destruction, as SetDialogProvider is handed its
    // address.
    static CScriptedProvider provider;
    return provider;
}

} // namespace

void ResetDialogs()
{
    GetProvider().Reset();
    SetDialogProvider(&GetProvider());
}

void SetMenuChooser(MenuChooser chooser)
{
    CScriptedProvider& provider = GetProvider();
    const std::lock_guard lock(provider.mutex);
    provider.menuChooser = std::move(chooser);
}

MenuChoice FindMenuChoice(const std::vector<CMenuItemView>& items,
    const std::vector<std::string>& labels)
{
    // Walks one menu level per label and collects positions. If "File" is item 0 and "Open" is
    // item 2 of its sub-items, the labels {"File", "Open"} give {0, 2}. No labels give an empty
    // choice, which cancels.
    MenuChoice choice;
    const std::vector<CMenuItemView>* level = &items;
    for (const std::string& label : labels)
    {
        // The first match wins when a level shows the same label twice.
        const auto found = std::find_if(level->begin(), level->end(),
            [&](const CMenuItemView& item) { return ParseMenuText(item.text).shown == label; });
        // Drops the positions found so far, so a partial path is never returned.
        if (found == level->end())
            return {};
        choice.push_back(static_cast<int>(found - level->begin()));
        level = &found->subItems;
    }
    return choice;
}

void SetDialogResponder(CDialogResponder responder)
{
    CScriptedProvider& provider = GetProvider();
    const std::lock_guard lock(provider.mutex);
    provider.responder = std::move(responder);
}

void SetUnscriptedReporter(UnscriptedReporter reporter)
{
    CScriptedProvider& provider = GetProvider();
    const std::lock_guard lock(provider.mutex);
    provider.reporter = std::move(reporter);
}

bool PressCloseBox(WindowHandle window)
{
    CRect rect;
    if (!GetWindowRect(window, rect))
        return false;
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtr(window, Gwlp::Style));
    const auto exStyle = static_cast<std::uint32_t>(GetWindowLongPtr(window, Gwlp::ExStyle));
    // The frame is measured from (0, 0), so the box is relative to the window and the window's
    // corner is added below. A box from 270 to 290 in a window at left 100 is clicked at x = 100 +
    // 280 = 380.
    const CRect box =
        GetCloseBox(style, exStyle, {0, 0, rect.GetWidth(), rect.GetHeight()});
    if (IsRectEmpty(box))
        return false;
    // The move comes first because MouseButton takes its point from the pointer.
    MouseMove(rect.left + (box.left + box.right) / 2, rect.top + (box.top + box.bottom) / 2);
    MouseButton(EMouseButton::Left, true);
    MouseButton(EMouseButton::Left, false);
    Pump();
    // True means that the click was delivered, not that the window closed: its procedure may
    // refuse.
    return true;
}

std::vector<std::uint32_t> GetMessageBeeps()
{
    CScriptedProvider& provider = GetProvider();
    const std::lock_guard lock(provider.mutex);
    return provider.beeps;
}

} // namespace Platform::Headless

// The file and folder dialogs of the X11 provider: a window of our own with the folder shown, a
// path edit box, a scrollable list of the folder's entries (folders first, files filtered by the
// dialog's patterns; folders only for the folder dialog), and Up, OK and Cancel buttons. Return
// is OK and Escape is Cancel; a double click or OK on a folder enters it, except on a folder
// whose name the file dialog's pattern names (a bundle such as "*.vst3"), which is chosen.
#include "Platform/X11/X11Dialogs.h"

#include "Platform/Brush.h"
#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Focus.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Mouse.h"
#include "Platform/Paint.h"
#include "Platform/ScrollBar.h"
#include "Platform/Styles.h"
#include "Platform/Text.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "Platform/X11/X11Backend.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Platform::X11
{

namespace X11FileDialogDetail
{

// Painting, hit testing and the count of visible rows all divide or multiply by this height, so a
// click lands on the row drawn under it only while they share it.
constexpr int kRowHeight = 18;
// The ids come back in the low word of a Command message, where DialogProcedure tells the buttons
// apart; they must stay distinct within the dialog.
constexpr int kUpId = 101;
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
constexpr int kPathId = 102;
constexpr int kFolderId = 103;
constexpr int kListId = 104;

// What one run of a dialog knows. ChooseFile or ChooseFolder holds it on the stack, Run hangs its
// address on the dialog and list windows, and both window procedures work on it from there. Enter
// and Load change what is shown, while Accept either enters another folder or sets answer and
// isDone, which ends the modal loop.
struct CFileDialogState
{
    bool isFolderDialog = false;
    bool isSaveDialog = false;
    // Kept by Enter in normal form without a trailing slash, except for the root itself.
    std::filesystem::path folder;
    // Patterns of the current filter, split at ';'.
    std::vector<std::string> patterns;
    // Shown names; folders end in '/'.
    std::vector<std::string> entries;
    // An index into entries, or -1 for none; Load resets it because an old index means nothing in
    // a new list.
    int selected = -1;
    // The index of the entry drawn in the first row, kept in range by UpdateScrollBar.
    int top = 0;
    WindowHandle dialog = kNoWindow;
    WindowHandle list = kNoWindow;
    WindowHandle path = kNoWindow;
    WindowHandle folderLabel = kNoWindow;
    // RunModalWindow takes this by reference and runs until it is set, so setting it is how a
    // handler closes the dialog.
    bool isDone = false;
    // Stays empty unless Accept fills it, which is how a cancelled dialog is told from an answered
    // one.
    std::optional<std::string> answer;
};

// Null until Run has stored the pointer, so messages sent while a window is being created find no
// state and the procedures hand them to the default one.
CFileDialogState* GetState(WindowHandle window)
{
    return reinterpret_cast<CFileDialogState*>(GetWindowLongPtr(window, Gwlp::UserData));
}

// Case is ignored, so "Kick.WAV" passes "*.wav". Without patterns every name passes.
bool Matches(const CFileDialogState& state, const std::string& name)
{
    if (state.patterns.empty())
        return true;
    return std::any_of(state.patterns.begin(), state.patterns.end(),
                       [&name](const std::string& p)
                       { return fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0; });
}

// A folder that a file dialog chooses like a file (a bundle such as "Echo.vst3"): its name
// matches one of the dialog's patterns that names more than any name ("*" and "*.*" do not).
bool IsChosenAsFile(const CFileDialogState& state, const std::string& name)
{
    if (state.isFolderDialog)
        return false;
    // An empty pattern list gives false here, so without a filter each folder is entered rather
    // than chosen.
    return std::any_of(state.patterns.begin(), state.patterns.end(),
                       [&name](const std::string& p)
                       {
                           return p != "*" && p != "*.*" &&
                                  fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
                       });
}

// Counts whole rows only: a client area 230 pixels high gives 230 / 18 = 12, though PaintList also
// draws the cut-off thirteenth. At least 1, so that paging always moves and the page size is never
// zero.
int GetVisibleRows(const CFileDialogState& state)
{
    CRect client;
    GetClientRect(state.list, client);
    return std::max(client.GetHeight() / kRowHeight, 1);
}

// Call this after any change to top, the entries or the list's size. It clamps top so that the
// last page stays full: with 30 entries and 12 rows top ends at 18, and with fewer entries than
// rows it is 0. It then brings the scroll bar in line and has the list repainted.
void UpdateScrollBar(CFileDialogState& state)
{
    const int rows = GetVisibleRows(state);
    state.top =
        std::clamp(state.top, 0, std::max(static_cast<int>(state.entries.size()) - rows, 0));
    CScrollInfo info;
    info.mask = Sif::Range | Sif::Page | Sif::Pos;
    info.min = 0;
    info.max = std::max(static_cast<int>(state.entries.size()) - 1, 0);
    info.page = static_cast<unsigned>(rows);
    info.pos = state.top;
    SetScrollInfo(state.list, SbBar::Vertical, info, true);
    InvalidateRect(state.list, nullptr, true);
}

// Reads the folder again; its entries become the list, which is also the list window's text
// (one entry a line).
void Load(CFileDialogState& state)
{
    std::vector<std::string> folders;
    std::vector<std::string> files;
    // The error-code forms keep a missing or unreadable folder from throwing: the loop ends at the
    // first error and the list holds what was read until then, perhaps nothing.
    std::error_code error;
    for (std::filesystem::directory_iterator it(state.folder, error), end; !error && it != end;
         it.increment(error))
    {
        const std::string name = it->path().filename().string();
        // Names starting with a dot are left out, but one can still be typed into the path box.
        if (name.empty() || name[0] == '.')
            continue;
        // An error code of its own, so that an entry whose type cannot be read, such as a dangling
        // link, counts as no folder and does not end the loop.
        std::error_code typeError;
        if (it->is_directory(typeError) && !IsChosenAsFile(state, name))
            folders.push_back(name + "/");
        else if (it->is_directory(typeError))
            files.push_back(name);
        else if (!state.isFolderDialog && Matches(state, name))
            files.push_back(name);
    }
    // The order is by byte value, so "Zed" comes before "alpha".
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    state.entries = folders;
    state.entries.insert(state.entries.end(), files.begin(), files.end());
    state.selected = -1;
    state.top = 0;
    std::string text;
    for (const std::string& entry : state.entries)
        text += entry + "\n";
    SetWindowText(state.list, text.c_str());
    SetWindowText(state.folderLabel, state.folder.string().c_str());
    UpdateScrollBar(state);
}

// Makes a folder the one shown, clears the path box and reloads the list. Clearing the box
// matters: Accept prefers its text to the selection, so an old name would otherwise be looked up
// in the new folder.
void Enter(CFileDialogState& state, const std::filesystem::path& folder)
{
    // Normal form resolves "..": "/a/b/.." becomes "/a/", whose empty last part is then dropped to
    // give "/a". The root "/" has no file name either and is left alone, since it is its own root
    // path.
    state.folder = folder.lexically_normal();
    if (!state.folder.has_filename() && state.folder != state.folder.root_path())
        state.folder = state.folder.parent_path();
    SetWindowText(state.path, "");
    Load(state);
}

std::string ReadText(WindowHandle window)
{
    return GetWindowText(window);
}

// OK: a typed or picked folder is entered; anything else is the answer (the folder dialog
// answers the folder shown when nothing names another).
void Accept(CFileDialogState& state)
{
    std::string typed = ReadText(state.path);
    // Typed text wins over the selection, which counts only when the box is empty.
    if (typed.empty() && state.selected >= 0)
        typed = state.entries[static_cast<std::size_t>(state.selected)];
    // Folder entries carry a trailing '/', with which filename() would be empty and no bundle
    // pattern could match. A lone "/" is kept, as it names the root.
    if (!typed.empty() && typed.back() == '/' && typed.size() > 1)
        typed.pop_back();
    const std::filesystem::path named = typed.empty() ? state.folder
                                        : std::filesystem::path(typed).is_absolute()
                                            ? std::filesystem::path(typed)
                                            : state.folder / typed;
    // With the error code a path that cannot be examined is simply no folder, instead of throwing.
    std::error_code error;
    const bool isFolder = std::filesystem::is_directory(named, error);
    if (state.isFolderDialog)
    {
        if (isFolder && !typed.empty())
        {
            Enter(state, named);
            return;
        }
        state.answer = named.lexically_normal().string();
        state.isDone = true;
        return;
    }
    if (typed.empty())
        return;
    // The last part alone is matched, so "/plugins/Echo.vst3" is tested as "Echo.vst3" and, under
    // the pattern "*.vst3", falls through to be the answer.
    if (isFolder && !IsChosenAsFile(state, named.filename().string()))
    {
        Enter(state, named);
        return;
    }
    // A save dialog answers a relative name as typed after the folder shown, so that its caller
    // sees a name that would make folders or climb out of that folder ("a/b", "../x") and may
    // refuse it.
    if (state.isSaveDialog && !std::filesystem::path(typed).is_absolute())
        state.answer = (state.folder / typed).string();
    else
        state.answer = named.lexically_normal().string();
    state.isDone = true;
}

void PaintList(WindowHandle window, const CFileDialogState& state)
{
    CPaintStruct paint;
    const DcHandle dc = BeginPaint(window, paint);
    CRect client;
    GetClientRect(window, client);
    // The whole client area is filled on each paint, which is why the click handler can invalidate
    // the list without asking for an erase.
    const GdiHandle white = CreateSolidBrush(MakeRgb(255, 255, 255));
    FillRect(dc, client, static_cast<std::uintptr_t>(white));
    DeleteObject(white);
    // Text is drawn without a background of its own, so the selected row's blue shows behind the
    // letters.
    SetBkMode(dc, BackgroundMode::Transparent);
    // Runs while a row's top edge is inside the client area, so a partly visible last row is drawn
    // too.
    for (int row = 0; row * kRowHeight < client.bottom; ++row)
    {
        const int index = state.top + row;
        if (index >= static_cast<int>(state.entries.size()))
            break;
        CRect rect{0, row * kRowHeight, client.right, (row + 1) * kRowHeight};
        if (index == state.selected)
        {
            const GdiHandle blue = CreateSolidBrush(MakeRgb(48, 96, 200));
            FillRect(dc, rect, static_cast<std::uintptr_t>(blue));
            DeleteObject(blue);
        }
        SetTextColor(dc, index == state.selected ? MakeRgb(255, 255, 255) : MakeRgb(0, 0, 0));
        // The indent comes after the fill, so the highlight still spans the full width.
        rect.left += 4;
        // NoPrefix keeps an '&' in a file name as a plain character instead of an underline mark.
        DrawText(dc, state.entries[static_cast<std::size_t>(index)].c_str(), -1, rect,
                 Dt::SingleLine | Dt::VCenter | Dt::NoPrefix);
    }
    EndPaint(window, paint);
}

// Positive rows move down the list. Overshooting is fine: from top 2, a step of -3 gives -1, which
// UpdateScrollBar brings back to 0.
void Scroll(CFileDialogState& state, int rows)
{
    state.top += rows;
    UpdateScrollBar(state);
}

LResult ListProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    CFileDialogState* const state = GetState(window);
    if (state == nullptr)
        return DefWindowProc(window, id, wParam, lParam);
    switch (id)
    {
    case Msg::Paint:
        PaintList(window, *state);
        return 0;
    case Msg::LButtonDown:
    case Msg::LButtonDblClk:
    {
        // The click's y coordinate picks the row: with top at 5 and y at 40 the index is 5 + 40 /
        // 18 = 7. A click below the last entry changes nothing.
        const int index = state->top + SignedHighWord(lParam) / kRowHeight;
        if (index < 0 || index >= static_cast<int>(state->entries.size()))
            return 0;
        state->selected = index;
        const std::string& entry = state->entries[static_cast<std::size_t>(index)];
        // The name goes into the path box because that is where Accept looks first; a double click
        // relies on this being done before it calls Accept.
        SetWindowText(state->path, entry.c_str());
        InvalidateRect(window, nullptr, false);
        // Accept may reload the entries, which leaves the reference above dangling, so entry must
        // not be used after this call.
        if (id == Msg::LButtonDblClk)
            Accept(*state);
        return 0;
    }
    case Msg::MouseWheel:
        // A wheel value of 120 scrolls three rows up, -120 three rows down. Multiplying before
        // dividing lets a smaller step count: 40 still moves one row.
        Scroll(*state, -3 * SignedHighWord(static_cast<LParam>(wParam)) / 120);
        return 0;
    case Msg::VScroll:
        switch (LowWord(static_cast<LParam>(wParam)))
        {
        case Sb::LineUp:
            Scroll(*state, -1);
            break;
        case Sb::LineDown:
            Scroll(*state, 1);
            break;
        case Sb::PageUp:
            Scroll(*state, -GetVisibleRows(*state));
            break;
        case Sb::PageDown:
            Scroll(*state, GetVisibleRows(*state));
            break;
        case Sb::ThumbTrack:
        case Sb::ThumbPosition:
            // The high word carries the thumb's position, which is the index of the first row
            // because the bar's range counts entries.
            state->top = HighWord(static_cast<LParam>(wParam));
            UpdateScrollBar(*state);
            break;
        default:
            break;
        }
        return 0;
    case Msg::Size:
        UpdateScrollBar(*state);
        return DefWindowProc(window, id, wParam, lParam);
    default:
        return DefWindowProc(window, id, wParam, lParam);
    }
}

LResult DialogProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    CFileDialogState* const state = GetState(window);
    if (state == nullptr)
        return DefWindowProc(window, id, wParam, lParam);
    switch (id)
    {
    case Msg::Command:
        switch (LowWord(static_cast<LParam>(wParam)))
        {
        case kUpId:
            // At the root the parent path is the root again, so Up merely reloads it.
            Enter(*state, state->folder.parent_path());
            break;
        case kOkId:
            Accept(*state);
            break;
        case kCancelId:
            state->isDone = true;
            break;
        default:
            break;
        }
        return 0;
    case Msg::Close:
        // The message stops here, so the default handling does not destroy the window;
        // RunModalWindow does that once it sees the flag.
        state->isDone = true;
        return 0;
    default:
        return DefWindowProc(window, id, wParam, lParam);
    }
}

// Registers both classes on first use. They are registered together, so finding the list's class
// stands for both.
const char* RegisterClasses()
{
    CWindowClass existing;
    if (!GetClassInfo(kFileListWindowClass, nullptr, existing))
    {
        CWindowClass list;
        list.procedure = &ListProcedure;
        list.name = kFileListWindowClass;
        // Without this style a second quick click would arrive as another plain button press, and
        // no folder would open by double click.
        list.style = ClassStyle::DoubleClicks;
        [[maybe_unused]] const bool listRegistered = RegisterClass(list);
        CWindowClass dialog;
        dialog.procedure = &DialogProcedure;
        dialog.name = kFileDialogWindowClass;
        [[maybe_unused]] const bool dialogRegistered = RegisterClass(dialog);
    }
    return kFileDialogWindowClass;
}

// Builds the window, fills it through Enter and runs it modally. The windows hold the address of
// state, so it must outlive them; RunModalWindow destroys the dialog before the caller's state
// goes.
std::optional<std::string> Run(CFileDialogState& state, WindowHandle owner,
                               const std::string& title, const std::string& initialFolder,
                               const std::string& fileName)
{
    constexpr int kWidth = 480;
    constexpr int kHeight = 360;
    // Without an owner this places the dialog at 120, 120; with one it opens 20 pixels in from the
    // owner's corner.
    CRect ownerRect{100, 100, 100, 100};
    if (owner != kNoWindow)
        GetWindowRect(owner, ownerRect);
    state.dialog = CreateWindowEx(
        0, RegisterClasses(), title.c_str(), Style::Popup | Style::Caption | Style::SysMenu,
        ownerRect.left + 20, ownerRect.top + 20, kWidth, kHeight, owner, 0, nullptr, nullptr);
    // A window that cannot be created gives the same empty result as a cancelled dialog.
    if (state.dialog == kNoWindow)
        return std::nullopt;
    SetWindowLongPtr(state.dialog, Gwlp::UserData, reinterpret_cast<LongPtr>(&state));
    CRect client;
    GetClientRect(state.dialog, client);
    // The layout hangs on the client area, measured up from its bottom. With a client height of
    // 330 the list covers 36 to 254, the path box 262 to 286 and the buttons 294 to 322.
    const int right = client.right - 8;
    state.folderLabel = MakeDialogChild(kStaticClass, "", Ss::PathEllipsis, kFolderId,
                                        {8, 8, right - 60, 28}, state.dialog);
    MakeDialogChild(kButtonClass, "Up", Bs::PushButton, kUpId, {right - 52, 6, right, 30},
                    state.dialog);
    state.list = CreateWindowEx(ExStyle::ClientEdge, kFileListWindowClass, "",
                                Style::Child | Style::Visible | Style::VScroll, 8, 36, right - 8,
                                client.bottom - 36 - 76, state.dialog,
                                static_cast<std::uintptr_t>(kListId), nullptr, nullptr);
    SetWindowLongPtr(state.list, Gwlp::UserData, reinterpret_cast<LongPtr>(&state));
    state.path =
        MakeDialogChild(kEditClass, fileName.c_str(), Es::AutoHScroll | Style::Border, kPathId,
                        {8, client.bottom - 68, right, client.bottom - 44}, state.dialog);
    MakeDialogChild(kButtonClass, "OK", Bs::DefPushButton, kOkId,
                    {right - 172, client.bottom - 36, right - 92, client.bottom - 8}, state.dialog);
    MakeDialogChild(kButtonClass, "Cancel", Bs::PushButton, kCancelId,
                    {right - 80, client.bottom - 36, right, client.bottom - 8}, state.dialog);
    // A file name given with its folder opens in that folder with the name alone in the box, so
    // that a name typed over it lands there too, not in the process's working folder.
    std::string shownName = fileName;
    std::error_code error;
    std::filesystem::path folder = initialFolder.empty() ? std::filesystem::current_path(error)
                                                         : std::filesystem::path(initialFolder);
    const std::filesystem::path named(fileName);
    // An absolute file name overrides the initial folder: "/home/a/x.wav" opens "/home/a" with
    // "x.wav" in the box. The folder dialog passes an empty name and so keeps its initial folder.
    if (named.is_absolute() && named.has_parent_path() && named.has_filename())
    {
        folder = named.parent_path();
        shownName = named.filename().string();
    }
    // Needs the label, list and path box to exist, as it writes to all three. The name is set
    // afterwards because Enter empties the box.
    Enter(state, folder);
    SetWindowText(state.path, shownName.c_str());
    RunModalWindow(
        state.dialog, state.path, owner, state.isDone, [&state] { Accept(state); },
        [&state] { state.isDone = true; });
    // Still empty after Cancel, Escape, closing the window or a quit request.
    return state.answer;
}

// "*.wav;*.aif" as its patterns.
std::vector<std::string> SplitPatterns(const std::string& patterns)
{
    std::vector<std::string> split;
    std::size_t start = 0;
    while (start <= patterns.size())
    {
        // When no ';' is left, find gives npos and the minimum turns it into the text's end, so
        // the last pattern is taken too and start then passes the size, ending the loop. Empty
        // parts, as in "*.wav;;*.aif", are skipped.
        const std::size_t end = std::min(patterns.find(';', start), patterns.size());
        if (end > start)
            split.push_back(patterns.substr(start, end - start));
        start = end + 1;
    }
    return split;
}

} // namespace X11FileDialogDetail

using namespace X11FileDialogDetail;

CFileAnswer CX11DialogProvider::ChooseFile(const CFileRequest& request)
{
    if (GetOpenBackend() == nullptr)
        return earlier != nullptr ? earlier->ChooseFile(request) : CFileAnswer();
    CFileDialogState state;
    state.isSaveDialog = request.isSave;
    // The filter index counts from 1, so 2 picks filters[1]. An index out of range falls back to
    // the first filter, and with no filters the patterns stay empty and all files are listed.
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
        state.patterns = SplitPatterns(request.filters[request.filterIndex - 1].second);
    else if (!request.filters.empty())
        state.patterns = SplitPatterns(request.filters.front().second);
    CFileAnswer answer;
    answer.path = Run(state, request.owner,
                      request.title.empty() ? (request.isSave ? "Save" : "Open") : request.title,
                      request.initialFolder, request.fileName);
    return answer;
}

std::optional<std::string> CX11DialogProvider::ChooseFolder(const CFolderRequest& request)
{
    if (GetOpenBackend() == nullptr)
        return earlier != nullptr ? earlier->ChooseFolder(request) : std::nullopt;
    CFileDialogState state;
    state.isFolderDialog = true;
    // The initial selection is opened as the folder shown, so OK pressed at once answers that
    // folder.
    return Run(state, request.owner, request.title.empty() ? "Folder" : request.title,
               request.initialSelection, "");
}

} // namespace Platform::X11

// The common dialogs: their records turned into requests for the dialog provider, and the
// answers checked and written back.
#include "Platform/CommonDialogs.h"

#include "Platform/Dialog.h"
#include "Platform/DialogProvider.h"
#include "Platform/GlobalMemory.h"
#include "Platform/MessageBox.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

namespace Platform
{

// Callers hold it by pointer only. SHBrowseForFolder makes it and SHGetPathFromIDList turns it
// back into a path.
struct CItemIdList
{
    // The path and its zero follow.
    char path[1];
};

namespace
{

// A filter list without its end is read no further than this many pairs.
constexpr int kMaxFilters = 256;
constexpr const char* kDefaultSaveTitle = "Save As";

// Kept per thread and set to 0 at the start of each file or colour dialog. After a false result, 0
// therefore means the user cancelled and anything else says what failed.
thread_local std::uint32_t lastExtendedError = 0;

// Returns false so that a caller can record the error and leave in one statement.
bool Fail(std::uint32_t error)
{
    lastExtendedError = error;
    return false;
}

// The list is name and pattern in turn, each ended by a zero, with an empty name as the end:
// "Text\0*.txt\0\0" gives the one pair Text and *.txt. A null list gives no pairs.
std::vector<std::pair<std::string, std::string>> ReadFilters(const char* list)
{
    std::vector<std::pair<std::string, std::string>> filters;
    while (list != nullptr && *list != '\0' && filters.size() < kMaxFilters)
    {
        const std::string name = list;
        list += name.size() + 1;
        const std::string pattern = list;
        list += pattern.size() + 1;
        filters.emplace_back(name, pattern);
    }
    return filters;
}

std::string ReadBuffer(const char* buffer, std::uint32_t size)
{
    if (buffer == nullptr || size == 0)
        return {};
    // strnlen stops at size, so a buffer filled to its last byte without a zero is not read beyond
    // its end.
    return std::string(buffer, strnlen(buffer, size));
}

bool Exists(const std::string& path)
{
    std::error_code error;
    // The overload with an error code does not throw for a path that cannot be examined; it
    // answers false, so such a path counts as not there.
    return std::filesystem::exists(path, error);
}

// The name after the last "/"; its extension after the last dot in it.
std::size_t GetNameOffset(std::string_view path)
{
    // "/docs/a.txt" gives 6; a path without a slash is all name and gives 0.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::size_t GetExtensionOffset(std::string_view path)
{
    const std::size_t dot = path.find_last_of('.');
    // A dot before the name belongs to a folder: in "/a.b/file" the dot is at 2 and the name at 5,
    // so the answer is 0, no extension. "a.txt" gives 2. An extension's offset is at least 1,
    // which leaves 0 free to mean none.
    return dot == std::string_view::npos || dot < GetNameOffset(path) ? 0 : dot + 1;
}

// Copies the text with its zero when it fits in size bytes.
bool CopyOut(const std::string& text, char* buffer, std::uint32_t size)
{
    if (buffer == nullptr || text.size() + 1 > size)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool ConfirmOverwrite(const COpenFileName& record, const std::string& path)
{
    const std::string text = path + " already exists.\nDo you want to replace it?";
    // The question carries the dialog's own title when the caller gave one.
    const char* const caption = record.title != nullptr ? record.title : kDefaultSaveTitle;
    return MessageBox(record.owner, text.c_str(), caption, Mb::YesNo | Mb::IconWarning) ==
        DialogId::Yes;
}

// The path chosen as the caller gets it: a name without extension gains the default one.
std::string WithDefaultExtension(const COpenFileName& record, std::string path)
{
    // "report" with default "txt" becomes "report.txt". A name ending in a dot counts as having an
    // extension and stays as it is.
    const bool hasExtension = GetExtensionOffset(path) != 0;
    if (!hasExtension && record.defaultExtension != nullptr && *record.defaultExtension != '\0')
        path += std::string(".") + record.defaultExtension;
    return path;
}

// Fills in the caller's record only when the path fits with its zero; otherwise the offsets and
// the title stay untouched.
bool WriteChosenFile(COpenFileName& record, const std::string& path)
{
    if (path.size() + 1 > record.maxFile)
    {
        // The size needed goes into the buffer's first two bytes, as callers expect.
        const auto needed = static_cast<std::uint16_t>(std::min<std::size_t>(path.size() + 1,
            0xFFFF));
        // A buffer of one byte cannot hold the size and is left alone; the error still tells the
        // caller.
        if (record.maxFile >= sizeof(needed))
            std::memcpy(record.file, &needed, sizeof(needed));
        return Fail(Fnerr::BufferTooSmall);
    }
    CopyOut(path, record.file, record.maxFile);
    record.fileOffset = static_cast<std::uint16_t>(GetNameOffset(path));
    record.fileExtension = static_cast<std::uint16_t>(GetExtensionOffset(path));
    // A title that does not fit its buffer is left out without failing the call, since the full
    // path has already been delivered.
    if (record.fileTitle != nullptr)
        CopyOut(path.substr(record.fileOffset), record.fileTitle, record.maxFileTitle);
    return true;
}

// Checks the record, turns it into a request, asks the provider until there is an answer to keep,
// then writes that back. Cancelling returns false with the extended error still 0.
bool RunFileDialog(COpenFileName& record, bool isSave)
{
    lastExtendedError = 0;
    if (record.structSize == 0)
        return Fail(Cderr::StructSize);
    if (record.file == nullptr || record.maxFile == 0)
        return Fail(Cderr::Initialization);
    IDialogProvider* const provider = GetDialogProvider();
    if (provider == nullptr)
        return Fail(Cderr::DialogFailure);
    CFileRequest request;
    request.isSave = isSave;
    request.owner = record.owner;
    request.filters = ReadFilters(record.filter);
    request.filterIndex = record.filterIndex;
    request.initialFolder = record.initialDir != nullptr ? record.initialDir : "";
    // The buffer serves both ways: what it holds on entry is the suggested name, and the chosen
    // path replaces it at the end.
    request.fileName = ReadBuffer(record.file, record.maxFile);
    request.title = record.title != nullptr ? record.title : "";
    request.defaultExtension = record.defaultExtension != nullptr ? record.defaultExtension : "";
    request.flags = record.flags;
    CFileAnswer answer;
    std::string chosen;
    // Goes round again only when the user declines to replace an existing file; each other outcome
    // leaves the loop or the function.
    for (;;)
    {
        answer = provider->ChooseFile(request);
        // An answer without a file name chose nothing: a cancel.
        if (!answer.path.has_value() || answer.path->empty())
            return false;
        if (!isSave && (record.flags & Ofn::FileMustExist) != 0 && !Exists(*answer.path))
            return Fail(Fnerr::InvalidFileName);
        // The file asked about is the one that would be written, its default extension added.
        chosen = WithDefaultExtension(record, *answer.path);
        if (!isSave || (record.flags & Ofn::OverwritePrompt) == 0 || !Exists(chosen) ||
            ConfirmOverwrite(record, chosen))
            break;
        // Not to be replaced: the dialog again, in that file's folder with its name, for
        // another name or a cancel.
        const std::size_t nameOffset = GetNameOffset(chosen);
        // The folder is cut before its slash, except for the root: "/docs/a.txt" gives "/docs",
        // while "/a.txt" has name offset 1 and keeps one character, "/".
        if (nameOffset > 0)
            request.initialFolder = chosen.substr(0, std::max<std::size_t>(nameOffset - 1, 1));
        request.fileName = chosen.substr(nameOffset);
    }
    if (!WriteChosenFile(record, chosen))
        return false;
    // Filter indexes count from 1, and 0 means the provider named none. An index beyond the
    // filters read is dropped and the caller's value stays.
    if (answer.filterIndex != 0 && answer.filterIndex <= request.filters.size())
        record.filterIndex = answer.filterIndex;
    return true;
}

// The folder browser's and the colour chooser's window: a hidden dialog (the browser's user data
// points to its selection).
constexpr LParam kNoParameter = 0;

// Lets the caller's callback preselect a folder: it sends Bffm::SetSelection with a nonzero wParam
// and a path in lParam, which is copied into the string the window's user data points to.
std::intptr_t BrowserProcedure(WindowHandle browser, MessageId message, WParam wParam,
    LParam lParam)
{
    if (message != Bffm::SetSelection || wParam == 0 || lParam == 0)
        return 0;
    auto* const selection =
        reinterpret_cast<std::string*>(GetWindowLongPtr(browser, Gwlp::UserData));
    // The user data is set only after the window has been created, so there may be no string yet.
    if (selection != nullptr)
        *selection = reinterpret_cast<const char*>(lParam);
    return 1;
}

// The calling thread's open colour chooser and the colour it shows (one at a time: the chooser
// is modal).
thread_local WindowHandle openChooser = kNoWindow;
// Means something only while openChooser names a window; GetChooserColor checks that before
// handing it out.
thread_local ColorRef openChooserColor = 0;

// Handles nothing: the window is there to give the hook a handle that it can pass to
// GetChooserColor.
std::intptr_t ChooserProcedure(WindowHandle, MessageId, WParam, LParam)
{
    return 0;
}

// An empty template makes a dialog without controls, and nothing here shows it. The caller
// destroys it, and state must outlive the window, which keeps only the pointer.
WindowHandle MakeHiddenDialog(WindowHandle owner, DialogProcedure procedure, void* state)
{
    const WindowHandle window = CreateDialogIndirectParam(GetWindowModule(owner),
        CDialogTemplate{}, owner, procedure, kNoParameter);
    if (window != kNoWindow)
        SetWindowLongPtr(window, Gwlp::UserData, reinterpret_cast<LongPtr>(state));
    return window;
}

CItemIdList* MakeItemIdList(const std::string& path)
{
    // The text runs on past the one declared character, so the size is that of the path with its
    // zero. The list belongs to whoever receives it; null means the allocation failed.
    auto* const list = static_cast<CItemIdList*>(CoTaskMemAlloc(path.size() + 1));
    if (list != nullptr)
        std::memcpy(list->path, path.c_str(), path.size() + 1);
    return list;
}

// The hook runs only when the record has both the flag and a function; either one alone is not
// enough.
void CallHook(const CChooseColor& record, WindowHandle chooser, MessageId message,
    LParam lParam)
{
    if ((record.flags & Cc::EnableHook) != 0 && record.hook != nullptr)
        record.hook(chooser, message, 0, lParam);
}

} // namespace

bool GetOpenFileName(COpenFileName& record)
{
    return RunFileDialog(record, false);
}

bool GetSaveFileName(COpenFileName& record)
{
    return RunFileDialog(record, true);
}

std::uint32_t CommDlgExtendedError()
{
    return lastExtendedError;
}

CItemIdList* SHBrowseForFolder(const CBrowseInfo& info)
{
    IDialogProvider* const provider = GetDialogProvider();
    if (provider == nullptr)
        return nullptr;
    std::string selection;
    const WindowHandle browser = MakeHiddenDialog(info.owner, &BrowserProcedure, &selection);
    if (browser == kNoWindow)
        return nullptr;
    // The callback runs before the provider is asked, so a folder it sets through BrowserProcedure
    // is in selection when the request is built. The hidden window has done its work by then and
    // is destroyed first.
    if (info.callback != nullptr)
        info.callback(browser, Bffm::Initialized, 0, info.data);
    DestroyWindow(browser);
    CFolderRequest request{info.owner, info.title != nullptr ? info.title : "", info.flags,
        selection};
    const std::optional<std::string> folder = provider->ChooseFolder(request);
    if (!folder.has_value())
        return nullptr;
    if (info.displayName != nullptr)
    {
        std::string name = folder->substr(GetNameOffset(*folder));
        // Cut to leave room for the zero, so a long folder name arrives shortened instead of
        // failing in CopyOut.
        name.resize(std::min<std::size_t>(name.size(), kMaxPath - 1));
        CopyOut(name, info.displayName, kMaxPath);
    }
    return MakeItemIdList(*folder);
}

bool SHGetPathFromIDList(const CItemIdList* list, char* path)
{
    if (list == nullptr || path == nullptr)
        return false;
    // No size is passed, so the caller's buffer must hold kMaxPath bytes. A path that does not fit
    // gives false and leaves the buffer as it was.
    return CopyOut(list->path, path, kMaxPath);
}

bool ChooseColor(CChooseColor& record)
{
    lastExtendedError = 0;
    if (record.customColors == nullptr)
        return Fail(Cderr::Initialization);
    IDialogProvider* const provider = GetDialogProvider();
    if (provider == nullptr)
        return Fail(Cderr::DialogFailure);
    CColorRequest request;
    request.owner = record.owner;
    // Without the flag the caller's colour is ignored and the chooser starts at 0, black.
    request.initialColor = (record.flags & Cc::RgbInit) != 0 ? record.result : 0;
    request.flags = record.flags;
    // The caller's array must hold 16 colours; it is read in full here and may be written back
    // below.
    std::copy_n(record.customColors, 16, request.customColors);
    const WindowHandle chooser = MakeHiddenDialog(record.owner, &ChooserProcedure, nullptr);
    if (chooser == kNoWindow)
        return Fail(Cderr::DialogFailure);
    // Handle and colour are set before the hook's first call, so that a hook asking
    // GetChooserColor during Msg::InitDialog already gets the initial colour.
    openChooser = chooser;
    openChooserColor = request.initialColor;
    CallHook(record, chooser, Msg::InitDialog, reinterpret_cast<LParam>(&record));
    // Stores the colour before calling the hook, which learns it by asking GetChooserColor. The
    // function refers to this call's record, so the provider may use it only until ChooseColor
    // returns.
    request.preview = [&record, chooser](ColorRef tried)
    {
        openChooserColor = tried;
        CallHook(record, chooser, Msg::Command, 0);
    };
    // The chooser stays open while the tried colours are shown to the hook.
    const CColorAnswer answer = provider->ChooseColor(request);
    // Colours the answer lists as tried go through the hook in order, just as with preview; this
    // happens even if the user cancelled in the end.
    for (const ColorRef tried : answer.tried)
    {
        openChooserColor = tried;
        CallHook(record, chooser, Msg::Command, 0);
    }
    // Cleared before the window is destroyed, so GetChooserColor refuses the handle from here on.
    openChooser = kNoWindow;
    DestroyWindow(chooser);
    // A cancel leaves the result and the custom colours as they were, with the extended error at
    // 0.
    if (!answer.chosen.has_value())
        return false;
    record.result = *answer.chosen;
    // At most 16 are written; a shorter answer leaves the caller's remaining colours unchanged.
    if (answer.customColors.has_value())
        std::copy_n(answer.customColors->begin(),
            std::min<std::size_t>(16, answer.customColors->size()), record.customColors);
    return true;
}

// Answers only for the chooser open on the calling thread; for any other handle it returns false
// and leaves color alone.
bool GetChooserColor(WindowHandle chooser, ColorRef& color)
{
    if (chooser == kNoWindow || chooser != openChooser)
        return false;
    color = openChooserColor;
    return true;
}

} // namespace Platform

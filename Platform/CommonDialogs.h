// The common dialogs: open and save file, the folder browser and the colour chooser, filled in
// and read back through records shaped as the framework's GUI code expects (UTF-8 texts and
// buffers with their sizes), and shown by the process's dialog provider.
#pragma once

#include "Platform/GdiTypes.h"

#include <cstdint>

namespace Platform
{

// Flags of the file dialogs.
namespace Ofn
{
inline constexpr std::uint32_t OverwritePrompt = 0x00000002;
inline constexpr std::uint32_t HideReadOnly = 0x00000004;
inline constexpr std::uint32_t FileMustExist = 0x00001000;
inline constexpr std::uint32_t DontAddToRecent = 0x02000000;
} // namespace Ofn

// CommDlgExtendedError's answers: 0 after a cancel or a success.
namespace Cderr
{
inline constexpr std::uint32_t StructSize = 0x0001;
inline constexpr std::uint32_t Initialization = 0x0002;
inline constexpr std::uint32_t DialogFailure = 0xFFFF;
} // namespace Cderr
namespace Fnerr
{
inline constexpr std::uint32_t InvalidFileName = 0x3002;
// The file buffer is too small for the path: its first two bytes then hold the size needed.
inline constexpr std::uint32_t BufferTooSmall = 0x3003;
} // namespace Fnerr

// What the file dialogs read and fill. filter holds name and pattern pairs, each text ending in
// a zero byte, the list ending in an empty name; filterIndex is 1-based (0: the first). file
// holds the initial name and receives the chosen path; fileTitle, when given, its last part.
struct COpenFileName
{
    std::uint32_t structSize = sizeof(COpenFileName);
    WindowHandle owner = kNoWindow;
    const char* filter = nullptr;
    std::uint32_t filterIndex = 0;
    char* file = nullptr;
    std::uint32_t maxFile = 0;
    char* fileTitle = nullptr;
    std::uint32_t maxFileTitle = 0;
    const char* initialDir = nullptr;
    const char* title = nullptr;
    std::uint32_t flags = 0;
    // Offsets of the file name and of its extension (after the dot; 0 without one) in file.
    std::uint16_t fileOffset = 0;
    std::uint16_t fileExtension = 0;
    // Added, after a dot, to a chosen name without extension.
    const char* defaultExtension = nullptr;
    LParam customData = 0;
};

// True with the chosen path in file. False after a cancel (CommDlgExtendedError 0) or a request
// that cannot be served: no file buffer or record size (Cderr::StructSize or Initialization), a
// path longer than the buffer (Fnerr::BufferTooSmall), a missing file with Ofn::FileMustExist
// (Fnerr::InvalidFileName), or no one to show dialogs (Cderr::DialogFailure). With
// Ofn::OverwritePrompt, saving over an existing file asks through a message box; any answer but
// Yes is a cancel.
bool GetOpenFileName(COpenFileName& record);
bool GetSaveFileName(COpenFileName& record);
// The error of the calling thread's last common dialog.
[[nodiscard]] std::uint32_t CommDlgExtendedError();

// The folder browser.
namespace Bif
{
inline constexpr std::uint32_t ReturnOnlyFsDirs = 0x0001;
inline constexpr std::uint32_t NewDialogStyle = 0x0040;
} // namespace Bif
// What the browser tells its callback, and what the callback may send the browser window:
// Bffm::SetSelection with wParam non-zero and lParam a UTF-8 path selects that folder.
namespace Bffm
{
inline constexpr MessageId Initialized = 1;
inline constexpr MessageId SetSelection = 0x0466;
} // namespace Bffm

using BrowseCallback = int (*)(WindowHandle browser, MessageId message, LParam lParam,
    LParam data);

struct CBrowseInfo
{
    WindowHandle owner = kNoWindow;
    // Receives the chosen folder's last part; 260 bytes.
    char* displayName = nullptr;
    const char* title = nullptr;
    std::uint32_t flags = 0;
    BrowseCallback callback = nullptr;
    LParam data = 0;
};

// A chosen folder: free it with CoTaskMemFree (GlobalMemory.h).
struct CItemIdList;
inline constexpr int kMaxPath = 260;

// Calls the callback with Bffm::Initialized once the browser window exists, then shows the
// browser with what it selected. The chosen folder, or null for a cancel or when no one shows
// dialogs.
[[nodiscard]] CItemIdList* SHBrowseForFolder(const CBrowseInfo& info);
// Copies the folder's path (with its zero, at most kMaxPath bytes) to path; false when it does
// not fit or list is null.
bool SHGetPathFromIDList(const CItemIdList* list, char* path);

// The colour chooser.
namespace Cc
{
inline constexpr std::uint32_t RgbInit = 0x0001;
inline constexpr std::uint32_t FullOpen = 0x0002;
inline constexpr std::uint32_t EnableHook = 0x0010;
inline constexpr std::uint32_t AnyColor = 0x0100;
} // namespace Cc

using ColorHook = std::uintptr_t (*)(WindowHandle chooser, MessageId message, WParam wParam,
    LParam lParam);

// result is the initial colour with Cc::RgbInit and receives the chosen one; customColors (16)
// are shown and receive the person's changes.
struct CChooseColor
{
    std::uint32_t structSize = sizeof(CChooseColor);
    WindowHandle owner = kNoWindow;
    ColorRef result = 0;
    ColorRef* customColors = nullptr;
    std::uint32_t flags = 0;
    LParam customData = 0;
    ColorHook hook = nullptr;
};

// With Cc::EnableHook, the hook gets Msg::InitDialog (lParam the record) when the chooser opens
// and Msg::Command each time the person tries a colour, which GetChooserColor then answers.
// True with the chosen colour; false for a cancel, a record without custom colours
// (Cderr::Initialization) or when no one shows dialogs.
bool ChooseColor(CChooseColor& record);
// The colour the chooser shows now; false for a window that is not an open chooser.
bool GetChooserColor(WindowHandle chooser, ColorRef& color);

} // namespace Platform

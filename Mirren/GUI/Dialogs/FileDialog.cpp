// The file dialogs' run: the record for the window system's dialog, the folder and file name
// placed as the current systems honour them, and the error box after a failure.
#include "Mirren/GUI/Dialogs/FileDialog.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Object.h"
#include "Mirren/GUI/WindowsVersion.h"
#include "Mirren/System/Path.h"

#include "Platform/CommonDialogs.h"
#include "Platform/Dpi.h"
#include "Platform/LastError.h"

#include <cstring>
#include <string>
#include <string_view>

namespace Mirren::GUI::Dialogs
{

namespace FileDialogDetail
{

constexpr const char* kErrorCaption = "System File Dialog Error";
// What the file field receives after a folder so that the dialog opens inside it.
constexpr const char* kFolderItself = ".";

bool EndsWithSeparator(const Core::CCharString& path)
{
    return !path.IsEmpty() && System::IsPathSeparator(path.c_str()[path.GetLength() - 1]);
}

// A separator after the first character: the name carries a folder (a leading one alone is the
// root, not a folder to open).
bool HasFolder(const Core::CCharString& path)
{
    const std::string_view text(path.c_str());
    return text.size() > 1 && text.find_first_of("/\\", 1) != std::string_view::npos;
}

// Copies as much of the text as fits with its terminator, never cutting a UTF-8 character in two.
void CopyToFileBuffer(char* buffer, const char* text)
{
    const std::size_t capacity = CFileDialog::kFileBufferBytes - 1;
    std::size_t length = std::strlen(text);
    if (length > capacity)
    {
        length = capacity;
        // Back off continuation bytes (10xxxxxx) to the start of the character that was cut.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// Each name and pattern followed by a zero byte, the list ended by one more.
std::string MakeFilterList(
    const std::vector<std::pair<Core::CCharString, Core::CCharString>>& filters)
{
    std::string list;
    for (const auto& [name, pattern] : filters)
    {
        list.append(name.c_str()).push_back('\0');
        list.append(pattern.c_str()).push_back('\0');
    }
    list.push_back('\0');
    return list;
}

Core::CCharString MakeErrorText(std::uint32_t extendedError, std::uint32_t lastError,
    const char* file, const char* initialDir)
{
    Core::CCharString text;
    text.Format("Failed to Open File Dialog. Error code:%u / %u)\nFile:", extendedError, lastError);
    text.Append(file);
    text.Append("\nDirectory:");
    text.Append(initialDir != nullptr ? initialDir : "NULL");
    return text;
}

} // namespace FileDialogDetail

void CFileDialog::AddFilter(const char* name, const char* pattern)
{
    filters.emplace_back(Core::CCharString(name), Core::CCharString(pattern));
}

void CFileDialog::SetDefaultExtension(const char* extension)
{
    defaultExtension = extension;
}

void CFileDialog::SetFileMustExist(bool mustExist)
{
    fileMustExist = mustExist;
}

void CFileDialog::SetInitialFolder(const char* path)
{
    initialFolder = path;
    System::NormalizePath(initialFolder);
}

void CFileDialog::SetFileName(const char* path)
{
    fileName = path;
    const bool namesFolder = FileDialogDetail::EndsWithSeparator(fileName);
    System::NormalizePath(fileName);
    if (namesFolder && !FileDialogDetail::EndsWithSeparator(fileName) && !fileName.IsEmpty())
        fileName.Append("/");
}

void CFileDialog::SetTitle(const char* title)
{
    this->title = title;
    hasTitle = title != nullptr;
}

std::uint32_t CFileDialog::GetFlags() const
{
    std::uint32_t flags = 0;
    if (!showReadOnly)
        flags |= Platform::Ofn::HideReadOnly;
    if (!addToRecent)
        flags |= Platform::Ofn::DontAddToRecent;
    if (fileMustExist)
        flags |= Platform::Ofn::FileMustExist;
    return flags;
}

void CFileDialog::PlaceFolderAndName(Platform::COpenFileName& record,
    Core::CCharString& nameFolder) const
{
    using namespace FileDialogDetail;
    const bool folderInFileField = IsWindows7OrLater() && useFileNameForFolder;
    if (!initialFolder.IsEmpty() && folderInFileField)
    {
        Core::CCharString folderText(initialFolder);
        System::EnsureTrailingBackslash(folderText);
        folderText.Append(kFolderItself);
        CopyToFileBuffer(record.file, folderText.c_str());
    }
    else if (!initialFolder.IsEmpty())
        record.initialDir = initialFolder.c_str();
    if (fileName.IsEmpty())
        return;
    Core::CCharString nameText(fileName);
    if (EndsWithSeparator(nameText))
        nameText.Append(kFolderItself);
    CopyToFileBuffer(record.file, nameText.c_str());
    if (HasFolder(nameText) && !folderInFileField)
    {
        nameFolder.Adopt(System::GetParentFolder(nameText));
        record.initialDir = nameFolder.c_str();
    }
    else if (!HasFolder(nameText) && !initialFolder.IsEmpty())
        // A bare name replaced the folder in the file field: the folder goes the other way, or
        // the dialog would open wherever it was last.
        record.initialDir = initialFolder.c_str();
}

bool CFileDialog::Run(IObject* owner, char** result)
{
    using namespace FileDialogDetail;
    if (result == nullptr)
        return false;
    *result = nullptr;
    char file[kFileBufferBytes] = {};
    char fileTitle[kFileBufferBytes] = {};
    Platform::COpenFileName record;
    record.owner = owner != nullptr ? owner->GetOwnerWindowHandle() : Platform::kNoWindow;
    record.file = file;
    record.maxFile = kFileBufferBytes;
    record.fileTitle = fileTitle;
    record.maxFileTitle = kFileBufferBytes;
    record.defaultExtension = defaultExtension.IsEmpty() ? nullptr : defaultExtension.c_str();
    record.title = hasTitle ? title.c_str() : nullptr;
    record.filterIndex = static_cast<std::uint32_t>(filterIndex + 1);
    record.flags = GetFlags();
    Core::CCharString nameFolder;
    PlaceFolderAndName(record, nameFolder);
    const std::string filterList = MakeFilterList(filters);
    if (!filters.empty())
        record.filter = filterList.data();
    // The error box shows the text the dialog was given: a buffer too small for the answer holds
    // the size needed in its first bytes.
    const std::string givenFile(file);

    bool isChosen = false;
    std::uint32_t lastError = 0;
    {
        const CThreadDpiScope dpiScope(
            SetThreadDpiContext(Platform::DpiContext::PerMonitorAwareV2));
        isChosen = CallSystemDialog(record);
        lastError = Platform::GetLastError();
    }
    if (isChosen)
    {
        *result = Core::CCharString(file).Duplicate();
        return true;
    }
    const std::uint32_t extendedError = Platform::CommDlgExtendedError();
    // No extended error: the user cancelled.
    if (extendedError == 0)
        return false;
    const Core::CCharString text =
        MakeErrorText(extendedError, lastError, givenFile.c_str(), record.initialDir);
    ShowErrorBox(record.owner, text.c_str(), kErrorCaption);
    return false;
}

} // namespace Mirren::GUI::Dialogs

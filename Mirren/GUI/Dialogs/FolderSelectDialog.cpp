// The folder dialog's run over the window system's folder browser, whose callback selects the
// initial folder once the browser is open.
#include "Mirren/GUI/Dialogs/FolderSelectDialog.h"

#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/NativeWindowFunctions.h"
#include "Mirren/GUI/Object.h"
#include "Mirren/System/Path.h"

#include "Platform/CommonDialogs.h"
#include "Platform/Dpi.h"
#include "Platform/GlobalMemory.h"
#include "Platform/MessageQueue.h"

namespace Mirren::GUI::Dialogs
{

namespace FolderSelectDialogDetail
{

// What the browser sends with Bffm::SetSelection to say that lParam is a path.
constexpr Platform::WParam kSelectionIsPath = 1;

int SelectInitialFolder(Platform::WindowHandle browser, Platform::MessageId message,
    Platform::LParam, Platform::LParam folder)
{
    // The browser can take a selection only once it reports being initialised, so other messages
    // are ignored. folder is the info.data that Run set, 0 when there is no initial folder.
    if (message == Platform::Bffm::Initialized && folder != 0)
        Platform::SendMessage(browser, Platform::Bffm::SetSelection, kSelectionIsPath, folder);
    return 0;
}

} // namespace FolderSelectDialogDetail

void CFolderSelectDialog::SetInitialFolder(const char* path)
{
    initialFolder = path;
    System::NormalizePath(initialFolder);
}

bool CFolderSelectDialog::Run(IObject* owner, char** result)
{
    // Past this test *result is cleared at once, so each later false return leaves the caller a
    // null.
    if (result == nullptr)
        return false;
    *result = nullptr;
    char displayName[Platform::kMaxPath] = {};
    Platform::CBrowseInfo info;
    info.owner = owner != nullptr ? owner->GetOwnerWindowHandle() : Platform::kNoWindow;
    info.displayName = displayName;
    info.title = hasTitle ? title.c_str() : nullptr;
    info.flags = Platform::Bif::ReturnOnlyFsDirs | Platform::Bif::NewDialogStyle;
    info.callback = &FolderSelectDialogDetail::SelectInitialFolder;
    // The callback gets a bare pointer to the characters of initialFolder, so the string must stay
    // unchanged until the browser returns.
    info.data =
        initialFolder.IsEmpty() ? 0 : reinterpret_cast<Platform::LParam>(initialFolder.c_str());
    Platform::CItemIdList* chosen = nullptr;
    {
        // The thread turns DPI unaware before the browser opens. The former context goes to the
        // scope, whose life the braces limit to this one call.
        const CThreadDpiScope dpiScope(SetThreadDpiContext(Platform::DpiContext::Unaware));
        chosen = Platform::SHBrowseForFolder(info);
    }
    if (chosen == nullptr)
        return false;
    char path[Platform::kMaxPath] = {};
    const bool hasPath = Platform::SHGetPathFromIDList(chosen, path);
    // The item list is ours to free. That happens before hasPath is tested, so a choice without a
    // path does not leak it; path already holds its own characters.
    Platform::CoTaskMemFree(chosen);
    if (!hasPath)
        return false;
    *result = Core::CCharString(path).Duplicate();
    return true;
}

} // namespace Mirren::GUI::Dialogs

// The base of the open and save file dialogs: what the owner configures (filters, initial folder
// and file name, title, default extension) and the modal run that returns one chosen path.
#pragma once

#include "Mirren/Core/CharString.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Platform
{
struct COpenFileName;
}

namespace Mirren::GUI
{
class IObject;
}

namespace Mirren::GUI::Dialogs
{

// Short-lived: configured, run once from the GUI thread, destroyed. Texts are UTF-8; paths use
// "/" and are normalised when set. A failed run other than a cancel shows its error in a message
// box to the owner.
class CFileDialog
{
public:
    // The file buffer and the file title buffer the system dialog receives, terminator included.
    static constexpr int kFileBufferBytes = 520;

    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;
    virtual ~CFileDialog() {}

    // Appends a filter shown as name, matching the wildcard pattern ("*.wav;*.aif"); null reads
    // as "".
    void AddFilter(const char* name, const char* pattern);
    // Added by the dialog to a name typed without extension; null or "" adds none.
    void SetDefaultExtension(const char* extension);
    void SetFileMustExist(bool mustExist);
    // Null clears; otherwise stored normalised, without a trailing "/" (the root stays "/").
    void SetInitialFolder(const char* path);
    // Null clears; otherwise stored normalised. A name ending in "/" names a folder and keeps
    // that "/": the dialog then opens in it.
    void SetFileName(const char* path);
    // Null clears the title: the dialog shows its own.
    void SetTitle(const char* title);

    // Shows the dialog, modal to the owner's window (none for a null owner), on the GUI thread.
    // True with *result a new zero-terminated copy of the chosen path, freed by the caller with
    // delete[]. False with *result null after a cancel or a failure, or at once for a null
    // result.
    bool Run(IObject* owner, char** result);

protected:
    CFileDialog() = default;

    // The window system's open or save call with the filled record; true when a path was chosen.
    virtual bool CallSystemDialog(Platform::COpenFileName& record) = 0;

    // On a current system, pass the initial folder through the file name field, which the
    // dialog honours over the folder it remembers.
    bool useFileNameForFolder = false;
    // Zero-based index of the filter selected when the dialog opens.
    std::int32_t filterIndex = 0;
    Core::CCharString initialFolder;
    Core::CCharString fileName;
    Core::CCharString title;
    Core::CCharString defaultExtension;
    bool hasTitle = false;
    // The choice may be added to the system's recent documents.
    bool addToRecent = true;
    bool showReadOnly = false;
    bool fileMustExist = true;
    // Name and pattern, in display order.
    std::vector<std::pair<Core::CCharString, Core::CCharString>> filters;

private:
    [[nodiscard]] std::uint32_t GetFlags() const;
    // Puts the initial folder and file name into the record's file buffer and initial folder;
    // nameFolder keeps the folder taken from the file name while the record points to it.
    void PlaceFolderAndName(Platform::COpenFileName& record, Core::CCharString& nameFolder) const;
};

} // namespace Mirren::GUI::Dialogs

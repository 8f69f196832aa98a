// The user's and the system's well-known folders: where documents, settings and installed
// plug-ins live.
#pragma once

namespace Mirren::System
{

// Results of the queries below.
constexpr int kFolderResultOk = 0;
// The folder is not known: no home folder (HOME unset and no account entry), or a system folder
// that does not exist here.
constexpr int kFolderResultNotFound = 1;
// The user's folder was missing and could not be created.
constexpr int kFolderResultNotCreated = 2;
// The output pointer was null.
constexpr int kFolderResultNoOutput = 3;

// The smallest buffer a query hands out, so that callers may rely on the usual path size.
constexpr int kFolderBufferBytes = 260;

// Each query stores in *out a new text (new char[] of at least kFolderBufferBytes bytes, more
// when the path needs it; the caller releases it with delete[]) and returns kFolderResultOk, or
// another result with an empty text in *out. The path has no trailing separator.
// The user's folders are created when missing. Their places come from the environment, so that
// a process (a test, for one) can move them: a variable that is unset, empty or not an absolute
// path is ignored. The home folder is $HOME, else the account's home.
// Any thread may call these, while no thread changes the environment.

// The home folder itself; never created (missing: kFolderResultNotFound).
int GetHomeFolderPath(char** out);
// $XDG_DOCUMENTS_DIR, else ~/Documents.
int GetDocumentsFolderPath(char** out);
// A product's own folder of documents: the documents folder, then vendor (skipped when null or
// empty), then product (likewise); every level is created when create is set. Without create a
// missing level gives kFolderResultNotFound.
int GetProductDocumentsFolder(const char* vendor, const char* product, char** out, bool create);
// Settings: $XDG_CONFIG_HOME, else ~/.config.
int GetApplicationDataFolderPath(char** out);
// Where installed programs keep their libraries, with the plug-in folders (vst, vst3) under it:
// /usr/lib. Never created.
int GetProgramFilesFolderPath(char** out);
// The same for 32-bit programs: /usr/lib32, often absent.
int GetProgramFilesX86FolderPath(char** out);
// The same for 64-bit programs, which this module is: /usr/lib.
int GetProgramFilesX64FolderPath(char** out);

} // namespace Mirren::System

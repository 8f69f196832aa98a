// Folders named after the module that holds the framework: its data folder beside it, and its
// folders under the user's settings and documents.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::System
{

// Functions with a char** out store there a new text (new char[]; the caller releases it with
// delete[]); a failure stores an empty text. A null out makes them do nothing (and fail).
// Any thread may call these.

// The path that names the module: a module inside a VST3 bundle
// (".../X.vst3/Contents/x86_64-linux/X.so", any architecture folder) is named by its bundle,
// ".../X.vst3"; any other module by its own path. A bundle needs a name before ".vst3".
[[nodiscard]] Core::CCharString GetBundleOrModulePath(const char* modulePath);

// The data folder of the module at modulePath. A module inside a VST3 bundle keeps its data in
// the bundle: ".../X.vst3/Contents/x86_64-linux/X.so" gives ".../X.vst3/Contents/Resources" (with
// the module path's separator). Any other module keeps it beside itself: the folder of its path
// (with its trailing separator), then its file name without extension and " data": "/opt/app/tool"
// gives "/opt/app/tool data". "" for an empty path.
[[nodiscard]] Core::CCharString MakeModuleDataFolderPath(const char* modulePath);

// MakeModuleDataFolderPath for the module that holds the framework. Never created here.
void GetModuleDataFolderPath(char** out);

// base, then subFolder (skipped when null or empty), then leafFolder, joined with
// AppendPathComponent. With create, CreateFolder is called on the base, on the path up to the
// sub-folder and on the full path, one level each, in that order; their results are not
// reported (the caller sees whether the folder exists when it uses it).
void BuildFolderPath(const char* base, const char* subFolder, const char* leafFolder, char** out,
                     bool create);

// BuildFolderPath under the user's settings folder (GetApplicationDataFolderPath), with the
// module's naming file name without extension as leaf: with subFolder "Maker",
// ~/.config/Maker/X. False, with nothing created, when the settings folder or the module's name
// is not known.
bool GetModuleApplicationDataFolderPath(const char* subFolder, char** out, bool create);

// The same under the user's documents folder (GetDocumentsFolderPath).
bool GetModuleDocumentsFolderPath(const char* subFolder, char** out, bool create);

// BuildFolderPath under the user's documents folder with the given leaf. False, with nothing
// created, when the documents folder is not known.
bool GetDocumentsSubfolderPath(const char* subFolder, const char* leafFolder, char** out,
                               bool create);

} // namespace Mirren::System

// What the GUI actions share about paths: the root folders of a "root_path" attribute, links
// told apart from paths, and relative paths that would leave the folder they are read in.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/System/FolderList.h"

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::AppEngine::GUIActions
{

// The folders of the "root_path" attribute (";" between them), each normalised, empty ones
// dropped; none when the attribute is absent.
[[nodiscard]] System::CFolderList
ReadRootFolders(const Containers::IConstNamedAttributes& attributes);

// True for a text that opens as a link rather than a path: one beginning with "http://",
// "https://" or "mailto:", the scheme's letter case ignored.
[[nodiscard]] bool IsLinkText(const char* text);

// True when the relative path, once normalised, leads above the folder it would be joined with
// ("..", "../x", "a/../../x"). False for an absolute path.
[[nodiscard]] bool ClimbsOutOfFolder(const Core::CCharString& path);

// The relative path joined with the root folders, the preferred one first (when it is a valid
// index), then the others in order, the first joined path that exists replacing it (its index
// returned). A path that is absolute, climbs out of the folders or exists under none of them is
// left as it is: -1.
int ResolveExistingPath(const System::CFolderList& folders, Core::CCharString& path,
                        int preferredIndex);

// The default extension of a save dialog: the first ";" item of the file types without its "*."
// marks; empty without items, or when that leaves a wildcard, which no typed name could be given
// as its extension ("*" gives none).
[[nodiscard]] Core::CCharString DefaultExtensionOfFileTypes(const Core::CCharString& fileTypes);

} // namespace Mirren::AppEngine::GUIActions

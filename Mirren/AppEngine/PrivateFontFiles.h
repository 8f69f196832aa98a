// Font files that a skin brings: made available to this process only while the skin is loaded,
// and the steps with which the skin builder loads one font element and the skin data takes every
// loaded file away again when it is cleared.
#pragma once

#include "Mirren/Core/CharString.h"

#include <vector>

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::Core
{
class IMessageLog;
}

namespace Mirren::AppEngine
{

// Adds the faces of the font file (UTF-8 path) for this process; false when none was added.
bool AddPrivateFontFile(const char* path);
// Takes back one add of the file (its faces go with the last); nonzero when the file was added,
// 0 otherwise.
int RemovePrivateFontFile(const char* path);

// The font files a skin added, in loading order (a file loaded twice is there twice).
using LoadedFontFiles = std::vector<Core::CCharString>;

// A font element of a skin: its "file" attribute (a path the skin reader resolved) is added and,
// when the add succeeded, recorded. A missing "file" logs an error and records nothing. A file
// that cannot be loaded logs an error with its path, unless "ignore_missing" is exactly "true".
// Whether the element succeeded.
bool LoadSkinFontFile(const Containers::IConstNamedAttributes& attributes, Core::IMessageLog& log,
    LoadedFontFiles& loaded);
// Removes every recorded file in recording order, then forgets them.
void RemoveSkinFontFiles(LoadedFontFiles& loaded);

} // namespace Mirren::AppEngine

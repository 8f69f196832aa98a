// What a preset's Save As refuses before writing anything: a name that would make folders or
// climb out of the folder chosen, and a name longer than its folder takes.
#pragma once

#include <string>

namespace Mirren::Audio::Plugin
{

// Why Save As cannot make a preset file at path (the save dialog's answer), as the error shown
// after the product's own message says it; empty when nothing against the path is seen before
// writing. The name is what follows the deepest existing folder that the path names step by step
// without a "." or ".." step: a name holding a separator ("a/b" where "a" does not exist,
// "../Escaped") is refused, as is a name of more bytes than that folder's file system takes.
[[nodiscard]] std::string GetPresetSaveRefusal(const std::string& path);

} // namespace Mirren::Audio::Plugin

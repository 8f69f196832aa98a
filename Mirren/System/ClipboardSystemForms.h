// The two predefined clipboard forms a model object travels in when it leaves the framework:
// plain text and a file drop. Both are read and written through any clipboard view, the system
// clipboard or the data of a drag.
#pragma once

#include "Mirren/System/ClipboardFormats.h"

namespace Mirren::Core
{
class CCharString;
}

namespace Mirren::System
{
class IClipboard;
}

namespace Mirren::Win32
{

// The file drop block: a 20-byte header (offset of the file list, drop point x and y, non-client
// flag, wide-character flag; five 32-bit fields in the machine's order), then the file list:
// each path with its NUL, then one more NUL ending the list.
inline constexpr int kFileDropHeaderBytes = 20;

// Whether the clipboard holds data under that format.
[[nodiscard]] bool HasFileDropData(System::IClipboard& clipboard);
[[nodiscard]] bool HasUnicodeTextData(System::IClipboard& clipboard);

// The first path of the file list, in UTF-8 (from UTF-16 when the wide flag is set, else copied
// as 8-bit text). False, path unchanged, when there is no drop block or the block is malformed:
// shorter than its header, a list offset inside the header or past the block, or a first path
// whose NUL is not within the block.
[[nodiscard]] bool GetDroppedFilePath(System::IClipboard& clipboard, Core::CCharString& path);
// The clipboard's text; false, text unchanged, when there is none. Under this format the
// clipboard keeps UTF-8 with its NUL (see Mirren/Serialization/ClipboardInterface.h); the text
// ends at the first NUL within the data.
[[nodiscard]] bool GetUnicodeText(System::IClipboard& clipboard, Core::CCharString& text);

// Puts a drop block of one path: 2n + 24 bytes for n UTF-16 units, header (list offset 20, wide
// flag 1), the path and its NUL, and the NUL that ends the list. False for a null path or when
// the clipboard refuses.
[[nodiscard]] bool SetFileDropData(System::IClipboard& clipboard, const char* path);
// Puts the text with its NUL. False for a null text or when the clipboard refuses.
[[nodiscard]] bool SetUnicodeText(System::IClipboard& clipboard, const char* text);

} // namespace Mirren::Win32

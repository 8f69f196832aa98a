// Clipboard formats by name: the names that stand for the two predefined formats the framework
// exchanges (Unicode text and file drops) and the process-wide registry of all other names.
#pragma once

namespace Mirren::Win32
{

// "Mirren::Win32::CF_UNICODETEXT": the framework's name of the predefined Unicode text format.
[[nodiscard]] const char* GetUnicodeTextFormatName() noexcept;
// "Mirren::Win32::CF_HDROP": the framework's name of the predefined file-drop format.
[[nodiscard]] const char* GetFileDropFormatName() noexcept;

} // namespace Mirren::Win32

namespace Mirren::System
{

// Format ids keep the numbers that the clipboard formats have always had, so that ids stored or
// exchanged elsewhere stay comparable. 0 is never a format.
constexpr unsigned kNoClipboardFormat = 0;
// The predefined formats behind the two framework names above.
constexpr unsigned kUnicodeTextClipboardFormat = 13;
constexpr unsigned kFileDropClipboardFormat = 15;
// Names registered at run time get ids from this range, in the order of registration; ids below
// it are the predefined formats.
constexpr unsigned kFirstRegisteredClipboardFormat = 0xC000;
constexpr unsigned kLastRegisteredClipboardFormat = 0xFFFF;
// The longest name that can be registered, counted in UTF-16 units as the formats' names have
// always been measured.
constexpr int kMaxClipboardFormatNameUnits = 255;
// The buffer size in bytes that readers of format names use: the longest name fits in it when
// it is ASCII; longer UTF-8 names are cut.
constexpr int kClipboardFormatNameBytes = 256;

// The format id of a UTF-8 name; kNoClipboardFormat for a null or empty name, a name longer than
// kMaxClipboardFormatNameUnits, or when the registered range is used up.
// The two framework names of the predefined formats map to kUnicodeTextClipboardFormat and
// kFileDropClipboardFormat; they match only byte for byte, so another spelling is a name of its
// own. Any other name is registered on first use and keeps its id for the rest of the process:
// the same name always gives the same id, and names are told apart byte for byte, case
// included. A name that is not valid UTF-8 is read as ANSI text (the input rule of UTF8.h), so
// it shares the id of its UTF-8 form. Any thread.
[[nodiscard]] unsigned GetClipboardFormatId(const char* name);

// Writes the UTF-8 name of format into name, a buffer of size bytes: the framework names for
// the two predefined formats it names, the registered name for a registered format, and an
// empty text for any other format. A name that does not fit is cut before the first character
// that does not fit whole, and the text is always zero-terminated. Writes nothing when name is
// null or size is below 1. Any thread.
void GetClipboardFormatName(unsigned format, char* name, int size);

} // namespace Mirren::System

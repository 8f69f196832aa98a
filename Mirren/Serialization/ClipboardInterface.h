// What a clipboard offers, apart from any implementation: the system services implement it
// (Mirren/System/Clipboard.h) above the object clipboard of the data streams, which copies and
// pastes through it. It depends on nothing above the containers.
#pragma once

#include <cstdint>

namespace Mirren::Core
{
class IConstBuffer;
}

namespace Mirren::Containers
{
template<class T>
class IConstValueIterator;
}

namespace Mirren::System
{

// Formats are named by UTF-8 texts (see Mirren/System/ClipboardFormats.h for the names of the
// predefined formats and how names become formats); data are byte blocks that the clipboard
// copies when they are put and hands out without copying. Text under the Unicode text format is
// UTF-8 with its terminating zero counted in the size.
// Every operation but GetSequenceNumber opens the clipboard first and fails (false, null) when
// another user holds it open; a format name that is null or cannot be registered fails too.
// Meant for the thread that runs the user interface.
class IClipboard
{
public:
    // Removes every format.
    virtual bool Clear() = 0;
    // Puts a copy of size bytes of data under the format, in place of what that format held.
    // Other formats stay: a caller that wants the clipboard to hold only its data clears first.
    // False at once, without opening, for null data or a size below 1.
    [[nodiscard]] virtual bool SetData(const void* data, int size, const char* formatName) = 0;
    // False at once for a null name.
    [[nodiscard]] virtual bool HasFormat(const char* formatName) = 0;
    // Changes whenever the content changes; compare two readings to learn whether it did.
    [[nodiscard]] virtual uint32_t GetSequenceNumber() const = 0;
    // A new buffer over the format's data, which the caller deletes; null when the format is
    // absent. The bytes stay valid while the caller holds the buffer, whatever happens to the
    // clipboard meanwhile, and are followed by a zero byte outside the size.
    [[nodiscard]] virtual Core::IConstBuffer* GetData(const char* formatName) = 0;
    // A new iterator over the names of the formats on the clipboard, in the order they were put,
    // which the caller deletes. It keeps the clipboard open until it is deleted, so nobody else
    // can change the clipboard meanwhile, and starts past the end: call First.
    [[nodiscard]] virtual Containers::IConstValueIterator<const char*>* GetFormats() = 0;
    virtual ~IClipboard() {}
};

} // namespace Mirren::System

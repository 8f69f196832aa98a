// Reading and writing the text and file-drop forms, with every length taken from a drop block
// checked against the block before it is used.
#include "Mirren/System/ClipboardSystemForms.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/ConstBuffer.h"
#include "Mirren/Serialization/ClipboardInterface.h"
#include "Mirren/System/UTF8.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Win32
{

namespace
{

// Byte offsets into the header. The wide flag is the fifth 32-bit field, so it starts at 4 * 4 =
// 16 and ends with the header at byte 20.
constexpr std::size_t kListOffsetField = 0;
constexpr std::size_t kWideFlagField = 16;

// The caller must have checked that at + 4 bytes lie within the block; nothing is checked here.
std::uint32_t ReadField(const unsigned char* block, std::size_t at)
{
    std::uint32_t value = 0;
    // Copied rather than read through a cast pointer, since the block's bytes need not be aligned
    // for a 32-bit value.
    std::memcpy(&value, block + at, sizeof value);
    return value;
}

// The first path of a drop block, or false when the block does not hold one whole.
bool ReadFirstDroppedPath(const unsigned char* block, std::size_t size, std::string& path)
{
    // Both header fields are read below, so this check has to come first.
    if (size < static_cast<std::size_t>(kFileDropHeaderBytes))
        return false;
    const std::size_t offset = ReadField(block, kListOffsetField);
    // Past this point size - offset is at least 1, so neither search below starts outside the
    // block or wraps around.
    if (offset < static_cast<std::size_t>(kFileDropHeaderBytes) || offset >= size)
        return false;
    if (ReadField(block, kWideFlagField) != 0)
    {
        std::u16string wide;
        // A unit needs both of its bytes inside the block. With offset 20 and size 25, units are
        // read at 20 and 22, and the odd byte at 24 is ignored.
        for (std::size_t at = offset; at + 1 < size; at += 2)
        {
            char16_t unit = 0;
            std::memcpy(&unit, block + at, sizeof unit);
            if (unit == 0)
            {
                path = System::UTF16ToUTF8(wide);
                return true;
            }
            wide.push_back(unit);
        }
        return false;
    }
    const void* const end = std::memchr(block + offset, 0, size - offset);
    if (end == nullptr)
        return false;
    path.assign(reinterpret_cast<const char*>(block + offset),
                static_cast<const unsigned char*>(end) - (block + offset));
    return true;
}

} // namespace

bool HasFileDropData(System::IClipboard& clipboard)
{
    return clipboard.HasFormat(GetFileDropFormatName());
}

bool HasUnicodeTextData(System::IClipboard& clipboard)
{
    return clipboard.HasFormat(GetUnicodeTextFormatName());
}

bool GetDroppedFilePath(System::IClipboard& clipboard, Core::CCharString& path)
{
    const std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData(GetFileDropFormatName()));
    if (data == nullptr)
        return false;
    // Parsed into a local first, so that path keeps its old value when the block is rejected.
    std::string found;
    if (!ReadFirstDroppedPath(static_cast<const unsigned char*>(data->GetData()), data->GetSize(),
                              found))
        return false;
    path = Core::CCharString(found.c_str());
    return true;
}

bool GetUnicodeText(System::IClipboard& clipboard, Core::CCharString& text)
{
    const std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData(GetUnicodeTextFormatName()));
    if (data == nullptr)
        return false;
    const char* const bytes = static_cast<const char*>(data->GetData());
    const std::size_t size = data->GetSize();
    // Data without a NUL is taken whole, so the search must not run past size.
    const void* const end = size > 0 ? std::memchr(bytes, 0, size) : nullptr;
    const std::size_t length =
        end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - bytes) : size;
    // The temporary string adds the terminator that c_str() needs when the data had none.
    text = Core::CCharString(std::string(bytes, length).c_str());
    return true;
}

bool SetFileDropData(System::IClipboard& clipboard, const char* path)
{
    if (path == nullptr)
        return false;
    const std::u16string wide = System::UTF8ToUTF16(path);
    // Header 20, two bytes per unit, and two 2-byte NULs: a path of 3 units gives 6 + 24 = 30
    // bytes.
    const std::size_t size = 2 * wide.size() + 24;
    // SetData takes the size as an int, so a larger block is refused before the cast.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    // The zero fill supplies the drop point, the non-client flag and both closing NULs; only the
    // other fields and the path are written below.
    std::vector<unsigned char> block(size, 0);
    const std::uint32_t listOffset = kFileDropHeaderBytes;
    const std::uint32_t wideFlag = 1;
    std::memcpy(block.data() + kListOffsetField, &listOffset, sizeof listOffset);
    std::memcpy(block.data() + kWideFlagField, &wideFlag, sizeof wideFlag);
    if (!wide.empty())
        std::memcpy(block.data() + kFileDropHeaderBytes, wide.data(), 2 * wide.size());
    return clipboard.SetData(block.data(), static_cast<int>(size), GetFileDropFormatName());
}

bool SetUnicodeText(System::IClipboard& clipboard, const char* text)
{
    if (text == nullptr)
        return false;
    // Counts the NUL, so an empty text is still stored as one byte.
    const std::size_t size = std::strlen(text) + 1;
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    return clipboard.SetData(text, static_cast<int>(size), GetUnicodeTextFormatName());
}

} // namespace Mirren::Win32

// Clipboard format names and ids: the two fixed names and the registry that gives every other
// name one id for the life of the process.
#include "Mirren/System/ClipboardFormats.h"

#include "Mirren/System/UTF8.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Mirren::Win32
{

const char* GetUnicodeTextFormatName() noexcept
{
    return "Mirren::Win32::CF_UNICODETEXT";
}

const char* GetFileDropFormatName() noexcept
{
    return "Mirren::Win32::CF_HDROP";
}

} // namespace Mirren::Win32

namespace Mirren::System
{
namespace
{

constexpr unsigned kRegisteredClipboardFormatCount =
    kLastRegisteredClipboardFormat - kFirstRegisteredClipboardFormat + 1;

// The names registered so far. Entries are only ever added, so an id once given keeps its name.
class CClipboardFormatRegistry
{
public:
    // kNoClipboardFormat when the name is too long or the id range is used up.
    [[nodiscard]] unsigned Register(const char* name)
    {
        // The name is kept in the form it reads back in: text that is not UTF-8 arrives as its
        // ANSI reading, so both spellings of one text are one format.
        const std::u16string units = UTF8ToUTF16(std::string_view(name));
        if (units.empty() || units.size() > static_cast<size_t>(kMaxClipboardFormatNameUnits))
            return kNoClipboardFormat;
        std::string key = UTF16ToUTF8(units);
        if (key.empty())
            return kNoClipboardFormat;

        const std::lock_guard<std::mutex> guard(mutex);
        const auto found = ids.find(key);
        if (found != ids.end())
            return found->second;
        if (names.size() >= kRegisteredClipboardFormatCount)
            return kNoClipboardFormat;
        const unsigned id = kFirstRegisteredClipboardFormat + static_cast<unsigned>(names.size());
        names.push_back(key);
        ids.emplace(std::move(key), id);
        return id;
    }

    // An empty text when format was never registered.
    [[nodiscard]] std::string GetName(unsigned format) const
    {
        if (format < kFirstRegisteredClipboardFormat || format > kLastRegisteredClipboardFormat)
            return {};
        const size_t index = format - kFirstRegisteredClipboardFormat;
        const std::lock_guard<std::mutex> guard(mutex);
        return index < names.size() ? names[index] : std::string();
    }

private:
    mutable std::mutex mutex;
    std::unordered_map<std::string, unsigned> ids;
    // By id, starting at kFirstRegisteredClipboardFormat.
    std::vector<std::string> names;
};

CClipboardFormatRegistry& GetClipboardFormatRegistry()
{
    static CClipboardFormatRegistry registry;
    return registry;
}

// Copies text into a buffer of size bytes (size >= 1), cutting it before a character that does
// not fit whole so that the result stays valid UTF-8.
void CopyNameCut(std::string_view text, char* out, int size)
{
    size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    const auto isContinuationByte = [](char byte)
    { return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u; };
    while (length > 0 && length < text.size() && isContinuationByte(text[length]))
        --length;
    std::memcpy(out, text.data(), length);
    out[length] = 0;
}

} // namespace

unsigned GetClipboardFormatId(const char* name)
{
    if (name == nullptr)
        return kNoClipboardFormat;
    if (std::strcmp(name, Win32::GetUnicodeTextFormatName()) == 0)
        return kUnicodeTextClipboardFormat;
    if (std::strcmp(name, Win32::GetFileDropFormatName()) == 0)
        return kFileDropClipboardFormat;
    return GetClipboardFormatRegistry().Register(name);
}

void GetClipboardFormatName(unsigned format, char* name, int size)
{
    if (name == nullptr || size < 1)
        return;
    if (format == kUnicodeTextClipboardFormat)
        return CopyNameCut(Win32::GetUnicodeTextFormatName(), name, size);
    if (format == kFileDropClipboardFormat)
        return CopyNameCut(Win32::GetFileDropFormatName(), name, size);
    CopyNameCut(GetClipboardFormatRegistry().GetName(format), name, size);
}

} // namespace Mirren::System

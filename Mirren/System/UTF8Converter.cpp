// The conversion buffer: both directions share one procedure over the code-page conversions.
#include "Mirren/System/UTF8Converter.h"

#include "Mirren/System/UTF8.h"

#include <climits>
#include <string>

namespace Mirren::System
{
namespace
{

// Replaces the buffer by a larger one when it holds fewer than the needed units; its content is
// not kept, the conversion overwrites it.
template<typename T>
void Reserve(std::unique_ptr<T[]>& buffer, uint32_t& capacity, uint32_t neededUnits)
{
    if (capacity >= neededUnits)
        return;
    buffer = std::make_unique_for_overwrite<T[]>(neededUnits);
    capacity = neededUnits;
}

// Converts the terminated text into the buffer and terminates the result. The conversion is
// asked for the length first, so that the buffer grows to exactly what the text needs.
template<typename TIn, typename TOut, typename TConvert>
const TOut* ConvertInto(unsigned codePage, const TIn* text, std::unique_ptr<TOut[]>& buffer,
                        uint32_t& capacity, TConvert convert)
{
    if (text == nullptr)
        return nullptr;
    if (text[0] == TIn{})
    {
        Reserve(buffer, capacity, 1);
        buffer[0] = TOut{};
        return buffer.get();
    }
    const size_t length = std::char_traits<TIn>::length(text);
    if (length > static_cast<size_t>(INT_MAX))
        return nullptr;
    const int inputCount = static_cast<int>(length);
    const int neededUnits = convert(codePage, text, inputCount, nullptr, 0);
    if (neededUnits == 0)
        return nullptr;
    Reserve(buffer, capacity, static_cast<uint32_t>(neededUnits) + 1);
    if (convert(codePage, text, inputCount, buffer.get(), neededUnits) != neededUnits)
        return nullptr;
    buffer[neededUnits] = TOut{};
    return buffer.get();
}

} // namespace

const char16_t* CUTF8Converter::ToWide(unsigned codePage, const char* text)
{
    return ConvertInto(codePage, text, utf16Buffer, utf16Capacity, CodePageToUTF16);
}

const char* CUTF8Converter::ToNarrow(unsigned codePage, const char16_t* text)
{
    return ConvertInto(codePage, text, utf8Buffer, utf8Capacity, UTF16ToCodePage);
}

const char16_t* CUTF8Converter::ToUTF16(const char* text)
{
    return ToWide(kCodePageUTF8, text);
}

const char* CUTF8Converter::ToUTF8(const char16_t* text)
{
    return ToNarrow(kCodePageUTF8, text);
}

const char* CUTF8Converter::ToUTF8(const char* text) const
{
    return text;
}

char* CUTF8Converter::DetachUTF8(const char16_t* text)
{
    if (ToUTF8(text) == nullptr)
        return nullptr;
    utf8Capacity = 0;
    return utf8Buffer.release();
}

char16_t* CUTF8Converter::DetachUTF16(const char* text)
{
    if (ToUTF16(text) == nullptr)
        return nullptr;
    utf16Capacity = 0;
    return utf16Buffer.release();
}

} // namespace Mirren::System

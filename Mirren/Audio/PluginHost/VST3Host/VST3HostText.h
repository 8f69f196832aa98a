// Text read from a hosted VST3 plug-in: its fixed UTF-16 fields as the framework's UTF-8.
#pragma once

#include "Mirren/System/UTF8.h"

#include "pluginterfaces/vst/vsttypes.h"

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace Mirren::Audio::VST3Host
{

// A String128 field, cut at its end should the plug-in leave it without a terminator.
inline std::string ReadVST3Text(const Steinberg::Vst::TChar* text)
{
    constexpr size_t kUnits = std::size(Steinberg::Vst::String128{});
    size_t length = 0;
    while (length < kUnits && text[length] != 0)
        ++length;
    return System::UTF16ToUTF8(std::u16string_view(text, length));
}

// A fixed 8-bit field of a class or factory record, taken as it is, cut at its end should the
// plug-in leave it without a terminator.
template<size_t kBytes>
std::string ReadVST3Text(const char (&field)[kBytes])
{
    return std::string(field, strnlen(field, kBytes));
}

} // namespace Mirren::Audio::VST3Host

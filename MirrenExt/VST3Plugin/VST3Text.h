// Text handed to the host: UTF-8 of the framework into the host's fixed UTF-16 fields.
#pragma once

#include "Mirren/System/UTF8.h"

#include "pluginterfaces/vst/vsttypes.h"

#include <algorithm>
#include <string>

namespace MirrenExt::VST3Plugin
{

// Cut to the field's 128 units, its terminator included; a null text gives an empty field.
inline void CopyToString128(const char* text, Steinberg::Vst::String128 target)
{
    constexpr size_t kMaxUnits = 127;
    const std::u16string converted = Mirren::System::UTF8ToUTF16(text != nullptr ? text : "");
    const size_t units = std::min(converted.size(), kMaxUnits);
    std::char_traits<char16_t>::copy(reinterpret_cast<char16_t*>(target), converted.data(), units);
    target[units] = 0;
}

} // namespace MirrenExt::VST3Plugin

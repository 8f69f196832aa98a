// Texts of hosted VST2 plug-ins, cleaned to UTF-8 through the system layer's rules.
#include "Mirren/Audio/PluginHost/VSTHost/PluginText.h"

#include "Mirren/System/UTF8.h"

#include <string>

namespace Mirren::Audio::VSTHost
{

Core::CCharString ReadPluginText(const char* text)
{
    if (text == nullptr)
        return Core::CCharString();
    // The input rule keeps valid UTF-8 and reads anything else as ANSI text; the output rule
    // makes the result valid whatever came in.
    const std::string cleaned = System::UTF16ToUTF8(System::UTF8ToUTF16(text));
    return Core::CCharString(cleaned.c_str());
}

} // namespace Mirren::Audio::VSTHost

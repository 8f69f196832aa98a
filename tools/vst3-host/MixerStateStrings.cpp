// The mixer's nickname and a bus's host name in the text of its state.
#include "tools/vst3-host/MixerStateStrings.h"

#include <tinyxml2.h>

namespace Corvex::VST3Host
{
namespace
{
// The strips' and the Self recorder's "File" strings come first, then the "Nickname".
constexpr int kNicknameString = 9;
constexpr int kFirstBusString = 10;
constexpr int kStringsPerBus = 2;

std::string StringAttribute(int index)
{
    return "s" + std::to_string(index);
}
} // namespace

bool SetMixerStrings(std::string& stateText, const CMixerStrings& strings, std::ostream& errors)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(stateText.c_str()) != tinyxml2::XML_SUCCESS ||
        document.RootElement() == nullptr)
    {
        errors << "the plug-in's state is not the XML document expected\n";
        return false;
    }
    tinyxml2::XMLElement* texts = document.RootElement()->FirstChildElement("inputStrings");
    // Bus 1 has its host name in s10 and its file in s11; bus 2 gives 10 + 2 * 1 = 12, so s12 and
    // s13.
    const int hostIndex = kFirstBusString + kStringsPerBus * (strings.bus - 1);
    const char* file =
        texts != nullptr ? texts->Attribute(StringAttribute(hostIndex + 1).c_str()) : nullptr;
    // The file test also covers a missing inputStrings element, so texts is not null in the
    // lookups after it. For bus 2 the file must be exactly "B2 ", trailing space included.
    if (strings.bus < 1 || file == nullptr ||
        std::string(file) != "B" + std::to_string(strings.bus) + " " ||
        texts->Attribute(StringAttribute(hostIndex).c_str()) == nullptr ||
        texts->Attribute(StringAttribute(kNicknameString).c_str()) == nullptr)
    {
        errors << "the plug-in's state has no host name string for bus " << strings.bus << "\n";
        return false;
    }
    // Both attributes were found above before either is written, so a refused state is never half
    // changed.
    if (strings.host)
        texts->SetAttribute(StringAttribute(hostIndex).c_str(), strings.host->c_str());
    if (strings.nickname)
        texts->SetAttribute(StringAttribute(kNicknameString).c_str(), strings.nickname->c_str());
    // Prints to memory in compact form, without the line breaks and indentation of the default.
    // stateText is replaced only after printing.
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    // CStrSize counts the terminating NUL.
    stateText.assign(printer.CStr(), static_cast<size_t>(printer.CStrSize()) - 1);
    return true;
}

} // namespace Corvex::VST3Host

// A network bus's host name written into the plug-in's own state.
#include "tools/vst3-host/BusHostName.h"

#include "Mirren/Serialization/LittleEndian.h"

#include "public.sdk/source/common/memorystream.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

namespace Corvex::VST3Host
{
namespace
{
using namespace Steinberg;

// The state chunk: a little-endian int32 length, then the XML text and its terminating NUL.
constexpr size_t kLengthBytes = 4;
// The strips' and the Self recorder's "File" strings, and the "Nickname", come first.
constexpr int kFirstBusString = 10;
constexpr int kStringsPerBus = 2;

std::string StringAttribute(int index)
{
    return "s" + std::to_string(index);
}
} // namespace

bool SetBusHostName(CPluginInstance& plugin, int bus, const std::string& host,
                    std::ostream& errors)
{
    Vst::IComponent& component = *plugin.GetComponent();
    MemoryStream given;
    if (component.getState(&given) != kResultOk ||
        static_cast<size_t>(given.getSize()) <= kLengthBytes)
    {
        errors << "the plug-in gives no state to set the host name in\n";
        return false;
    }
    const std::string text(given.getData() + kLengthBytes,
                           static_cast<size_t>(given.getSize()) - kLengthBytes);
    tinyxml2::XMLDocument document;
    if (document.Parse(text.c_str()) != tinyxml2::XML_SUCCESS || document.RootElement() == nullptr)
    {
        errors << "the plug-in's state is not the XML document expected\n";
        return false;
    }
    tinyxml2::XMLElement* strings = document.RootElement()->FirstChildElement("inputStrings");
    const int hostIndex = kFirstBusString + kStringsPerBus * (bus - 1);
    const char* file =
        strings != nullptr ? strings->Attribute(StringAttribute(hostIndex + 1).c_str()) : nullptr;
    if (bus < 1 || file == nullptr || std::string(file) != "B" + std::to_string(bus) + " " ||
        strings->Attribute(StringAttribute(hostIndex).c_str()) == nullptr)
    {
        errors << "the plug-in's state has no host name string for bus " << bus << "\n";
        return false;
    }
    strings->SetAttribute(StringAttribute(hostIndex).c_str(), host.c_str());
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    // CStrSize counts the terminating NUL, which the chunk carries.
    const auto length = static_cast<int32_t>(printer.CStrSize());
    uint8_t lengthBytes[kLengthBytes] = {};
    Mirren::Serialization::StoreLittleEndian(length, lengthBytes);
    MemoryStream taken;
    int32 written = 0;
    taken.write(lengthBytes, static_cast<int32>(kLengthBytes), &written);
    taken.write(const_cast<char*>(printer.CStr()), length, &written);
    taken.seek(0, IBStream::kIBSeekSet, nullptr);
    if (component.setState(&taken) != kResultOk)
    {
        errors << "the plug-in refuses its state with the host name " << host << "\n";
        return false;
    }
    return true;
}

} // namespace Corvex::VST3Host

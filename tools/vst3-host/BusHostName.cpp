// A network bus's host name and the mixer's nickname written into the plug-in's own state.
#include "tools/vst3-host/BusHostName.h"

#include "Mirren/Serialization/LittleEndian.h"

#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <string>

namespace Corvex::VST3Host
{
namespace
{
using namespace Steinberg;

// The state chunk: a little-endian int32 length, then the XML text and its terminating NUL.
constexpr size_t kLengthBytes = 4;
} // namespace

bool SetBusStrings(CPluginInstance& plugin, const CMixerStrings& strings, std::ostream& errors)
{
    Vst::IComponent& component = *plugin.GetComponent();
    MemoryStream given;
    if (component.getState(&given) != kResultOk ||
        static_cast<size_t>(given.getSize()) <= kLengthBytes)
    {
        errors << "the plug-in gives no state to set the host name in\n";
        return false;
    }
    // The text ends at its NUL, which the chunk carries.
    std::string text(given.getData() + kLengthBytes,
                     static_cast<size_t>(given.getSize()) - kLengthBytes);
    text.resize(std::min(text.find('\0'), text.size()));
    if (!SetMixerStrings(text, strings, errors))
        return false;
    const auto length = static_cast<int32_t>(text.size() + 1);
    uint8_t lengthBytes[kLengthBytes] = {};
    Mirren::Serialization::StoreLittleEndian(length, lengthBytes);
    MemoryStream taken;
    int32 written = 0;
    taken.write(lengthBytes, static_cast<int32>(kLengthBytes), &written);
    taken.write(text.data(), length, &written);
    taken.seek(0, IBStream::kIBSeekSet, nullptr);
    if (component.setState(&taken) != kResultOk)
    {
        errors << "the plug-in refuses its state with the host name "
               << strings.host.value_or("") << "\n";
        return false;
    }
    return true;
}

} // namespace Corvex::VST3Host

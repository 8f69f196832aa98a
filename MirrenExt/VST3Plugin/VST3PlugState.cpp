// The state chunk of the processor: a little-endian int32 N, then N bytes of the state's XML
// text with its terminating NUL.
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Mirren/Audio/Plugin/AudioPluginConnections.h"
#include "Mirren/Audio/Plugin/AudioPluginStateSerializer.h"
#include "Mirren/Serialization/LittleEndian.h"
#include "Mirren/Serialization/XmlDataObject.h"
#include "MirrenExt/VST3Plugin/VST3Guard.h"

#include "pluginterfaces/base/ibstream.h"

#include <tinyxml2.h>

#include <cstring>
#include <memory>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Steinberg::kInvalidArgument;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;

constexpr const char* kRootName = "Preset";
constexpr int kLengthBytes = 4;
// The chunk is outside input: a length beyond what the document reader accepts is refused
// before anything is allocated for it.
constexpr uint64_t kMaxChunkBytes = Mirren::Serialization::CXmlDataObject::kMaxDocumentBytes;

// Writes exactly count bytes; false on any shortfall.
bool WriteAll(Steinberg::IBStream& stream, const void* bytes, Steinberg::int32 count)
{
    Steinberg::int32 written = 0;
    return stream.write(const_cast<void*>(bytes), count, &written) == kResultOk &&
           written == count;
}

bool ReadAll(Steinberg::IBStream& stream, void* bytes, Steinberg::int32 count)
{
    Steinberg::int32 read = 0;
    return stream.read(bytes, count, &read) == kResultOk && read == count;
}
} // namespace

tresult PLUGIN_API CVST3Plug::getState(Steinberg::IBStream* state)
{
    return CallGuarded([&] {
        ServeMainThread();
        return GetStateChunk(state);
    });
}

tresult PLUGIN_API CVST3Plug::setState(Steinberg::IBStream* state)
{
    return CallGuarded([&] {
        ServeMainThread();
        tresult result = kResultOk;
        {
            const CScopedValuesReplacement replacing(replacingValues);
            // The host's own state is no change of the user's: the host is not told that the
            // project it is opening changed.
            const Mirren::Audio::Plugin::CQuietItemChanges quiet;
            const Mirren::Audio::Plugin::CHostStateRead hostsState;
            result = SetStateChunk(state);
        }
        // What the host shows and saves must be what the state plays.
        TellHostOfReplacedValues();
        return result;
    });
}

tresult CVST3Plug::GetStateChunk(Steinberg::IBStream* stream)
{
    if (stream == nullptr)
        return kInvalidArgument;
    Mirren::Serialization::CXmlDataObject document(kRootName);
    if (!WriteState(document))
        return kResultFalse;
    char* rawText = nullptr;
    if (!document.ToText(rawText) || rawText == nullptr)
        return kResultFalse;
    const std::unique_ptr<char[]> text(rawText);
    const size_t length = std::strlen(text.get()) + 1;
    if (length > kMaxChunkBytes)
        return kResultFalse;
    uint8_t lengthBytes[kLengthBytes] = {};
    Mirren::Serialization::StoreLittleEndian(static_cast<int32_t>(length), lengthBytes);
    // A host that cannot take the length has no chunk it could read back: that is a failure,
    // not a success with a broken chunk.
    if (!WriteAll(*stream, lengthBytes, kLengthBytes) ||
        !WriteAll(*stream, text.get(), static_cast<Steinberg::int32>(length)))
        return kResultFalse;
    return kResultOk;
}

tresult CVST3Plug::SetStateChunk(Steinberg::IBStream* stream)
{
    if (stream == nullptr)
        return kInvalidArgument;
    uint8_t lengthBytes[kLengthBytes] = {};
    if (!ReadAll(*stream, lengthBytes, kLengthBytes))
        return kInvalidArgument;
    const auto length = Mirren::Serialization::LoadLittleEndian<int32_t>(lengthBytes);
    if (length <= 0 || static_cast<uint64_t>(length) > kMaxChunkBytes)
        return kInvalidArgument;
    const std::unique_ptr<char[]> text(new char[static_cast<size_t>(length)]);
    if (!ReadAll(*stream, text.get(), length))
        return kInvalidArgument;
    text[static_cast<size_t>(length) - 1] = '\0';
    Mirren::Serialization::CXmlDataObject document("Root");
    if (!document.Parse(text.get()))
        return kInvalidArgument;
    // Only the state's own document is read: any other XML would reset values it lacks.
    const tinyxml2::XMLElement* root = document.GetElement();
    if (root == nullptr || std::strcmp(root->Name(), kRootName) != 0)
        return kInvalidArgument;
    if (!ReadState(document))
        return kInvalidArgument;
    return kResultOk;
}

} // namespace MirrenExt::VST3Plugin

// A hosted VST3 plug-in's state as entries of the host's own state: the component's and the
// controller's bytes as the plug-in wrote them, with the bypass state.
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3AudioProcessor.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3StateKeys.h"
#include "Mirren/Serialization/DataStream.h"

#include <public.sdk/source/common/memorystream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cstdint>
#include <memory>

namespace Mirren::Audio::VST3Host
{

namespace
{

// Writes the bytes a plug-in's getState left in stream under name.
bool WriteStream(Steinberg::MemoryStream& state, const char* name,
                 Serialization::IWriteDataStream& stream)
{
    const Steinberg::TSize size = state.getSize();
    // The SDK's size is signed; a negative one passed to the cast below would become an enormous
    // unsigned length.
    if (size < 0)
        return false;
    return stream.WriteBytes(name, state.getData(), static_cast<uint64_t>(size));
}

// The bytes of entry name, or none; a block the SDK's streams cannot address is refused.
struct SChunk
{
    std::unique_ptr<uint8_t[]> data;
    // 32 bits wide here, while WriteStream passes 64 bits: the width of this field selects how
    // ReadBytes reports the length.
    int32_t size = 0;
    bool isPresent = false;
};

SChunk ReadChunk(Serialization::IReadDataStream& stream, const char* name)
{
    SChunk chunk;
    void* data = nullptr;
    chunk.isPresent = stream.ReadBytes(name, data, chunk.size);
    // ReadBytes hands over an array allocated for the caller; taking it at once frees it with
    // delete[] on every path.
    chunk.data.reset(static_cast<uint8_t*>(data));
    return chunk;
}

} // namespace

bool CVST3PluginAdapter::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isWritten = stream.WriteInt32(StateKeys::kVersion, StateKeys::kCurrentVersion);
    // The write stands left of && so that it is made even when an earlier one failed; the result
    // still remembers the failure.
    isWritten = stream.WriteBool(StateKeys::kBypassed, processor->IsBypassed()) && isWritten;
    Steinberg::MemoryStream componentState;
    // A component that gives no state makes the whole save count as failed, yet the controller's
    // part below is still attempted.
    if (component->getState(&componentState) == Steinberg::kResultOk)
        isWritten = WriteStream(componentState, StateKeys::kChunk, stream) && isWritten;
    else
        isWritten = false;
    if (controller == nullptr)
        return isWritten;
    Steinberg::MemoryStream controllerState;
    // A controller that declines to give a state is no failure: its entry is left out, and
    // DeSerialize does not require it.
    if (controller->getState(&controllerState) == Steinberg::kResultOk)
        isWritten = WriteStream(controllerState, StateKeys::kControllerChunk, stream) && isWritten;
    return isWritten;
}

bool CVST3PluginAdapter::DeSerialize(Serialization::IReadDataStream& stream)
{
    int32_t version = 0;
    const bool hasVersion = stream.ReadInt32(StateKeys::kVersion, version);
    bool isBypassed = false;
    const bool hasBypassed = stream.ReadBool(StateKeys::kBypassed, isBypassed);
    // Without the entry the processor keeps its present bypass state, as an incremental stream
    // needs.
    if (hasBypassed)
        processor->SetBypass(isBypassed);
    const SChunk chunk = ReadChunk(stream, StateKeys::kChunk);
    // An empty chunk counts as present for the result but is not handed to the plug-in.
    if (chunk.isPresent && chunk.size > 0)
    {
        // The stream works directly on the chunk's memory without owning it, so chunk has to
        // outlive it.
        Steinberg::MemoryStream state(chunk.data.get(), chunk.size);
        component->setState(&state);
        // setState has moved the read position, so the stream is rewound before the controller
        // reads the same bytes. The controller gets the component's state first and its own state
        // after that, so that its own entry has the last word.
        if (controller != nullptr &&
            state.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr) == Steinberg::kResultOk)
            controller->setComponentState(&state);
    }
    if (controller != nullptr)
    {
        const SChunk controllerChunk = ReadChunk(stream, StateKeys::kControllerChunk);
        if (controllerChunk.isPresent && controllerChunk.size > 0)
        {
            Steinberg::MemoryStream state(controllerChunk.data.get(), controllerChunk.size);
            controller->setState(&state);
        }
    }
    // The controller's entry is left out of the test because Serialize may omit it. A complete
    // stream with "version" and "bypassed" but no "chunk" gives false, although the bypass state
    // has been applied by then.
    return (hasVersion && hasBypassed && chunk.isPresent) || stream.IsIncremental();
}

} // namespace Mirren::Audio::VST3Host

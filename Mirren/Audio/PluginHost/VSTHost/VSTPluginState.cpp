// A hosted VST2 plug-in's state as entries of the host's own state: written from the effect and
// its processor, and applied back entry by entry.
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"

#include "Mirren/Audio/PluginHost/VSTHost/PluginText.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTStateKeys.h"
#include "Mirren/Serialization/DataStream.h"

#include <cstring>
#include <limits>
#include <memory>

namespace Mirren::Audio::VSTHost
{

namespace
{

// The buffer handed to the effect for its program name; a stored name longer than the effect
// could have written into it is cut to it before the effect reads it.
constexpr size_t kProgramNameBufferBytes = 96;
// The bank chunk, as opposed to the program chunk (index 1) of the older state layout.
constexpr int32_t kBankChunkIndex = 0;
constexpr int32_t kProgramChunkIndex = 1;

bool HasProgramChunks(const AEffect* effect)
{
    return (effect->flags & effFlagsProgramChunks) != 0;
}

// False, writing nothing, for a chunk without data or with a size that is not positive or does
// not fit the entry's 32-bit size.
bool WriteChunk(AEffect* effect, Serialization::IWriteDataStream& stream)
{
    void* chunk = nullptr;
    const intptr_t size = Dispatch(effect, effGetChunk, kBankChunkIndex, 0, &chunk);
    if (chunk == nullptr || size <= 0 || size > std::numeric_limits<int32_t>::max())
        return false;
    return stream.WriteBytes(StateKeys::kChunk, chunk, static_cast<uint64_t>(size));
}

bool WriteParameters(CVSTHostParamsAdapter& parameters, Serialization::IWriteDataStream& stream)
{
    bool isWritten = true;
    for (int index = 0; index < parameters.GetCount(); ++index)
    {
        const double value = parameters.GetParamAdapter(index).GetValue();
        isWritten = stream.WriteDouble(StateKeys::ParameterKey(index).c_str(), value) && isWritten;
    }
    return isWritten;
}

// True when the entry was present; a chunk of no bytes is not handed to the effect.
bool ReadChunk(AEffect* effect, int32_t chunkIndex, Serialization::IReadDataStream& stream)
{
    void* data = nullptr;
    int32_t size = 0;
    if (!stream.ReadBytes(StateKeys::kChunk, data, size))
        return false;
    const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(data));
    if (size > 0 && data != nullptr)
        Dispatch(effect, effSetChunk, chunkIndex, size, data);
    return true;
}

// A program the effect does not have is not selected.
void ReadProgram(AEffect* effect, Serialization::IReadDataStream& stream)
{
    int32_t program = 0;
    if (stream.ReadInt32(StateKeys::kProgramNumber, program) && program >= 0 &&
        program < effect->numPrograms)
        Dispatch(effect, effSetProgram, 0, program, nullptr);
    char* text = nullptr;
    if (!stream.ReadString(StateKeys::kProgramName, text))
        return;
    const std::unique_ptr<char[]> owner(text);
    char name[kProgramNameBufferBytes] = {};
    if (text != nullptr)
        std::strncpy(name, text, sizeof(name) - 1);
    Dispatch(effect, effSetProgramName, 0, 0, name);
}

// A complete state sets every parameter: one without entry returns to its default. An
// incremental stream carries only what changed, so there a parameter without entry keeps its
// value.
void ReadParameters(CVSTHostParamsAdapter& parameters, Serialization::IReadDataStream& stream)
{
    for (int index = 0; index < parameters.GetCount(); ++index)
    {
        CVSTHostParamAdapter& parameter = parameters.GetParamAdapter(index);
        double value = 0.0;
        if (stream.ReadDouble(StateKeys::ParameterKey(index).c_str(), value))
            parameter.SetValue(value);
        else if (!stream.IsIncremental())
            parameter.SetValue(parameter.GetInfo().GetDefault());
    }
}

} // namespace

bool CVSTPluginAdapter::Serialize(Serialization::IWriteDataStream& stream) const
{
    bool isWritten = stream.WriteInt32(StateKeys::kVersion, StateKeys::kCurrentVersion);
    isWritten = stream.WriteBool(StateKeys::kBypassed, processor->IsBypassed()) && isWritten;
    isWritten = stream.WriteInt32(StateKeys::kUniqueID, effect->uniqueID) && isWritten;
    if (HasProgramChunks(effect))
        isWritten = WriteChunk(effect, stream) && isWritten;
    else
        isWritten = WriteParameters(processor->GetParamsAdapter(), stream) && isWritten;
    const auto program = static_cast<int32_t>(Dispatch(effect, effGetProgram, 0, 0, nullptr));
    isWritten = stream.WriteInt32(StateKeys::kProgramNumber, program) && isWritten;
    char name[kProgramNameBufferBytes] = {};
    Dispatch(effect, effGetProgramName, 0, 0, name);
    TerminatePluginBuffer(name, sizeof(name));
    return stream.WriteString(StateKeys::kProgramName, ReadPluginText(name).c_str()) && isWritten;
}

bool CVSTPluginAdapter::DeSerialize(Serialization::IReadDataStream& stream)
{
    int32_t version = 0;
    if (stream.ReadInt32(StateKeys::kVersion, version))
        stateVersion = version;
    else if (!stream.IsIncremental())
        stateVersion = 1;
    bool isBypassed = processor->IsBypassed();
    const bool hasBypassed = stream.ReadBool(StateKeys::kBypassed, isBypassed);
    if (hasBypassed)
        processor->SetBypass(isBypassed);
    int32_t uniqueID = effect->uniqueID;
    const bool hasUniqueID = stream.ReadInt32(StateKeys::kUniqueID, uniqueID);
    if (hasUniqueID && uniqueID != effect->uniqueID)
        return false;
    bool hasChunk = true;
    if (HasProgramChunks(effect))
    {
        const int32_t chunkIndex = stateVersion >= 2 ? kBankChunkIndex : kProgramChunkIndex;
        hasChunk = ReadChunk(effect, chunkIndex, stream);
    }
    if (stateVersion > 1)
        ReadProgram(effect, stream);
    if (!HasProgramChunks(effect))
        ReadParameters(processor->GetParamsAdapter(), stream);
    return (hasBypassed && hasUniqueID && hasChunk) || stream.IsIncremental();
}

} // namespace Mirren::Audio::VSTHost

// A hosted VST3 plug-in's state kept entry by entry while the plug-in is missing.
#include "Mirren/Audio/PluginHost/VST3Host/VST3StateData.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3StateKeys.h"

#include <cstdint>
#include <memory>

namespace Mirren::Audio::VST3Host
{

namespace
{

using Serialization::CMemDataObject;
using Serialization::IReadDataStream;

// Present in the stream: replaces the record's entry; absent from a complete stream: removed
// from the record. True when present.
bool KeepIfPresent(IReadDataStream& stream, CMemDataObject& record, const char* name,
                   bool isPresent)
{
    // In an incremental stream a missing entry means unchanged. In a complete one it means the
    // state has none, and keeping the old entry would mix two states at the next save.
    if (!isPresent && !stream.IsIncremental())
        record.RemoveEntry(name);
    return isPresent;
}

bool CopyInt32(IReadDataStream& stream, CMemDataObject& record, const char* name)
{
    int32_t value = 0;
    const bool isPresent = stream.ReadInt32(name, value);
    if (isPresent)
        static_cast<void>(record.WriteInt32(name, value));
    return KeepIfPresent(stream, record, name, isPresent);
}

bool CopyBool(IReadDataStream& stream, CMemDataObject& record, const char* name)
{
    bool value = false;
    const bool isPresent = stream.ReadBool(name, value);
    if (isPresent)
        static_cast<void>(record.WriteBool(name, value));
    return KeepIfPresent(stream, record, name, isPresent);
}

bool CopyBytes(IReadDataStream& stream, CMemDataObject& record, const char* name)
{
    void* data = nullptr;
    uint64_t size = 0;
    const bool isPresent = stream.ReadBytes(name, data, size);
    // The array from ReadBytes is owned here and freed on return, so the record's write has to
    // come before that. The size is 64 bits wide because the bytes are only carried along and pass
    // through no SDK stream.
    const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(data));
    if (isPresent)
        static_cast<void>(record.WriteBytes(name, data, size));
    return KeepIfPresent(stream, record, name, isPresent);
}

} // namespace

CVST3StateData::CVST3StateData() = default;

CVST3StateData::CVST3StateData(const CVST3StateData& other)
{
    // The record serves as the write stream: other's entries are written one by one into this
    // still empty record.
    static_cast<void>(Serialization::CMemDataObjectWriter(other.record).Serialize(record));
}

CVST3StateData::~CVST3StateData() = default;

bool CVST3StateData::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Goes through the record's entries rather than the list of keys, so nothing is added for an
    // entry that was absent.
    return Serialization::CMemDataObjectWriter(record).Serialize(stream);
}

bool CVST3StateData::DeSerialize(Serialization::IReadDataStream& stream)
{
    bool isComplete = CopyInt32(stream, record, StateKeys::kVersion);
    // Each copy stands left of && so that it runs even after a missing entry; otherwise later
    // entries would keep stale values.
    isComplete = CopyBool(stream, record, StateKeys::kBypassed) && isComplete;
    isComplete = CopyBytes(stream, record, StateKeys::kChunk) && isComplete;
    // The result is ignored because the adapter omits this entry for a plug-in without a
    // controller or one whose controller gives no state. The call is still needed, as it removes a
    // controller chunk left from an earlier state.
    CopyBytes(stream, record, StateKeys::kControllerChunk);
    return isComplete || stream.IsIncremental();
}

} // namespace Mirren::Audio::VST3Host

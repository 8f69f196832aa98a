// A hosted VST2 plug-in's state kept entry by entry while the plug-in is missing.
#include "Mirren/Audio/PluginHost/VSTHost/VSTStateData.h"

#include "Mirren/Audio/PluginHost/VSTHost/VSTStateKeys.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Mirren::Audio::VSTHost
{

namespace
{

using Serialization::CMemDataObject;
using Serialization::IReadDataStream;

// A byte block or a text as the streams hand them over (new[] arrays).
struct SBlock
{
    std::unique_ptr<uint8_t[]> data;
    int32_t size = 0;
};

bool ReadValue(IReadDataStream& stream, const char* name, int32_t& value)
{
    return stream.ReadInt32(name, value);
}
bool ReadValue(IReadDataStream& stream, const char* name, bool& value)
{
    return stream.ReadBool(name, value);
}
bool ReadValue(IReadDataStream& stream, const char* name, double& value)
{
    return stream.ReadDouble(name, value);
}
bool ReadValue(IReadDataStream& stream, const char* name, std::unique_ptr<char[]>& value)
{
    char* text = nullptr;
    if (!stream.ReadString(name, text))
        return false;
    value.reset(text);
    return true;
}
bool ReadValue(IReadDataStream& stream, const char* name, SBlock& value)
{
    void* data = nullptr;
    if (!stream.ReadBytes(name, data, value.size))
        return false;
    value.data.reset(static_cast<uint8_t*>(data));
    return true;
}

bool WriteValue(CMemDataObject& record, const char* name, const int32_t& value)
{
    return record.WriteInt32(name, value);
}
bool WriteValue(CMemDataObject& record, const char* name, const bool& value)
{
    return record.WriteBool(name, value);
}
bool WriteValue(CMemDataObject& record, const char* name, const double& value)
{
    return record.WriteDouble(name, value);
}
bool WriteValue(CMemDataObject& record, const char* name, const std::unique_ptr<char[]>& value)
{
    return record.WriteString(name, value.get());
}
bool WriteValue(CMemDataObject& record, const char* name, const SBlock& value)
{
    return record.WriteBytes(name, value.data.get(), static_cast<uint64_t>(value.size));
}

// Present in the stream: replaces the record's entry; absent from a complete stream: removed
// from the record. True when present.
template<class T>
bool CopyEntry(IReadDataStream& stream, CMemDataObject& record, const char* name, T& value)
{
    if (!ReadValue(stream, name, value))
    {
        if (!stream.IsIncremental())
            record.RemoveEntry(name);
        return false;
    }
    static_cast<void>(WriteValue(record, name, value));
    return true;
}

template<class T>
bool CopyEntry(IReadDataStream& stream, CMemDataObject& record, const char* name)
{
    T value{};
    return CopyEntry(stream, record, name, value);
}

// "p0", "p1", ... while present. A complete stream ends the values at the first gap, so the
// record keeps none beyond it that a later load would take for current.
void CopyParameters(IReadDataStream& stream, CMemDataObject& record)
{
    int32_t index = 0;
    while (CopyEntry<double>(stream, record, StateKeys::ParameterKey(index).c_str()))
        ++index;
    if (stream.IsIncremental())
        return;
    for (++index; record.HasEntry(StateKeys::ParameterKey(index).c_str()); ++index)
        record.RemoveEntry(StateKeys::ParameterKey(index).c_str());
}

} // namespace

CVSTStateData::CVSTStateData() = default;

CVSTStateData::~CVSTStateData() = default;

bool CVSTStateData::Serialize(Serialization::IWriteDataStream& stream) const
{
    return Serialization::CMemDataObjectWriter(record).Serialize(stream);
}

bool CVSTStateData::DeSerialize(Serialization::IReadDataStream& stream)
{
    int32_t version = StateKeys::kCurrentVersion;
    static_cast<void>(record.ReadInt32(StateKeys::kVersion, version));
    bool isComplete = CopyEntry(stream, record, StateKeys::kVersion, version);
    isComplete = CopyEntry<bool>(stream, record, StateKeys::kBypassed) && isComplete;
    isComplete = CopyEntry<int32_t>(stream, record, StateKeys::kUniqueID) && isComplete;
    const bool hasChunk = CopyEntry<SBlock>(stream, record, StateKeys::kChunk);
    if (version > 1)
    {
        isComplete = CopyEntry<int32_t>(stream, record, StateKeys::kProgramNumber) && isComplete;
        isComplete =
            CopyEntry<std::unique_ptr<char[]>>(stream, record, StateKeys::kProgramName) &&
            isComplete;
    }
    if (!hasChunk)
        CopyParameters(stream, record);
    return isComplete || stream.IsIncremental();
}

} // namespace Mirren::Audio::VSTHost

// The input parameters, input strings and output parameters' metadata of the plug-in state.
#include "Mirren/Audio/Plugin/InputValuesSerializers.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/MetadataSerialization.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/StdContainerSerializer.h"

#include <cstdint>
#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

// Writers and readers build their entry names from these same constants, so they are part of the
// stored format: changing one would leave the entries of existing states unfound. Parameters and
// strings can share "count" because each collection is an object entry of its own.
constexpr const char* kCountEntry = "count";
constexpr const char* kParamPrefix = "p";
constexpr const char* kStringPrefix = "s";

// Whether the collection's "count" is there; its value sizes nothing.
[[nodiscard]] bool HasCount(Serialization::IReadDataStream& stream)
{
    int32_t ignored = 0;
    return stream.ReadInt32(kCountEntry, ignored);
}

} // namespace

// Uses the prefix and formatter of CInputParamsSerializer, so the path follows any change of
// naming there. Index 3 gives "inputParams", then "p3".
std::vector<std::string> GetInputParamEntryPath(int index)
{
    Core::CCharString name;
    Serialization::FormatContainerItemName(kParamPrefix, static_cast<size_t>(index), name);
    return {kInputParamsEntry, name.c_str()};
}

bool CInputParamsSerializer::Serialize(Serialization::IWriteDataStream& stream) const
{
    const int count = params.GetCount();
    // An empty collection writes nothing, not even "count"; DeSerialize returns just as early, so
    // it does not report that entry as missing.
    if (count <= 0)
        return true;
    bool isComplete = stream.WriteInt32(kCountEntry, count);
    Core::CCharString name;
    for (int index = 0; index < count; ++index)
    {
        const auto& param = params.GetAt(index);
        Serialization::FormatContainerItemName(kParamPrefix, static_cast<size_t>(index), name);
        // The metadata record goes first and decides whether the value follows. A value held back
        // leaves isComplete as it was, so it is no failure. The write stands left of && so that it
        // still runs after an earlier one failed.
        if (DataModel::WriteMetaData(stream, name.c_str(), &param.GetInfo(), policy))
            isComplete = stream.WriteDouble(name.c_str(), param.GetValue()) && isComplete;
    }
    return isComplete;
}

bool CInputParamsSerializer::DeSerialize(Serialization::IReadDataStream& stream)
{
    const int count = params.GetCount();
    if (count <= 0)
        return true;
    const bool hasCount = HasCount(stream);
    Core::CCharString name;
    for (int index = 0; index < count; ++index)
    {
        auto& param = params.GetAt(index);
        Serialization::FormatContainerItemName(kParamPrefix, static_cast<size_t>(index), name);
        // A refused value is left as it is, even in a complete stream: the fallback to the default
        // below is not reached.
        if (!DataModel::ReadMetaData(stream, name.c_str(), &param.GetInfo(), policy))
            continue;
        double value = 0.0;
        // With a current value of 0.7 and a default of 0.5, a missing entry gives 0.5 in a
        // complete stream and leaves 0.7 in an incremental one.
        if (stream.ReadDouble(name.c_str(), value))
            param.SetValue(value);
        else if (!stream.IsIncremental())
            param.SetValue(param.GetInfo().GetDefault());
    }
    return hasCount || stream.IsIncremental();
}

bool COutputParamsMetadataSerializer::Serialize(Serialization::IWriteDataStream& stream) const
{
    Core::CCharString name;
    for (int index = 0; index < params.GetCount(); ++index)
    {
        Serialization::FormatContainerItemName(kParamPrefix, static_cast<size_t>(index), name);
        // For the other collections this result decides whether the value is written. No value
        // follows here, so it is dropped.
        static_cast<void>(
            DataModel::WriteMetaData(stream, name.c_str(), &params.GetAt(index).GetInfo(), policy));
    }
    return true;
}

bool COutputParamsMetadataSerializer::DeSerialize(Serialization::IReadDataStream& stream)
{
    Core::CCharString name;
    // No "count" is looked for, as Serialize writes none; the collection's own size sets the names
    // that are tried.
    for (int index = 0; index < params.GetCount(); ++index)
    {
        Serialization::FormatContainerItemName(kParamPrefix, static_cast<size_t>(index), name);
        static_cast<void>(
            DataModel::ReadMetaData(stream, name.c_str(), &params.GetAt(index).GetInfo(), policy));
    }
    return true;
}

bool CInputStringsSerializer::Serialize(Serialization::IWriteDataStream& stream) const
{
    const int count = strings.GetCount();
    if (count <= 0)
        return true;
    bool isComplete = stream.WriteInt32(kCountEntry, count);
    Core::CCharString name;
    for (int index = 0; index < count; ++index)
    {
        const auto& text = strings.GetAt(index);
        Serialization::FormatContainerItemName(kStringPrefix, static_cast<size_t>(index), name);
        if (!DataModel::WriteMetaData(stream, name.c_str(), &text.GetInfo(), policy))
            continue;
        // CreateValue hands over an array that this loop owns; it is freed at the end of each
        // pass, after the write.
        const std::unique_ptr<char[]> copy(text.CreateValue());
        // A null copy is replaced by a literal, so WriteString gets a valid pointer either way.
        isComplete =
            stream.WriteString(name.c_str(), copy != nullptr ? copy.get() : "") && isComplete;
    }
    return isComplete;
}

bool CInputStringsDeSerializer::DeSerialize(Serialization::IReadDataStream& stream)
{
    const int count = strings.GetCount();
    if (count <= 0)
        return true;
    const bool hasCount = HasCount(stream);
    Core::CCharString name;
    for (int index = 0; index < count; ++index)
    {
        auto& text = strings.GetAt(index);
        Serialization::FormatContainerItemName(kStringPrefix, static_cast<size_t>(index), name);
        if (!DataModel::ReadMetaData(stream, name.c_str(), &text.GetInfo(), policy))
            continue;
        char* read = nullptr;
        if (stream.ReadString(name.c_str(), read))
        {
            // ReadString passes ownership of the array through the pointer. It is taken over
            // before SetValue, so it is freed even if that call throws, and it lives only to the
            // end of this block.
            const std::unique_ptr<char[]> owned(read);
            text.SetValue(owned != nullptr ? owned.get() : "");
        }
        else if (!stream.IsIncremental())
        {
            // Reached only when the string could not be read; an incremental stream leaves the
            // current string alone.
            text.SetValue(text.GetInfo().GetDefault());
        }
    }
    return hasCount || stream.IsIncremental();
}

} // namespace Mirren::Audio::Plugin

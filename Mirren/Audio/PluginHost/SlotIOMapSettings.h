// The stored form of a plug-in slot's channel map: the counts, the map entries and the mute
// flag that a slot saves with its plug-in and compares.
#pragma once

#include "Mirren/Serialization/Serialize.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::PluginHost
{

// A count of -1 means the side follows the plug-in (automatic); the map of such a side is
// empty. One thread at a time.
class CSlotIOMapSettings : public virtual Serialization::ISerializable
{
public:
    CSlotIOMapSettings();
    CSlotIOMapSettings(const CSlotIOMapSettings& other);
    CSlotIOMapSettings& operator=(const CSlotIOMapSettings& other);
    ~CSlotIOMapSettings() override;

    [[nodiscard]] int32_t GetInputsCount() const noexcept { return inputsCount; }
    [[nodiscard]] int32_t GetOutputsCount() const noexcept { return outputsCount; }
    // Per plug-in input: the slot input feeding it; per plug-in output: the slot output it
    // feeds; -1 for none.
    [[nodiscard]] const std::vector<int32_t>& GetInputsMap() const noexcept { return inputsMap; }
    [[nodiscard]] const std::vector<int32_t>& GetOutputsMap() const noexcept { return outputsMap; }
    [[nodiscard]] bool IsMuteUnusedChannels() const noexcept { return muteUnusedChannels; }
    // A negative count makes the side automatic and empties its map; map entries beyond the
    // count are dropped and missing ones read -1.
    void SetInputs(int32_t count, std::vector<int32_t> map);
    void SetOutputs(int32_t count, std::vector<int32_t> map);
    void SetMuteUnusedChannels(bool isMuting) noexcept { muteUnusedChannels = isMuting; }
    // Both sides automatic, flag off.
    void Reset() noexcept;

    // "inputsCount", "outputsCount", "inputsMap" (only when inputsCount >= 0: "inCount" and
    // "in0", "in1"...), "outputsMap" (likewise with "out"), "muteUnusedChannels". True when
    // every write succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads that form; a stored count or map length outside 0..kMaxChannels is refused. True
    // when the counts and the due maps were read, or the stream is incremental; the flag does
    // not count (missing, a full stream turns it off).
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    [[nodiscard]] bool operator==(const CSlotIOMapSettings& other) const noexcept;
    [[nodiscard]] bool operator!=(const CSlotIOMapSettings& other) const noexcept
    {
        return !(*this == other);
    }

    // More channels than any host gives a slot.
    static constexpr int32_t kMaxChannels = 1024;

private:
    int32_t inputsCount = -1;
    int32_t outputsCount = -1;
    std::vector<int32_t> inputsMap;
    std::vector<int32_t> outputsMap;
    bool muteUnusedChannels = false;
};

} // namespace Mirren::Audio::PluginHost

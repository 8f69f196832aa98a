// The parameter map of a plug-in's macro controls as a storable property value: each macro
// moves a set of hosted plug-in parameters, each over its own range.
#pragma once

#include "Mirren/DataModel/DynamicPropertyValue.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::PluginHost
{

// Rows, one per macro control, each a list of entries. Edited and stored on one thread.
class CParamsMappingTable : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    // One hosted parameter moved by a macro: the slot's number in the plug-in's slot list, the
    // parameter's index in that slot's plug-in, and the range the macro's 0 to 1 maps onto. A
    // new target names no slot and no parameter (-1).
    struct PluginParamIndex
    {
        int32_t pluginPropIndex = -1;
        int32_t paramIndex = -1;
        double min = 0.0;
        double max = 1.0;

        friend bool operator==(const PluginParamIndex&, const PluginParamIndex&) = default;
    };
    // The targets of one macro control.
    using PluginParamIndexes = std::vector<PluginParamIndex>;

    static constexpr const char* kClassId = "{D0A22DA4-83B1-4dd4-A037-7509D066EE26}";
    // Stored tables beyond these sizes are refused.
    static constexpr int32_t kMaxRows = 1024;
    static constexpr int32_t kMaxEntriesPerRow = 4096;

    CParamsMappingTable() = default;
    CParamsMappingTable(const CParamsMappingTable& other) = default;
    CParamsMappingTable& operator=(const CParamsMappingTable&) = delete;
    ~CParamsMappingTable() override = default;

    [[nodiscard]] int32_t GetRowsCount() const noexcept
    {
        return static_cast<int32_t>(rows.size());
    }
    // New rows are empty; a count outside 0 to kMaxRows is refused (false).
    bool SetRowsCount(int32_t count);
    // 0 for a row out of range.
    [[nodiscard]] int32_t GetEntriesCount(int32_t row) const noexcept;
    // Null for a row or entry out of range.
    [[nodiscard]] const PluginParamIndex* GetEntry(int32_t row, int32_t index) const noexcept;
    // False, changing nothing, for a row out of range, a full row, a negative index or a
    // minimum or maximum that is not finite.
    bool AddEntry(int32_t row, const PluginParamIndex& entry);
    // False for a row or entry out of range.
    bool RemoveEntry(int32_t row, int32_t index);
    // Appends (slotIndex, paramIndex, 0, 1) to row unless a target with both indexes is
    // there. False when nothing was added (also for a row out of range or a full row).
    bool AddTarget(int32_t row, int32_t slotIndex, int32_t paramIndex);
    // Removes every target of row with both indexes; true when one was removed.
    bool RemoveTarget(int32_t row, int32_t slotIndex, int32_t paramIndex);
    // Removes every target of row that belongs to the slot; true when one was removed.
    bool RemoveTargetsOfProperty(int32_t row, int32_t slotIndex);
    // True for a row without target, or out of range.
    [[nodiscard]] bool IsEmpty(int32_t row) const noexcept { return GetEntriesCount(row) == 0; }

    [[nodiscard]] const void* GetInterface(const char* id) const override;
    [[nodiscard]] void* GetInterface(const char* id) override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // "map": "mCount", then "m0", "m1", ... one per row, each with "pCount" and "p0", "p1",
    // ... one per target ("pluginPropIndex", "paramIndex", "min", "max").
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads what Serialize writes; a row stored as one target of its own, or a target with an
    // index of -1 as the row's only one, reads as that target or an empty row. The earlier
    // form ("rowsCount", then "row0", ...: 24 little-endian bytes per target) reads too.
    // False, the table left as it was, for a missing entry in a full stream, a count beyond
    // the limits, or a broken row of the earlier form.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;
    [[nodiscard]] IDynamicPropertyValue* Clone() const override
    {
        return new CParamsMappingTable(*this);
    }
    // The same rows with the same entries in the same order.
    [[nodiscard]] bool IsEqual(const IDynamicPropertyValue& other) const override;

    [[nodiscard]] static bool IsValidEntry(const PluginParamIndex& entry) noexcept;

private:
    [[nodiscard]] bool DeSerializeRowBytes(Serialization::IReadDataStream& stream);

    std::vector<PluginParamIndexes> rows;
};

} // namespace Mirren::Audio::PluginHost

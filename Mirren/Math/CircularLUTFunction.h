// A sampled curve read as a ring: the argument's position is shifted by whole samples and wrapped,
// and only a window of the ring holds valid samples. Stored and re-created by class id.
#pragma once

#include "Mirren/Containers/Count.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/LUTFunction.h"
#include "Mirren/Math/LUTFunctionIds.h"
#include "Mirren/Serialization/DataStream.h"

#include <cmath>
#include <cstdint>

namespace Mirren::Math
{

// Entry names of a stored ring; stored data depends on them.
inline constexpr char kCircularLUTFunctionEntry[] = "function";
inline constexpr char kCircularLUTOffsetEntry[] = "offset";
inline constexpr char kCircularLUTCurrentIndexEntry[] = "currentIndex";
inline constexpr char kCircularLUTCountEntry[] = "count";
inline constexpr char kCircularLUTLimitEntry[] = "limit";

// The table's count samples form a ring of period count - 1 positions (position count - 1
// coincides with position 0). An argument maps to its table position plus offset, wrapped once.
// The valid window runs from currentIndex up to limit (exclusive) around the ring; a position
// outside it answers sample currentIndex. limit = currentIndex makes the whole ring valid.
// Interpolation itself does not wrap from the last sample to the first. Fields read from a stream
// are not trusted: positions and indexes that fall outside the table read its nearer end. One
// writer at a time; evaluation only reads.
template<class Table>
class TCircularLUTFunction : public virtual IFunction, public virtual Containers::ICount
{
public:
    using T = typename Table::ValueType;
    static constexpr const char* kClassId = TCircularLUTFunctionClassId<Table>::kId;

    // The table's own arguments; a ring of count samples, all valid, without offset.
    explicit TCircularLUTFunction(int count = 0, typename Table::SampledFunction function = nullptr,
                                  T min = T(0), T max = T(0))
        : function(count, function, min, max), count(count)
    {
    }
    TCircularLUTFunction(const TCircularLUTFunction&) = default;
    TCircularLUTFunction& operator=(const TCircularLUTFunction&) = default;
    ~TCircularLUTFunction() override = default;

    [[nodiscard]] Table& GetTable() noexcept { return function.GetTable(); }
    [[nodiscard]] const Table& GetTable() const noexcept { return function.GetTable(); }

    [[nodiscard]] double Evaluate(double x) const override
    {
        const Table& table = function.GetTable();
        T argument = ToTableArgument<T>(x);
        if (std::isnan(argument))
            argument = table.GetMin();
        if (argument > table.GetMax())
            argument = table.GetMax();
        else if (table.GetMin() > argument)
            argument = table.GetMin();
        T position = (argument - table.GetMin()) * table.GetScale() + T(offset);
        const T period = T(count - 1);
        if (position >= period)
            position -= period;
        if (limit != currentIndex && IsOutsideWindow(position))
            return static_cast<double>(table.GetSample(currentIndex));
        return static_cast<double>(table.GetValueAtPosition(position));
    }

    [[nodiscard]] IFunction* Clone() const override { return new TCircularLUTFunction(*this); }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

    [[nodiscard]] int GetCount() const override { return count; }
    // Resizes the ring and its table to n samples; a currentIndex beyond the new ring becomes 0.
    // offset and limit stay as they are.
    void SetCount(int n) override
    {
        count = n;
        function.GetTable().SetCount(n);
        if (currentIndex >= count)
            currentIndex = 0;
    }

    [[nodiscard]] int GetOffset() const noexcept { return offset; }
    void SetOffset(int positions) noexcept { offset = positions; }
    [[nodiscard]] int GetCurrentIndex() const noexcept { return currentIndex; }
    void SetCurrentIndex(int index) noexcept { currentIndex = index; }
    [[nodiscard]] int GetLimit() const noexcept { return limit; }
    void SetLimit(int index) noexcept { limit = index; }

    // Attempts the object "function" and the int32 entries "offset", "currentIndex", "count" and
    // "limit"; true only when all five were written.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool isWritten = stream.WriteObject(kCircularLUTFunctionEntry, function);
        isWritten &= stream.WriteInt32(kCircularLUTOffsetEntry, offset);
        isWritten &= stream.WriteInt32(kCircularLUTCurrentIndexEntry, currentIndex);
        isWritten &= stream.WriteInt32(kCircularLUTCountEntry, count);
        isWritten &= stream.WriteInt32(kCircularLUTLimitEntry, limit);
        return isWritten;
    }

    // Attempts all five entries; an entry that cannot be read leaves its field as it was. "count"
    // is taken as stored, without resizing the table. True when all five were read, or when the
    // stream is incremental.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        bool isRead = stream.ReadObject(kCircularLUTFunctionEntry, function);
        isRead &= ReadField(stream, kCircularLUTOffsetEntry, offset);
        isRead &= ReadField(stream, kCircularLUTCurrentIndexEntry, currentIndex);
        isRead &= ReadField(stream, kCircularLUTCountEntry, count);
        isRead &= ReadField(stream, kCircularLUTLimitEntry, limit);
        return isRead || stream.IsIncremental();
    }

private:
    [[nodiscard]] static bool ReadField(Serialization::IReadDataStream& stream, const char* name,
                                        int& field)
    {
        int32_t value = field;
        if (!stream.ReadInt32(name, value))
            return false;
        field = value;
        return true;
    }

    // Both bounds are compared in the table's precision, like the position.
    [[nodiscard]] bool IsOutsideWindow(T position) const noexcept
    {
        const T first = T(currentIndex);
        const T end = T(limit);
        if (currentIndex < limit)
            return position < first || position >= end;
        return position >= end && position < first;
    }

    TLUTFunction<Table> function;
    int offset = 0;
    int currentIndex = 0;
    int count = 0;
    int limit = 0;
};

} // namespace Mirren::Math

// The older ring form of a sampled curve, kept so that curves stored in that form can still be read
// back by class id: the argument itself is shifted by a real offset and wrapped once.
#pragma once

#include "Mirren/Math/Function.h"
#include "Mirren/Math/LUTFunction.h"
#include "Mirren/Math/LUTFunctionIds.h"
#include "Mirren/Serialization/DataStream.h"

namespace Mirren::Math
{

// The entry of the offset; stored data depends on it.
inline constexpr char kDeprecatedCircularLUTOffsetEntry[] = "offsetValue";

// y = the table's value at x + offsetValue, less (max - min) once when that lies strictly above
// max; the table then clamps what remains outside its range. Stored as the object "table" and the
// float "offsetValue". One writer at a time; evaluation only reads.
template<class Table>
class TDeprecatedCircularLUTFunction : public TLUTFunction<Table>
{
public:
    using T = typename Table::ValueType;
    static constexpr const char* kClassId = TDeprecatedCircularLUTFunctionClassId<Table>::kId;

    explicit TDeprecatedCircularLUTFunction(int count = 0,
                                            typename Table::SampledFunction function = nullptr,
                                            T min = T(0), T max = T(0))
        : TLUTFunction<Table>(count, function, min, max)
    {
    }
    TDeprecatedCircularLUTFunction(const TDeprecatedCircularLUTFunction&) = default;
    TDeprecatedCircularLUTFunction& operator=(const TDeprecatedCircularLUTFunction&) = default;
    ~TDeprecatedCircularLUTFunction() override = default;

    [[nodiscard]] T GetOffsetValue() const noexcept { return offsetValue; }
    void SetOffsetValue(T value) noexcept { offsetValue = value; }

    [[nodiscard]] double Evaluate(double x) const override
    {
        const Table& table = this->GetTable();
        T argument = ToTableArgument<T>(x) + offsetValue;
        if (argument > table.GetMax())
            argument -= table.GetMax() - table.GetMin();
        return static_cast<double>(table.GetValue(argument));
    }

    [[nodiscard]] IFunction* Clone() const override
    {
        return new TDeprecatedCircularLUTFunction(*this);
    }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

    // Attempts both entries; true only when both were written.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        bool isWritten = TLUTFunction<Table>::Serialize(stream);
        isWritten &=
            stream.WriteFloat(kDeprecatedCircularLUTOffsetEntry, static_cast<float>(offsetValue));
        return isWritten;
    }

    // Attempts both entries; true only when both were read, whatever the stream. A missing
    // "offsetValue" keeps the offset.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        bool isRead = TLUTFunction<Table>::DeSerialize(stream);
        float value = static_cast<float>(offsetValue);
        const bool hasOffset = stream.ReadFloat(kDeprecatedCircularLUTOffsetEntry, value);
        if (hasOffset)
            offsetValue = static_cast<T>(value);
        return isRead && hasOffset;
    }

private:
    T offsetValue = T(0);
};

} // namespace Mirren::Math

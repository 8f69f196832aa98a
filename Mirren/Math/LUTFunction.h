// A sampled curve: a lookup table made into a curve object that can be cloned, stored and
// re-created by class id. The convolver and the spectrum analyzer publish their responses as such.
#pragma once

#include "Mirren/Core/LookupTable.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/LUTFunctionIds.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/LookupTableSerializer.h"

#include <limits>

namespace Mirren::Math
{

// The entry under which a sampled curve stores its table.
inline constexpr char kLUTFunctionTableEntry[] = "table";

// x in the table's precision: a double beyond the range of T becomes the infinity of its sign,
// which the tables read at their nearer bound, rather than an undefined conversion.
template<class T>
[[nodiscard]] T ToTableArgument(double x) noexcept
{
    constexpr double kLargest = static_cast<double>(std::numeric_limits<T>::max());
    constexpr T kInfinity = std::numeric_limits<T>::infinity();
    if (x > kLargest)
        return kInfinity;
    if (x < -kLargest)
        return -kInfinity;
    return static_cast<T>(x);
}

// y = the table's value at x (computed in the table's precision). Table is one of the lookup
// tables with a class id in LUTFunctionIds.h. A producer fills the table in place through
// GetTable before handing the curve on; after that the curve changes only through DeSerialize,
// and any number of threads may evaluate it at once.
template<class Table>
class TLUTFunction : public virtual IFunction
{
public:
    using T = typename Table::ValueType;
    static constexpr const char* kClassId = TLUTFunctionClassId<Table>::kId;

    // The table's own arguments; the defaults give the empty table on [0, 0] that the object
    // factory creates.
    explicit TLUTFunction(int count = 0, typename Table::SampledFunction function = nullptr,
                          T min = T(0), T max = T(0))
        : table(count, function, min, max)
    {
    }
    TLUTFunction(const TLUTFunction&) = default;
    TLUTFunction& operator=(const TLUTFunction&) = default;
    ~TLUTFunction() override = default;

    [[nodiscard]] Table& GetTable() noexcept { return table; }
    [[nodiscard]] const Table& GetTable() const noexcept { return table; }

    [[nodiscard]] double Evaluate(double x) const override
    {
        return static_cast<double>(table.GetValue(ToTableArgument<T>(x)));
    }

    [[nodiscard]] IFunction* Clone() const override { return new TLUTFunction(*this); }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }

    // The object "table" with the table's four entries.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteObject(kLUTFunctionTableEntry,
                                  Serialization::TLookupTableSerializer<Table>(table));
    }

    // The result of reading the object "table" (see TLookupTableDeSerializer): false for a
    // missing object in a complete stream or a corrupt table.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        Serialization::TLookupTableDeSerializer<Table> reader(table);
        return stream.ReadObject(kLUTFunctionTableEntry, reader);
    }

private:
    Table table;
};

} // namespace Mirren::Math

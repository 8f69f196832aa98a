// How a multiple parameter link merges the values of its sources into one: the largest, the
// smallest, the mean, their negations, and order tests that give 1 or 0.
#pragma once

#include "Mirren/Containers/Iterator.h"
#include "Mirren/Core/ValueInterfaces.h"

namespace Mirren::DataModel::Objects
{

using MergeValues = Containers::IConstIterator<Core::TIConstValue<double>>;

// Walks values from its first entry; the walk is never empty when a link calls it.
using MergeFunction = double (*)(MergeValues& values);

namespace MergeFunctions
{

[[nodiscard]] double Max(MergeValues& values);
[[nodiscard]] double Min(MergeValues& values);
[[nodiscard]] double Mean(MergeValues& values);
[[nodiscard]] double NegatedMax(MergeValues& values);
[[nodiscard]] double NegatedMin(MergeValues& values);
[[nodiscard]] double NegatedMean(MergeValues& values);
// The order tests give 1.0 when every value stands in the relation to the one before it (also
// for a single value), else 0.0; a NaN fails every relation but equality.
[[nodiscard]] double IsIncreasing(MergeValues& values);
[[nodiscard]] double IsNotDecreasing(MergeValues& values);
[[nodiscard]] double IsDecreasing(MergeValues& values);
[[nodiscard]] double IsNotIncreasing(MergeValues& values);
// Two NaNs count as equal.
[[nodiscard]] double AreEqual(MergeValues& values);

} // namespace MergeFunctions

// The merge named by a skin word: "max", "min", "mean", "-max", "-min", "-mean", "<", "<=", ">",
// ">=", "="; a null or unknown word gives Mean. Exact, case-sensitive match.
[[nodiscard]] MergeFunction GetMergeFunction(const char* word);

} // namespace Mirren::DataModel::Objects

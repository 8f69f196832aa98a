// The merges of the multiple parameter link and the skin words that name them.
#include "Mirren/DataModel/MergeFunctions.h"

#include <cmath>
#include <cstring>

namespace Mirren::DataModel::Objects
{

namespace
{

// The order tests answer in doubles because every merge shares the MergeFunction signature.
constexpr double kTrue = 1.0;
constexpr double kFalse = 0.0;

using Relation = bool (*)(double before, double after);

// The walk starts at the first entry, whoever used the iterator before.
template<typename Step>
void ForEachValue(MergeValues& values, Step step)
{
    for (values.First(); !values.IsDone(); values.Next())
        step(values.GetCurrent()->GetValue());
}

// Stops at the first pair that fails.
[[nodiscard]] double HoldsForEveryPair(MergeValues& values, Relation relation)
{
    // An empty walk has no pair that could fail, so it holds.
    values.First();
    if (values.IsDone())
        return kTrue;
    // With a single value the loop below does not run, and the result is 1.0.
    double before = values.GetCurrent()->GetValue();
    for (values.Next(); !values.IsDone(); values.Next())
    {
        const double after = values.GetCurrent()->GetValue();
        if (!relation(before, after))
            return kFalse;
        // Comparing neighbours is enough, since each relation used here carries over from pair to
        // pair. For "<", the values 1, 3, 2 pass at 1, 3 and fail at 3, 2.
        before = after;
    }
    return kTrue;
}

struct SMergeWord
{
    const char* word;
    MergeFunction function;
};

// A word can be added as a new row anywhere: the words are distinct and matched whole, so the
// order of rows has no effect.
constexpr SMergeWord kMergeWords[] = {
    {"max", &MergeFunctions::Max},         {"min", &MergeFunctions::Min},
    {"mean", &MergeFunctions::Mean},       {"-max", &MergeFunctions::NegatedMax},
    {"-min", &MergeFunctions::NegatedMin}, {"-mean", &MergeFunctions::NegatedMean},
    {"<", &MergeFunctions::IsIncreasing},  {"<=", &MergeFunctions::IsNotDecreasing},
    {">", &MergeFunctions::IsDecreasing},  {">=", &MergeFunctions::IsNotIncreasing},
    {"=", &MergeFunctions::AreEqual},
};

} // namespace

namespace MergeFunctions
{

double Max(MergeValues& values)
{
    // The first value is taken whatever it is. Comparing against the initial 0.0 instead would
    // give 0 for -3 and -1, where the result is -1.
    bool isFirst = true;
    double result = 0.0;
    ForEachValue(values,
                 [&](double value)
                 {
                     if (isFirst || value > result)
                         result = value;
                     isFirst = false;
                 });
    // Still 0.0 when there was nothing to walk.
    return result;
}

double Min(MergeValues& values)
{
    // As in Max, the first value replaces the initial 0.0, which would otherwise win over 4 and 7.
    bool isFirst = true;
    double result = 0.0;
    ForEachValue(values,
                 [&](double value)
                 {
                     if (isFirst || value < result)
                         result = value;
                     isFirst = false;
                 });
    return result;
}

double Mean(MergeValues& values)
{
    double sum = 0.0;
    int count = 0;
    ForEachValue(values,
                 [&](double value)
                 {
                     sum += value;
                     ++count;
                 });
    // The test avoids dividing by zero on an empty walk. The sum is a double, so the division
    // keeps fractions: 1 and 2 give 1.5.
    return count == 0 ? 0.0 : sum / count;
}

// The sign is changed after merging: 2 and 5 give -5, not -2, which is the largest of the negated
// values.
double NegatedMax(MergeValues& values)
{
    return -Max(values);
}

// Likewise, 2 and 5 give -2.
double NegatedMin(MergeValues& values)
{
    return -Min(values);
}

double NegatedMean(MergeValues& values)
{
    return -Mean(values);
}

// Strict, so 2, 2 gives 0.0, while IsNotDecreasing gives 1.0. The lambdas in these tests must
// capture nothing, or they would not convert to the plain function pointer Relation.
double IsIncreasing(MergeValues& values)
{
    return HoldsForEveryPair(values, [](double before, double after) { return after > before; });
}

double IsNotDecreasing(MergeValues& values)
{
    return HoldsForEveryPair(values, [](double before, double after) { return after >= before; });
}

double IsDecreasing(MergeValues& values)
{
    return HoldsForEveryPair(values, [](double before, double after) { return after < before; });
}

double IsNotIncreasing(MergeValues& values)
{
    return HoldsForEveryPair(values, [](double before, double after) { return after <= before; });
}

// A NaN never compares equal to itself with ==, hence the separate test for a pair of NaNs.
double AreEqual(MergeValues& values)
{
    return HoldsForEveryPair(
        values, [](double before, double after)
        { return before == after || (std::isnan(before) && std::isnan(after)); });
}

} // namespace MergeFunctions

MergeFunction GetMergeFunction(const char* word)
{
    // Must come before the loop, since strcmp needs a valid string.
    if (word == nullptr)
        return &MergeFunctions::Mean;
    for (const auto& entry : kMergeWords)
    {
        // The whole word has to match, so "<" does not select "<=" and "-max" does not select
        // "max".
        if (std::strcmp(entry.word, word) == 0)
            return entry.function;
    }
    return &MergeFunctions::Mean;
}

} // namespace Mirren::DataModel::Objects

// The aggregates: the chain and the four folds of a list of curves, null entries among them; the
// list's ownership when it is resized, filled, copied and read; and the stored form through
// binary images and XML documents.
#include "Mirren/Math/FunctionsComposition.h"
#include "Mirren/Math/FunctionsOperation.h"

#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include "FunctionRecords.h"
#include "MemberRecords.h"
#include "ProbeFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>

namespace
{

using Mirren::Math::CConstantFunction;
using Mirren::Math::CFunctionsComposition;
using Mirren::Math::IFunction;
using Mirren::Math::TFunction;
using Mirren::Math::TFunctionsOperation;
using Mirren::Math::TNFunctionsAggregate;
using Mirren::Math::Testing::BinaryRoundTrip;
using Mirren::Math::Testing::CProbeCurve;
using Mirren::Math::Testing::CreateById;
using Mirren::Math::Testing::SProbeCounters;
using Mirren::Math::Testing::WriteHandRecord;
using Mirren::Math::Testing::WriteNullRecord;
using Mirren::Math::Testing::XmlRoundTrip;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::Testing::CIncrementalView;
using Mirren::Serialization::Testing::CWriteFunction;
using Mirren::Serialization::Testing::DescribeRecord;

namespace FunctionsAggregateLibrary = Mirren::Math::FunctionsLibrary;

using FunctionsAggregateIdentity = TFunction<&FunctionsAggregateLibrary::Identity>;
using FunctionsAggregateSquare = TFunction<&FunctionsAggregateLibrary::Square>;
using FunctionsAggregateNegate = TFunction<&FunctionsAggregateLibrary::Negate>;
using Sum = TFunctionsOperation<&FunctionsAggregateLibrary::Sum>;
using Product = TFunctionsOperation<&FunctionsAggregateLibrary::Product>;
using Difference = TFunctionsOperation<&FunctionsAggregateLibrary::Difference>;
using Division = TFunctionsOperation<&FunctionsAggregateLibrary::Division>;
using Aggregate = TNFunctionsAggregate<IFunction>;

// A class id that no factory is registered for.
constexpr char kUnregisteredClassId[] = "{5D1E0C7A-0000-4000-8000-000000000001}";
// Expected from a nonzero positive number divided by zero, as IEEE arithmetic defines it.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// An aggregate of class A owning the given entries (null ones stay null).
template<class A>
[[nodiscard]] std::unique_ptr<Aggregate> Make(std::initializer_list<const IFunction*> entries)
{
    // The count is fixed before the entries are stored, because storing does not enlarge the list.
    // The flag makes the aggregate the owner of the entries passed in.
    auto aggregate = std::make_unique<A>(static_cast<int>(entries.size()), true);
    int index = 0;
    for (const IFunction* entry : entries)
        aggregate->SetFunctionAt(index++, entry);
    return aggregate;
}

// The result is a raw pointer that the caller must hand to an owning aggregate, otherwise nothing
// deletes it.
[[nodiscard]] IFunction* Flat(double value)
{
    return new CConstantFunction(value);
}

TEST(FunctionsAggregateTest, EvaluatesTheChainAndTheFoldsWithNullEntries)
{
    // Each case carries a function that builds its aggregate, not the aggregate itself, so the
    // object is built under the trace of its own case and deleted before the next one.
    struct SCase
    {
        const char* name;
        std::function<std::unique_ptr<Aggregate>()> make;
        double x;
        double expected;
    } const cases[] = {
        {"empty chain gives x", [] { return Make<CFunctionsComposition>({}); }, 3.5, 3.5},
        {"empty sum gives 0", [] { return Make<Sum>({}); }, 3.5, 0.0},
        {"empty product gives 0", [] { return Make<Product>({}); }, 3.5, 0.0},
        {"first entry is innermost",
         []
         {
             // The list is applied from front to back: 3 is negated to -3 and then squared to 9.
             // The opposite order would give -9.
             return Make<CFunctionsComposition>(
                 {new FunctionsAggregateNegate, new FunctionsAggregateSquare});
         },
         3.0, 9.0},
        {"null entries of a chain are skipped",
         []
         {
             // With the null entries passed over, 3 is squared to 9 and then negated to -9.
             return Make<CFunctionsComposition>(
                 {nullptr, new FunctionsAggregateSquare, nullptr, new FunctionsAggregateNegate});
         },
         3.0, -9.0},
        {"sum",
         [] {
             // 3 + 9 + 1 = 13.
             return Make<Sum>(
                 {new FunctionsAggregateIdentity, new FunctionsAggregateSquare, Flat(1.0)});
         },
         3.0, 13.0},
        {"difference folds left",
         []
         {
             // (9 - 3) - 1 = 5, whereas folding from the right would give 9 - (3 - 1) = 7.
             return Make<Difference>(
                 {new FunctionsAggregateSquare, new FunctionsAggregateIdentity, Flat(1.0)});
         },
         3.0, 5.0},
        {"division folds left",
         [] {
             // (36 / 2) / 3 = 6, whereas folding from the right would give 36 / (2 / 3) = 54.
             return Make<Division>({new FunctionsAggregateSquare, Flat(2.0), Flat(3.0)});
         },
         6.0, 6.0},
        {"null later entry is skipped",
         [] {
             // 4 * 5 = 20. A later null is left out of the fold. Counting it as zero would turn
             // the product into 0.
             return Make<Product>({Flat(4.0), nullptr, Flat(5.0)});
         },
         0.0, 20.0},
        {"null first entry: sum",
         [] {
             // A null in first place behaves differently from a later one: it starts the fold at
             // zero. Here that is 0 + 9 = 9, which skipping it would give as well, so the next two
             // cases tell the rules apart.
             return Make<Sum>({nullptr, new FunctionsAggregateSquare});
         },
         3.0, 9.0},
        {"null first entry: difference",
         [] {
             // 0 - 9 = -9. Skipping the null entry would start from the square and give 9.
             return Make<Difference>({nullptr, new FunctionsAggregateSquare});
         },
         3.0, -9.0},
        {"null first entry: product",
         [] {
             // 0 * 9 = 0. The null entry does not count as the neutral 1.
             return Make<Product>({nullptr, new FunctionsAggregateSquare});
         },
         3.0, 0.0},
        {"null first entry: division",
         [] {
             // 0 / -4 is negative zero, so this case relies on the comparison of signs below.
             return Make<Division>({nullptr, Flat(-4.0)});
         },
         3.0, -0.0},
        {"zero divisor",
         [] {
             // There is no guard against a zero divisor: 2 / 0 gives positive infinity.
             return Make<Division>({new FunctionsAggregateIdentity, Flat(0.0)});
         },
         2.0, kInfinity},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Aggregate> aggregate = c.make();
        EXPECT_EQ(aggregate->Evaluate(c.x), c.expected);
        // Zero and negative zero compare equal, so EXPECT_EQ alone would not notice a lost sign.
        EXPECT_EQ(std::signbit(aggregate->Evaluate(c.x)), std::signbit(c.expected));
    }
    // Zero divided by zero gives NaN, which is unequal even to itself, so this case cannot stand
    // in the table.
    EXPECT_TRUE(std::isnan(Make<Division>({Flat(0.0), Flat(0.0)})->Evaluate(1.0)));
}

TEST(FunctionsAggregateTest, OwningAggregateDeletesWhatItRemovesReplacesAndHolds)
{
    SProbeCounters counters;
    auto aggregate = std::make_unique<Sum>(2, true);
    auto* const first = new CProbeCurve(1.0, counters);
    aggregate->SetFunctionAt(0, first);
    // Here the old and new entry are one object. Deleting the old one without comparing would
    // leave the list with a pointer to freed memory.
    aggregate->SetFunctionAt(0, first);
    EXPECT_EQ(counters.deletions, 0) << "storing the entry again keeps it";
    aggregate->SetFunctionAt(0, new CProbeCurve(2.0, counters));
    EXPECT_EQ(counters.deletions, 1);

    CProbeCurve outside(5.0, counters);
    // With two entries the valid indexes are 0 and 1. An index outside them is ignored: the list
    // does not grow, and the aggregate does not take the object over, which matters here because
    // it lives on the stack and must not be deleted.
    aggregate->SetFunctionAt(2, &outside);
    aggregate->SetFunctionAt(-1, &outside);
    EXPECT_EQ(aggregate->GetCount(), 2);
    EXPECT_EQ(aggregate->GetFunctionAt(1), nullptr);

    aggregate->SetFunctionAt(1, new CProbeCurve(3.0, counters));
    // Resized the way generic code sees a sequence: through its count interface.
    Mirren::Containers::ICount& resizable = *aggregate;
    resizable.SetCount(4);
    EXPECT_EQ(aggregate->GetCount(), 4);
    EXPECT_EQ(aggregate->GetFunctionAt(3), nullptr);
    // The figures show that a probe adds its number to x: (10 + 2) + (10 + 3) = 25, and the two
    // new null entries are skipped.
    EXPECT_EQ(aggregate->Evaluate(10.0), 25.0) << "null entries added by growing count for nothing";
    resizable.SetCount(1);
    // Shrinking to one entry deletes the probe of number 3.0, the second deletion after the
    // replaced first probe. The null entries cut off with it count for nothing.
    EXPECT_EQ(counters.deletions, 2);
    EXPECT_EQ(aggregate->Evaluate(10.0), 12.0);
    aggregate.reset();
    // The last remaining probe goes with the aggregate. The probe on the stack is still alive at
    // this check, so it is not in the count.
    EXPECT_EQ(counters.deletions, 3);
}

TEST(FunctionsAggregateTest, ReferringAggregateDeletesNothing)
{
    SProbeCounters counters;
    CProbeCurve first(1.0, counters);
    CProbeCurve second(2.0, counters);
    {
        CFunctionsComposition chain(2, false);
        chain.SetFunctionAt(0, &first);
        chain.SetFunctionAt(1, &second);
        // The probes are chained: 0 + 1 = 1, then 1 + 2 = 3.
        EXPECT_EQ(chain.Evaluate(0.0), 3.0);
        // The same curve now stands in both places. That is allowed because this aggregate does
        // not own its entries; an owning one would delete the curve twice.
        chain.SetFunctionAt(1, &first);
        // The list is emptied, grown again and destroyed with an entry in it, so removal,
        // replacement and destruction are each tried on borrowed curves.
        chain.SetCount(0);
        EXPECT_EQ(chain.GetCount(), 0);
        chain.SetCount(1);
        chain.SetFunctionAt(0, &second);
    }
    // Checked while both probes are still in scope, so their own destruction does not disturb the
    // count.
    EXPECT_EQ(counters.deletions, 0);
}

TEST(FunctionsAggregateTest, CloneOwnsClonesAndKeepsNullEntries)
{
    SProbeCounters counters;
    CProbeCurve shared(1.0, counters);
    // Index 1 is left unset below, so it keeps the null that a new list starts with.
    CFunctionsComposition chain(3, false);
    chain.SetFunctionAt(0, &shared);
    chain.SetFunctionAt(2, FunctionsAggregateIdentity::GetInstance());
    const std::unique_ptr<IFunction> cloned(chain.Clone());
    const auto* const copy = dynamic_cast<const CFunctionsComposition*>(cloned.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsOwned());
    EXPECT_EQ(copy->GetCount(), 3);
    EXPECT_NE(copy->GetFunctionAt(0), &shared);
    EXPECT_EQ(copy->GetFunctionAt(1), nullptr);
    // Even the shared library instance is cloned. Ownership applies to the list as a whole, so the
    // copy will delete each of its entries and must not hold an object that others use.
    EXPECT_NE(copy->GetFunctionAt(2), FunctionsAggregateIdentity::GetInstance());
    // 2 + 1 = 3 from the probe, the null entry is skipped, and the identity passes 3 on.
    EXPECT_EQ(copy->Evaluate(2.0), 3.0);
}

TEST(FunctionsAggregateTest, RoundTripThroughBinaryImagesAndXmlDocuments)
{
    // The originals cover a null entry in the middle, a null entry in front, an aggregate nested
    // in another and an empty list. The inner product is released from its unique_ptr because the
    // division that receives it becomes its owner.
    const std::unique_ptr<Aggregate> originals[] = {
        Make<Sum>({new FunctionsAggregateSquare, nullptr, new FunctionsAggregateNegate}),
        Make<CFunctionsComposition>({nullptr, Flat(2.0), new FunctionsAggregateSquare}),
        Make<Division>({new FunctionsAggregateIdentity,
                        Make<Product>({new FunctionsAggregateIdentity, Flat(2.0)}).release()}),
        Make<Difference>({}),
    };
    for (const auto& original : originals)
    {
        SCOPED_TRACE(original->GetTypeId());
        const std::unique_ptr<IFunction> reads[] = {BinaryRoundTrip<IFunction>(*original),
                                                    XmlRoundTrip<IFunction>(*original)};
        for (const auto& read : reads)
        {
            const auto* const aggregate = dynamic_cast<const Aggregate*>(read.get());
            ASSERT_NE(aggregate, nullptr);
            EXPECT_STREQ(aggregate->GetTypeId(), original->GetTypeId());
            EXPECT_TRUE(aggregate->IsOwned());
            // Fatal on purpose, because the loop below uses the original's count to index the
            // aggregate that was read.
            ASSERT_EQ(aggregate->GetCount(), original->GetCount());
            for (int index = 0; index < original->GetCount(); ++index)
            {
                const IFunction* const entry = original->GetFunctionAt(index);
                if (entry == nullptr)
                    EXPECT_EQ(aggregate->GetFunctionAt(index), nullptr) << index;
                else
                    EXPECT_STREQ(aggregate->GetFunctionAt(index)->GetTypeId(), entry->GetTypeId());
            }
            // Zero is left out because the division computes x / (x * 2), which would be NaN there
            // and fail an equality check even for a perfect copy.
            for (const double x : {-2.0, 0.5, 3.0})
                EXPECT_EQ(read->Evaluate(x), original->Evaluate(x)) << x;
        }
    }
}

TEST(FunctionsAggregateTest, StoredFormNamesTheCountAndNumberedRecords)
{
    const std::unique_ptr<Aggregate> sum = Make<Sum>({new FunctionsAggregateSquare, nullptr});
    CMemDataObject written;
    ASSERT_TRUE(sum->Serialize(written));

    // The expected record is built by hand with literal names. A round trip alone would still pass
    // if writing and reading changed their names together, while records stored earlier could no
    // longer be read.
    CMemDataObject expected;
    const CWriteFunction functions(
        [](IWriteDataStream& stream)
        {
            const FunctionsAggregateSquare square;
            // The results are kept in separate variables so that a failed write does not keep the
            // later ones from running, as a chain of && would.
            const bool wroteCount = stream.WriteInt32("itemCount", 2);
            const bool wroteFirst =
                stream.WriteObject("item0", Mirren::Serialization::CTypeSerializer(&square));
            const bool wroteSecond = WriteNullRecord(stream, "item1");
            return wroteCount && wroteFirst && wroteSecond;
        });
    ASSERT_TRUE(expected.WriteObject("functions", functions));

    // Starts empty and not owning, so what it holds afterwards comes from the record.
    Sum read(0, false);
    ASSERT_TRUE(read.DeSerialize(expected));
    EXPECT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetFunctionAt(1), nullptr);
    // The square gives 9, and the null in second place is skipped.
    EXPECT_EQ(read.Evaluate(3.0), 9.0);
    // The other direction: what the aggregate wrote matches the handmade record, both compared as
    // descriptions.
    EXPECT_EQ(DescribeRecord(written), DescribeRecord(expected));
}

// Writes "functions" holding itemCount count and, for each given entry, a record (null: a null
// record) under item0, item1, ...
[[nodiscard]] bool WriteEntries(IWriteDataStream& stream, int count,
                                std::initializer_list<const IFunction*> entries)
{
    // Copying an initializer_list does not copy its elements. That is enough here, because the
    // writer runs before this function returns, while the caller's list still exists.
    const CWriteFunction functions(
        [count, entries](IWriteDataStream& nested)
        {
            // The count is written as given and need not match the number of entries. The tests
            // use this for a negative count and for a count without any records.
            bool isComplete = nested.WriteInt32("itemCount", count);
            int index = 0;
            for (const IFunction* entry : entries)
            {
                const std::string name = "item" + std::to_string(index++);
                // The write stands to the left of && so that it runs even after an earlier entry
                // has failed. With the operands swapped, the first failure would skip the
                // remaining entries.
                isComplete = (entry == nullptr ? WriteNullRecord(nested, name.c_str())
                                               : nested.WriteObject(name.c_str(),
                                                                    Mirren::Serialization::
                                                                        CTypeSerializer(entry))) &&
                             isComplete;
            }
            return isComplete;
        });
    return stream.WriteObject("functions", functions);
}

TEST(FunctionsAggregateTest, ReadingFewerEntriesDeletesTheSurplusAndNullRecordsKeepEntries)
{
    SProbeCounters counters;
    CMemDataObject record;
    ASSERT_TRUE(WriteEntries(record, 1, {nullptr}));
    Sum sum(3, true);
    auto* const kept = new CProbeCurve(1.0, counters);
    sum.SetFunctionAt(0, kept);
    sum.SetFunctionAt(1, new CProbeCurve(2.0, counters));
    sum.SetFunctionAt(2, new CProbeCurve(3.0, counters));
    EXPECT_TRUE(sum.DeSerialize(record));
    // The list shrinks from three entries to the stored count of one, which deletes the probes of
    // numbers 2.0 and 3.0.
    EXPECT_EQ(sum.GetCount(), 1);
    // A null record does not clear the entry. The same object stays in its place, even though the
    // stream is a complete one.
    EXPECT_EQ(sum.GetFunctionAt(0), kept);
    EXPECT_EQ(counters.deletions, 2);
}

TEST(FunctionsAggregateTest, EntryOfAnotherClassIsReplacedAndOneOfItsClassReadInPlace)
{
    SProbeCounters counters;
    CMemDataObject record;
    const CConstantFunction four(4.0);
    const FunctionsAggregateSquare square;
    // Against the list below, the first record matches the class of the entry in place, the second
    // does not, and the third has no entry yet.
    ASSERT_TRUE(WriteEntries(record, 3, {&four, &square, &square}));
    Sum sum(2, true);
    auto* const flat = new CConstantFunction(1.0);
    sum.SetFunctionAt(0, flat);
    sum.SetFunctionAt(1, new CProbeCurve(0.0, counters));
    EXPECT_TRUE(sum.DeSerialize(record));
    // The address is unchanged, so the stored 4.0 was read into the existing constant. The probe
    // was deleted to make room for a square.
    EXPECT_EQ(sum.GetFunctionAt(0), flat);
    EXPECT_EQ(counters.deletions, 1);
    EXPECT_EQ(sum.GetCount(), 3);
    // 4 + 9 + 9 = 22. Had the constant kept its old value, the sum would be 19.
    EXPECT_EQ(sum.Evaluate(3.0), 22.0);
}

TEST(FunctionsAggregateTest, CompleteStreamWithoutReadableEntriesEmptiesTheAggregate)
{
    SProbeCounters counters;
    CMemDataObject unknownClass;
    ASSERT_TRUE(unknownClass.WriteObject(
        "functions", CWriteFunction(
                         [](IWriteDataStream& stream)
                         {
                             const bool wroteCount = stream.WriteInt32("itemCount", 1);
                             const bool wroteItem =
                                 WriteHandRecord(stream, "item0", kUnregisteredClassId,
                                                 [](IWriteDataStream&) { return true; });
                             return wroteCount && wroteItem;
                         })));
    CMemDataObject negativeCount;
    // The count is refused by itself, since there are no entries here that could fail.
    ASSERT_TRUE(WriteEntries(negativeCount, -1, {}));
    CMemDataObject noCount;
    // An entry is present but no count. On a complete stream that is an error, while an
    // incremental one takes it to mean that the count has not changed.
    ASSERT_TRUE(noCount.WriteObject("functions", CWriteFunction([](IWriteDataStream& stream) {
                                        return WriteNullRecord(stream, "item0");
                                    })));
    CMemDataObject empty;
    // The cases refer to the records above and do not copy them, so those must stay in scope for
    // the whole loop.
    const struct
    {
        const char* name;
        CMemDataObject& record;
    } cases[] = {
        {"class registered nowhere", unknownClass},
        {"negative count", negativeCount},
        {"no count", noCount},
        {"no functions", empty},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counters run on from case to case, so each case is measured against its own starting
        // point.
        const int deletionsBefore = counters.deletions;
        Product product(2, true);
        product.SetFunctionAt(0, new CProbeCurve(1.0, counters));
        product.SetFunctionAt(1, new CProbeCurve(2.0, counters));
        EXPECT_FALSE(product.DeSerialize(c.record));
        // The list is emptied as a whole: neither the old entries nor a partly read list remains
        // after a failed read. Both probes are already deleted here, before the aggregate goes out
        // of scope.
        EXPECT_EQ(product.GetCount(), 0);
        EXPECT_EQ(counters.deletions, deletionsBefore + 2);
    }
}

TEST(FunctionsAggregateTest, IncrementalStreamWithoutEntriesKeepsTheAggregate)
{
    CMemDataObject empty;
    CIncrementalView view(empty);
    const std::unique_ptr<Aggregate> sum = Make<Sum>({new FunctionsAggregateSquare, Flat(1.0)});
    // The same empty record makes a complete stream fail and empties the list. On an incremental
    // stream it means that nothing has changed.
    EXPECT_TRUE(sum->DeSerialize(view));
    EXPECT_EQ(sum->GetCount(), 2);
    // 4 + 1 = 5, so both entries are still at work.
    EXPECT_EQ(sum->Evaluate(2.0), 5.0);
}

// An incremental record whose count is unchanged carries no count: its entries still apply.
TEST(FunctionsAggregateTest, IncrementalEntriesWithoutCountApplyToTheCurrentList)
{
    CMemDataObject record;
    const CWriteFunction onlySecond(
        [](IWriteDataStream& stream)
        {
            const FunctionsAggregateSquare square;
            return stream.WriteObject("item1", Mirren::Serialization::CTypeSerializer(&square));
        });
    ASSERT_TRUE(record.WriteObject("functions", onlySecond));
    CIncrementalView view(record);
    const std::unique_ptr<Aggregate> sum = Make<Sum>({Flat(1.0), new FunctionsAggregateNegate});
    EXPECT_TRUE(sum->DeSerialize(view));
    EXPECT_EQ(sum->GetCount(), 2);
    // The constant stays and the square replaces the negation: 1 + 9 = 10. If the record had been
    // passed over, the result would be 1 - 3 = -2.
    EXPECT_EQ(sum->Evaluate(3.0), 10.0);
}

TEST(FunctionsAggregateTest, ReadingNeverChangesOrDeletesBorrowedEntries)
{
    SProbeCounters counters;
    CProbeCurve borrowed(1.0, counters);

    // An incremental record reads into clones; null records on a complete stream keep the
    // borrowed entries, as clones of the aggregate's own.
    CMemDataObject incremental;
    // This record holds the count and no entries, so any cloning comes from the read itself and
    // not from a stored entry.
    ASSERT_TRUE(WriteEntries(incremental, 2, {}));
    CMemDataObject nullRecords;
    ASSERT_TRUE(WriteEntries(nullRecords, 2, {nullptr, nullptr}));

    for (const bool isIncremental : {true, false})
    {
        SCOPED_TRACE(isIncremental ? "incremental" : "complete");
        {
            // An aggregate made through its class id starts empty and does not own its entries,
            // which is the state in which the test can lend it curves.
            std::unique_ptr<IFunction> created = CreateById<IFunction>(Sum::kClassId);
            auto* const sum = dynamic_cast<Sum*>(created.get());
            ASSERT_NE(sum, nullptr);
            EXPECT_EQ(sum->GetCount(), 0);
            EXPECT_FALSE(sum->IsOwned());
            sum->SetCount(2);
            sum->SetFunctionAt(0, FunctionsAggregateIdentity::GetInstance());
            sum->SetFunctionAt(1, &borrowed);
            CIncrementalView view(incremental);
            EXPECT_TRUE(isIncremental ? sum->DeSerialize(view) : sum->DeSerialize(nullRecords));
            // Reading turns the aggregate into an owner. Since that applies to the whole list,
            // both borrowed entries must be exchanged for clones, or its destructor would delete
            // the shared identity and the probe on the stack.
            EXPECT_TRUE(sum->IsOwned());
            EXPECT_NE(sum->GetFunctionAt(0), FunctionsAggregateIdentity::GetInstance());
            EXPECT_NE(sum->GetFunctionAt(1), &borrowed);
            // The clones compute what the borrowed curves did: 2 + (2 + 1) = 5.
            EXPECT_EQ(sum->Evaluate(2.0), 5.0);
        }
        // Evaluated after the aggregate is gone, to show that the shared instance has survived it.
        EXPECT_EQ(FunctionsAggregateIdentity::GetInstance()->Evaluate(2.0), 2.0);
    }
    // Only the clones were deleted.
    EXPECT_EQ(counters.deletions, 2);
}

} // namespace

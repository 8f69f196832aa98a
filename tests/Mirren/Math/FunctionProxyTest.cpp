// The stand-in curves and surfaces of formulas: their default targets, who deletes a replaced
// target and who never does, clones, round trips, and what a read does when the record is
// missing, unreadable or says null.
#include "Mirren/Math/BinaryFunctionProxy.h"
#include "Mirren/Math/FunctionProxy.h"

#include "Mirren/Math/BinaryFunctionsCombination.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/FunctionsCombination.h"
#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"

#include "CountedFunctions.h"
#include "FunctionRecords.h"
#include "MemberRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

using Mirren::Math::CBinaryFunctionProxy;
using Mirren::Math::CBinaryFunctionsCombination;
using Mirren::Math::CConstantFunction;
using Mirren::Math::CFunctionProxy;
using Mirren::Math::CFunctionsCombination;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IFunction;
using Mirren::Math::TBinaryFunction;
using Mirren::Math::TFunction;
using Mirren::Math::Testing::BinaryRoundTrip;
using Mirren::Math::Testing::CCountedBinaryFunction;
using Mirren::Math::Testing::CCountedFunction;
using Mirren::Math::Testing::CreateById;
using Mirren::Math::Testing::SObjectCounts;
using Mirren::Math::Testing::WriteHandRecord;
using Mirren::Math::Testing::WriteNullRecord;
using Mirren::Math::Testing::XmlRoundTrip;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::Testing::CIncrementalView;

namespace FunctionProxyLibrary = Mirren::Math::FunctionsLibrary;

using FunctionProxyIdentity = TFunction<&FunctionProxyLibrary::Identity>;
using FunctionProxySquare = TFunction<&FunctionProxyLibrary::Square>;
using FunctionProxyNegate = TFunction<&FunctionProxyLibrary::Negate>;
using FunctionProxyAverage = TBinaryFunction<&FunctionProxyLibrary::Average>;

// The two names are spelled alike but belong to different levels: the proxy keeps the record of
// its target under the first, and the constant curve keeps its number under the second, inside
// that record.
constexpr char kFunctionProxyValue[] = "value";
constexpr char kConstantValueEntry[] = "value";

// The results computed from these arguments are exact in double, which is why the tests compare
// with EXPECT_EQ and no tolerance. For instance, -3.5 averaged with 3.0 gives -0.25, and 1e6
// squared minus 1e6 gives 999999000000.
const double kFunctionProxyArguments[] = {-3.5, 0.0, 2.0, 1e6};

// Holds an object made through its class id together with a view of it as the concrete proxy. The
// initializer of proxy reads object, so object must be declared first. The cast gives null when
// the created object is of another class, and the tests assert on that before they use the view.
template<class Proxy, class Interface>
struct TFunctionProxyCreated
{
    std::unique_ptr<Interface> object = CreateById<Interface>(Proxy::kClassId);
    Proxy* proxy = dynamic_cast<Proxy*>(object.get());
};

TEST(FunctionProxyTest, CreatedByClassIdOrWithoutTargetForwardToTheSharedDefault)
{
    TFunctionProxyCreated<CFunctionProxy, IFunction> createdCurve;
    ASSERT_NE(createdCurve.proxy, nullptr);
    // The ownership flag is passed as true on purpose: with a null target the proxy falls back to
    // the shared default and must drop the flag, or its destructor would delete an instance that
    // others use.
    const CFunctionProxy nullCurve(nullptr, true);
    const CFunctionProxy* const curves[] = {createdCurve.proxy, &nullCurve};
    for (const CFunctionProxy* curve : curves)
    {
        EXPECT_EQ(curve->GetTarget(), FunctionProxyIdentity::GetInstance());
        EXPECT_FALSE(curve->IsTargetOwned());
        for (const double x : kFunctionProxyArguments)
            EXPECT_EQ(curve->Evaluate(x), x);
    }

    TFunctionProxyCreated<CBinaryFunctionProxy, IBinaryFunction> createdSurface;
    ASSERT_NE(createdSurface.proxy, nullptr);
    const CBinaryFunctionProxy nullSurface(nullptr, true);
    const CBinaryFunctionProxy* const surfaces[] = {createdSurface.proxy, &nullSurface};
    for (const CBinaryFunctionProxy* surface : surfaces)
    {
        EXPECT_EQ(surface->GetTarget(), FunctionProxyAverage::GetInstance());
        EXPECT_FALSE(surface->IsTargetOwned());
        // With x = 2.0 the default surface gives (2.0 + 3.0) * 0.5 = 2.5.
        for (const double x : kFunctionProxyArguments)
            EXPECT_EQ(surface->Evaluate(x, 3.0), (x + 3.0) * 0.5);
    }
}

TEST(FunctionProxyTest, ReplacingTheTargetDeletesOnlyAnOwnedPreviousTarget)
{
    SObjectCounts counts;
    // Counted like the heap targets, but it lives on the stack outside the inner block, so it
    // outlasts the proxy, and a mistaken delete of it would show in the count.
    const CCountedFunction borrowed(counts, 2.0);
    {
        CFunctionProxy proxy(new CCountedFunction(counts, 1.0), true);
        EXPECT_EQ(proxy.Evaluate(0.0), 1.0);

        proxy.SetTarget(&borrowed, false);
        EXPECT_EQ(counts.destroyed, 1) << "the owned first target is deleted";
        EXPECT_EQ(proxy.Evaluate(0.0), 2.0);

        // The raw pointer is kept so that the same object can be handed over twice. It stays valid
        // only while the proxy holds it.
        auto* const owned = new CCountedFunction(counts, 3.0);
        proxy.SetTarget(owned, true);
        EXPECT_EQ(counts.destroyed, 1) << "a borrowed target is never deleted";
        // Deleting the previous target without first comparing the pointers would leave the proxy
        // holding a destroyed object, so the evaluation below would read freed memory.
        proxy.SetTarget(owned, true);
        EXPECT_EQ(counts.destroyed, 1) << "the same object again deletes nothing";
        EXPECT_EQ(proxy.Evaluate(0.0), 3.0);

        // The shared library curve is borrowed by everyone and deleted by nobody.
        proxy.SetTarget(FunctionProxySquare::GetInstance(), false);
        // The second deletion is the curve of value 3.0, which the proxy owned until the square
        // took its place.
        EXPECT_EQ(counts.destroyed, 2);
        EXPECT_EQ(proxy.Evaluate(3.0), 9.0);

        // A null target means a return to the default, not a proxy without a target. The replaced
        // square was borrowed, so the count of deletions does not move.
        proxy.SetTarget(nullptr, true);
        EXPECT_EQ(proxy.GetTarget(), FunctionProxyIdentity::GetInstance());
        EXPECT_FALSE(proxy.IsTargetOwned());

        // This target is left in place so that the end of the block exercises the destructor and
        // not another replacement.
        proxy.SetTarget(new CCountedFunction(counts, 4.0), true);
    }
    // The three deleted curves are those of values 1.0, 3.0 and 4.0. The one still alive is the
    // borrowed curve on the stack.
    EXPECT_EQ(counts.destroyed, 3) << "the proxy deletes the target it owns";
    EXPECT_EQ(counts.Alive(), 1);
    EXPECT_EQ(borrowed.Evaluate(0.0), 2.0);
    EXPECT_EQ(FunctionProxySquare::GetInstance()->Evaluate(4.0), 16.0);

    SObjectCounts surfaceCounts;
    const CCountedBinaryFunction borrowedSurface(surfaceCounts, 2.0);
    {
        CBinaryFunctionProxy proxy(new CCountedBinaryFunction(surfaceCounts, 1.0), true);
        proxy.SetTarget(&borrowedSurface, false);
        EXPECT_EQ(surfaceCounts.destroyed, 1);
        EXPECT_EQ(proxy.Evaluate(0.0, 0.0), 2.0);
        // The proxy leaves the block while it borrows the shared surface, so its destructor has
        // nothing to delete and the count below stays at 1.
        proxy.SetTarget(FunctionProxyAverage::GetInstance(), false);
    }
    EXPECT_EQ(surfaceCounts.destroyed, 1);
    EXPECT_EQ(FunctionProxyAverage::GetInstance()->Evaluate(1.0, 2.0), 1.5);
}

TEST(FunctionProxyTest, CloneOwnsACopyThatOutlivesTheOriginal)
{
    SObjectCounts counts;
    const CCountedFunction borrowed(counts, 5.0);
    // Held by pointer so that the test can destroy the original before it uses the clone.
    auto original = std::make_unique<CFunctionProxy>(&borrowed, false);
    const std::unique_ptr<IFunction> cloned(original->Clone());
    const auto* const clone = dynamic_cast<const CFunctionProxy*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    // Even though the original merely borrows its target, the clone gets a copy of it and owns
    // that copy. Sharing the borrowed pointer would tie the clone to the lifetime of an object it
    // does not control.
    EXPECT_TRUE(clone->IsTargetOwned());
    EXPECT_NE(clone->GetTarget(), &borrowed);
    original.reset();
    EXPECT_EQ(clone->Evaluate(1.0), 5.0);
    // Two curves remain: the borrowed one on the stack and the copy inside the clone. The original
    // proxy took nothing with it, because it did not own its target.
    EXPECT_EQ(counts.Alive(), 2);

    // A proxy built without arguments refers to the shared average, so this covers cloning the
    // default: (1.0 + 2.0) * 0.5 = 1.5.
    auto surfaceOriginal = std::make_unique<CBinaryFunctionProxy>();
    const std::unique_ptr<IBinaryFunction> surfaceClone(surfaceOriginal->Clone());
    surfaceOriginal.reset();
    EXPECT_EQ(surfaceClone->Evaluate(1.0, 2.0), 1.5);
}

TEST(FunctionProxyTest, RoundTripThroughBinaryImagesAndXmlDocuments)
{
    // x squared minus x, through a combination the proxy owns.
    const CFunctionProxy curve(
        new CFunctionsCombination(new FunctionProxySquare, new FunctionProxyNegate,
                                  new TBinaryFunction<&FunctionProxyLibrary::Sum>, true),
        true);
    // The interface is named as the template argument so that the record is read into an interface
    // pointer and the stored class id decides what is created. A deduced argument would be the
    // proxy class itself.
    const std::unique_ptr<IFunction> curves[] = {BinaryRoundTrip<IFunction>(curve),
                                                 XmlRoundTrip<IFunction>(curve)};
    for (const auto& read : curves)
    {
        const auto* const proxy = dynamic_cast<const CFunctionProxy*>(read.get());
        ASSERT_NE(proxy, nullptr);
        // Whatever the original did, a target created by reading has no other owner, so the proxy
        // must own it.
        EXPECT_TRUE(proxy->IsTargetOwned());
        EXPECT_STREQ(proxy->GetTarget()->GetTypeId(), CFunctionsCombination::kClassId);
        for (const double x : kFunctionProxyArguments)
            EXPECT_EQ(read->Evaluate(x), curve.Evaluate(x));
    }

    const CBinaryFunctionProxy surface(
        new CBinaryFunctionsCombination(new TBinaryFunction<&FunctionProxyLibrary::X>,
                                        new TBinaryFunction<&FunctionProxyLibrary::Y>,
                                        new TBinaryFunction<&FunctionProxyLibrary::Difference>,
                                        true),
        true);
    const std::unique_ptr<IBinaryFunction> surfaces[] = {BinaryRoundTrip<IBinaryFunction>(surface),
                                                         XmlRoundTrip<IBinaryFunction>(surface)};
    for (const auto& read : surfaces)
    {
        const auto* const proxy = dynamic_cast<const CBinaryFunctionProxy*>(read.get());
        ASSERT_NE(proxy, nullptr);
        EXPECT_STREQ(proxy->GetTarget()->GetTypeId(), CBinaryFunctionsCombination::kClassId);
        // X minus Y is evaluated with the arguments both ways round, 5 - 2 = 3 and 2 - 5 = -3, so
        // operands swapped by storing or reading would be noticed.
        EXPECT_EQ(read->Evaluate(5.0, 2.0), 3.0);
        EXPECT_EQ(read->Evaluate(2.0, 5.0), -3.0);
    }
}

// Stored formulas find the target under "value", as a typed-value record.
TEST(FunctionProxyTest, TargetIsStoredUnderValue)
{
    CMemDataObject stored;
    // The temporary proxy borrows the shared square, so its destruction at the end of the
    // statement leaves that instance alone.
    ASSERT_TRUE(CFunctionProxy(FunctionProxySquare::GetInstance(), false).Serialize(stored));
    // The reader works through the address of this slot and leaves the created object in it. The
    // unique_ptr below then takes over its deletion.
    IFunction* slot = nullptr;
    Mirren::Serialization::TRuntimeDeSerializer<IFunction> reader(&slot);
    ASSERT_TRUE(stored.ReadObject(kFunctionProxyValue, reader));
    const std::unique_ptr<IFunction> target(slot);
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->GetTypeId(), FunctionProxySquare::kClassId);
}

// The records that a read cannot use: the proxy needs a target to evaluate, so a null record is
// refused like a missing one.
struct SUnusableRecord
{
    const char* name;
    // Puts the case's record into the stream and returns whether the writing succeeded. The case
    // without a record writes nothing and still reports success.
    std::function<bool(IWriteDataStream&)> write;
};

const SUnusableRecord kUnusableRecords[] = {
    {"missing", [](IWriteDataStream&) { return true; }},
    {"class registered nowhere",
     [](IWriteDataStream& stream)
     {
         // The content writer adds no entries, because the class id alone makes the record
         // unusable.
         return WriteHandRecord(stream, kFunctionProxyValue, CCountedFunction::kClassId,
                                [](IWriteDataStream&) { return true; });
     }},
    {"null", [](IWriteDataStream& stream) { return WriteNullRecord(stream, kFunctionProxyValue); }},
};

TEST(FunctionProxyTest, CompleteStreamWithoutAUsableRecordFallsBackToTheDefault)
{
    // One stream serves both kinds of proxy, as the record is looked up by name and fails before
    // its class matters.
    for (const SUnusableRecord& record : kUnusableRecords)
    {
        SCOPED_TRACE(record.name);
        CMemDataObject stream;
        ASSERT_TRUE(record.write(stream));

        SObjectCounts counts;
        CFunctionProxy curve(new CCountedFunction(counts, 1.0), true);
        // The read reports failure, yet the proxy stays usable: the old target is gone and the
        // shared default stands in for it.
        EXPECT_FALSE(curve.DeSerialize(stream));
        EXPECT_EQ(curve.GetTarget(), FunctionProxyIdentity::GetInstance());
        EXPECT_FALSE(curve.IsTargetOwned());
        EXPECT_EQ(counts.Alive(), 0) << "the owned target is deleted";

        CBinaryFunctionProxy surface(new CCountedBinaryFunction(counts, 1.0), true);
        EXPECT_FALSE(surface.DeSerialize(stream));
        EXPECT_EQ(surface.GetTarget(), FunctionProxyAverage::GetInstance());
        // The surface's target uses the same counters as the curve's, so zero here means that both
        // owned targets were deleted.
        EXPECT_EQ(counts.Alive(), 0);
    }
}

TEST(FunctionProxyTest, IncrementalStreamWithoutAUsableRecordKeepsTheTarget)
{
    for (const SUnusableRecord& record : kUnusableRecords)
    {
        SCOPED_TRACE(record.name);
        CMemDataObject stored;
        ASSERT_TRUE(record.write(stored));
        CIncrementalView stream(stored);

        SObjectCounts counts;
        auto* const target = new CCountedFunction(counts, 1.0);
        CFunctionProxy curve(target, true);
        // On an incremental stream an unusable record counts as no change, so the read succeeds
        // where a complete stream makes it fail.
        EXPECT_TRUE(curve.DeSerialize(stream));
        EXPECT_EQ(curve.GetTarget(), target);
        EXPECT_TRUE(curve.IsTargetOwned());
        EXPECT_EQ(curve.Evaluate(0.0), 1.0);

        const CCountedBinaryFunction borrowed(counts, 2.0);
        CBinaryFunctionProxy surface(&borrowed, false);
        EXPECT_TRUE(surface.DeSerialize(stream));
        EXPECT_EQ(surface.GetTarget(), &borrowed);
        // The two are the curve's own target and the borrowed surface. A third would mean that the
        // proxy had copied the borrowed target although there was nothing to apply to it.
        EXPECT_EQ(counts.Alive(), 2);
    }
}

// An incremental record without a class id carries only changed entries of the current target.
// An owned target takes them itself; a borrowed one is never changed, so the proxy reads them
// into a copy of its own.
TEST(FunctionProxyTest, IncrementalUpdateNeverChangesABorrowedTarget)
{
    CMemDataObject stored;
    // The null class id makes this a record of changes for the object already in place, not a
    // description of one to create.
    ASSERT_TRUE(WriteHandRecord(stored, kFunctionProxyValue, nullptr,
                                [](IWriteDataStream& content)
                                { return content.WriteDouble(kConstantValueEntry, 7.0); }));
    CIncrementalView stream(stored);

    const CConstantFunction borrowed(2.0);
    CFunctionProxy fromBorrowed(&borrowed, false);
    EXPECT_TRUE(fromBorrowed.DeSerialize(stream));
    // The proxy now evaluates its own copy, with the value changed from 2.0 to 7.0, while the
    // borrowed constant still gives 2.0.
    EXPECT_EQ(fromBorrowed.Evaluate(0.0), 7.0);
    EXPECT_TRUE(fromBorrowed.IsTargetOwned());
    EXPECT_EQ(borrowed.Evaluate(0.0), 2.0);

    auto* const owned = new CConstantFunction(2.0);
    CFunctionProxy fromOwned(owned, true);
    EXPECT_TRUE(fromOwned.DeSerialize(stream));
    // The same address together with the new value shows that the owned target was updated in
    // place and not replaced.
    EXPECT_EQ(fromOwned.GetTarget(), owned);
    EXPECT_EQ(fromOwned.Evaluate(0.0), 7.0);
}

// What a formula does when the user binds a function to a name that it calls in three places:
// one clone, owned by the first proxy and borrowed by the others.
TEST(FunctionProxyTest, ProxiesBoundToOneNameShareOneCloneThatTheFirstReleases)
{
    SObjectCounts counts;
    auto first = std::make_unique<CFunctionProxy>();
    auto second = std::make_unique<CFunctionProxy>();
    auto third = std::make_unique<CFunctionProxy>();
    // The order matters when a name is bound again. The first proxy deletes the previous clone at
    // once, so the other two hold a stale pointer until their own calls below, and must not be
    // evaluated in between.
    const auto bind = [&](const IFunction& function)
    {
        const IFunction* const clone = function.Clone();
        first->SetTarget(clone, true);
        second->SetTarget(clone, false);
        third->SetTarget(clone, false);
    };

    // The argument is a temporary that dies at the end of the statement, so the proxies can only
    // hold a clone of it.
    bind(CCountedFunction(counts, 1.0));
    bind(CCountedFunction(counts, 2.0));
    for (const CFunctionProxy* proxy : {first.get(), second.get(), third.get()})
        EXPECT_EQ(proxy->Evaluate(0.0), 2.0);
    EXPECT_EQ(counts.Alive(), 1) << "the first binding's clone went with the second binding";
    EXPECT_EQ(first->GetTarget(), third->GetTarget());

    // This deletes the shared clone while the other two still point to it. From here on they may
    // be destroyed but not evaluated, and their destructors must leave the borrowed target alone.
    first.reset();
    EXPECT_EQ(counts.Alive(), 0);
    second.reset();
    third.reset();
    // Both temporaries and both clones are accounted for, each deleted once, although three
    // proxies pointed to the same clone.
    EXPECT_EQ(counts.destroyed, counts.created);
}

} // namespace

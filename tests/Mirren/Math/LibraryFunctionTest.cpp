// The library curves: each evaluates its scalar function, is created by its class id and no
// other, stores nothing but its class id, and offers the shared instance where it should.
#include "Mirren/Math/LibraryFunction.h"

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/EmptyDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "FunctionRecords.h"
#include "LibraryCurves.h"
#include "MiscasedIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Mirren::Math::CConstantFunction;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IFunction;
using Mirren::Math::TFunction;
using Mirren::Math::Testing::BinaryRoundTrip;
using Mirren::Math::Testing::GetLibraryCurves;
using Mirren::Math::Testing::HasSharedInstance;
using Mirren::Math::Testing::MiscasedId;
using Mirren::Math::Testing::ReadRecord;
using Mirren::Math::Testing::SLibraryCurve;
using Mirren::Math::Testing::ThroughBinaryImage;
using Mirren::Math::Testing::WriteRecord;
using Mirren::Math::Testing::XmlRoundTrip;
using Mirren::Serialization::CEmptyDataObject;
using Mirren::Serialization::CMemDataObject;

namespace LibraryFunctionLibrary = Mirren::Math::FunctionsLibrary;

// Walks the table from GetLibraryCurves and holds each curve against its row: the object made by
// the factory, its clone, its shared instance and the objects read back from records must all give
// the row's class id and the same results as the row's scalar function.
// LibraryFunctionExpectSameAsScalar is the common yardstick, run over the fixed probe points.
// Objects from Create, Clone and reading belong to the test and sit in a unique_ptr, while shared
// instances stay raw pointers that are not deleted. The thread test has to run before other uses
// of the Tanh instance, since a first call happens once per process.
constexpr double kLibraryFunctionNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLibraryFunctionInf = std::numeric_limits<double>::infinity();
// Points where a curve is compared with its scalar function: inside and outside every domain.
constexpr double kProbes[] = {-kLibraryFunctionInf,
                              -1e10,
                              -2.5,
                              -1.0,
                              -0.5,
                              -0.0,
                              0.0,
                              0.25,
                              0.5,
                              1.0,
                              2.5,
                              1e10,
                              kLibraryFunctionInf,
                              kLibraryFunctionNaN};

// Bitwise equal or both NaN: a curve is its scalar function, not an approximation of it.
void LibraryFunctionExpectSameAsScalar(const IFunction& curve, const SLibraryCurve& expected)
{
    for (const double x : kProbes)
    {
        // Names the probe in the failure output, which otherwise shows only the two results.
        SCOPED_TRACE(x);
        const double want = expected.scalar(x);
        const double got = curve.Evaluate(x);
        if (std::isnan(want))
        {
            // NaN compares unequal even to itself, so the equality check below would fail for a
            // correct curve. NaN is accepted here whatever its sign or payload.
            EXPECT_TRUE(std::isnan(got)) << got;
            continue;
        }
        EXPECT_EQ(got, want);
        // 0.0 == -0.0 is true, so the equality above cannot tell the zeros apart. A curve that
        // returns 0.0 where its scalar returns -0.0 passes there and fails here.
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << got;
    }
}

// The caller owns the result. The cast fits only an object handed out as IFunction; calls with
// another interface id expect null, and a null pointer stays null through the cast.
[[nodiscard]] std::unique_ptr<IFunction> Create(const char* classId, const char* interfaceId)
{
    return std::unique_ptr<IFunction>(
        static_cast<IFunction*>(Mirren::Runtime::CreateObject(classId, interfaceId)));
}

// GetInstance exists exactly for the curves that offer a shared instance.
static_assert(HasSharedInstance<TFunction<&LibraryFunctionLibrary::Identity>>);
// Checked at compile time: giving one of these three curves a GetInstance stops the build instead
// of failing a test.
static_assert(!HasSharedInstance<TFunction<&LibraryFunctionLibrary::FromdB>>);
static_assert(!HasSharedInstance<TFunction<&LibraryFunctionLibrary::SignedSquare>>);
static_assert(!HasSharedInstance<TFunction<&LibraryFunctionLibrary::SignedSquareRoot>>);

// Defined first in this file so that, in a normal run, these are the first calls of GetInstance
// for that curve.
TEST(LibraryFunctionTest, ConcurrentFirstCallsShareOneInstance)
{
    constexpr int kThreads = 4;
    // Sized before the threads start, so each thread writes an element of its own and the storage
    // never moves. That is why no lock is needed.
    std::vector<IFunction*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&seen, i] { seen[i] = TFunction<&LibraryFunctionLibrary::Tanh>::GetInstance(); });
    // Joining makes the writes of the threads visible to the loop below. It is also required
    // because destroying a thread that is still joinable ends the program.
    for (std::thread& thread : threads)
        thread.join();
    // The reference value comes from one more call after the joins, so later calls must agree with
    // the concurrent ones too.
    for (IFunction* const instance : seen)
        EXPECT_EQ(instance, TFunction<&LibraryFunctionLibrary::Tanh>::GetInstance());
}

TEST(LibraryFunctionTest, FactoryCreatesEachCurveWithItsTypeIdAndScalarFunction)
{
    for (const SLibraryCurve& curve : GetLibraryCurves())
    {
        SCOPED_TRACE(curve.functionName);
        const auto created = Create(curve.classId, IFunction::kInterfaceId);
        // Must be an ASSERT because the next lines dereference the object. It leaves the whole
        // test, so the curves after a failing one are not examined.
        ASSERT_NE(created, nullptr);
        // Compares the text of the ids, not their addresses.
        EXPECT_STREQ(created->GetTypeId(), curve.classId);
        LibraryFunctionExpectSameAsScalar(*created, curve);
    }
}

// One id is wrong at a time: first the interface, then the letter case of the interface id, then
// the letter case of the class id. The other id stays valid, so a null result can be traced to the
// one that was changed.
TEST(LibraryFunctionTest, FactoryRefusesOtherInterfacesAndMiscasedIds)
{
    for (const SLibraryCurve& curve : GetLibraryCurves())
    {
        SCOPED_TRACE(curve.functionName);
        EXPECT_EQ(Create(curve.classId, IBinaryFunction::kInterfaceId), nullptr);
        const std::string miscasedInterfaceId = MiscasedId(IFunction::kInterfaceId);
        EXPECT_EQ(Create(curve.classId, miscasedInterfaceId.c_str()), nullptr);
        const std::string miscased = MiscasedId(curve.classId);
        // An id without letters would come back unchanged, and the refusal below would then be
        // asked of the valid id.
        ASSERT_NE(miscased, curve.classId);
        EXPECT_EQ(Create(miscased.c_str(), IFunction::kInterfaceId), nullptr);
    }
}

TEST(LibraryFunctionTest, CloneIsANewCurveOfTheSameClass)
{
    for (const SLibraryCurve& curve : GetLibraryCurves())
    {
        SCOPED_TRACE(curve.functionName);
        const auto original = Create(curve.classId, IFunction::kInterfaceId);
        ASSERT_NE(original, nullptr);
        const std::unique_ptr<IFunction> clone(original->Clone());
        ASSERT_NE(clone, nullptr);
        // A Clone that returned its own object would leave two unique_ptrs deleting the same
        // curve.
        EXPECT_NE(clone.get(), original.get());
        EXPECT_STREQ(clone->GetTypeId(), curve.classId);
        LibraryFunctionExpectSameAsScalar(*clone, curve);
    }
}

TEST(LibraryFunctionTest, StoresNoEntryAndReadsFromAnyStream)
{
    for (const SLibraryCurve& curve : GetLibraryCurves())
    {
        SCOPED_TRACE(curve.functionName);
        const auto function = Create(curve.classId, IFunction::kInterfaceId);
        ASSERT_NE(function, nullptr);
        CMemDataObject record;
        EXPECT_TRUE(function->Serialize(record));
        // Serialize itself writes nothing, yet the round trips below restore the right class. The
        // class id therefore travels in the record around the object, not among its own entries.
        EXPECT_EQ(record.GetEntryCount(), 0u);
        // With no entry of its own, a curve has nothing to miss: reading succeeds from an empty
        // stream of either kind and from the record just written.
        CEmptyDataObject complete(nullptr, false);
        CEmptyDataObject incremental(nullptr, true);
        EXPECT_TRUE(function->DeSerialize(complete));
        EXPECT_TRUE(function->DeSerialize(incremental));
        EXPECT_TRUE(function->DeSerialize(record));
    }
}

TEST(LibraryFunctionTest, SharedInstancesExistWhereExpectedAndAreOneObject)
{
    for (const SLibraryCurve& curve : GetLibraryCurves())
    {
        SCOPED_TRACE(curve.functionName);
        // The row's flag is stated apart from its function pointer, so a curve that gains or loses
        // its shared instance fails here instead of being skipped without notice.
        EXPECT_EQ(curve.sharedInstance != nullptr, curve.expectsSharedInstance);
        if (curve.sharedInstance == nullptr)
            continue;
        IFunction* const shared = curve.sharedInstance();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(curve.sharedInstance(), shared);
        EXPECT_STREQ(shared->GetTypeId(), curve.classId);
        LibraryFunctionExpectSameAsScalar(*shared, curve);
        // A holder that needs ownership keeps a clone; deleting it leaves the shared one alone.
        std::unique_ptr<IFunction>(shared->Clone()).reset();
        // The shared object must still work after its clone is gone. EXPECT_EQ would fail on NaN,
        // so the probe must be a point where every shared curve gives a number.
        EXPECT_EQ(shared->Evaluate(0.5), curve.scalar(0.5));
    }
}

TEST(LibraryFunctionTest, RecordsRoundTripThroughBinaryImagesAndXmlDocuments)
{
    for (const SLibraryCurve& curve : GetLibraryCurves())
    {
        SCOPED_TRACE(curve.functionName);
        const auto original = Create(curve.classId, IFunction::kInterfaceId);
        ASSERT_NE(original, nullptr);
        // The original is only lent to the round trip and remains owned here, so the same object
        // serves for the binary image and then for the XML document.
        const std::unique_ptr<IFunction> fromBinary = BinaryRoundTrip<IFunction>(*original);
        ASSERT_NE(fromBinary, nullptr);
        EXPECT_STREQ(fromBinary->GetTypeId(), curve.classId);
        LibraryFunctionExpectSameAsScalar(*fromBinary, curve);
        const std::unique_ptr<IFunction> fromXml = XmlRoundTrip<IFunction>(*original);
        ASSERT_NE(fromXml, nullptr);
        EXPECT_STREQ(fromXml->GetTypeId(), curve.classId);
        LibraryFunctionExpectSameAsScalar(*fromXml, curve);
    }
}

// Reading never hands out the shared instance: a stored curve read into an empty slot, or a slot
// holding another class, is a new object that the slot's owner deletes.
TEST(LibraryFunctionTest, ReadingCreatesNewObjectsNeverTheSharedInstance)
{
    IFunction* const shared = TFunction<&LibraryFunctionLibrary::Abs>::GetInstance();
    CMemDataObject record;
    ASSERT_TRUE(WriteRecord(record, shared));
    // The same received record is read twice below, first into an empty slot and then into an
    // occupied one.
    const auto received = ThroughBinaryImage(record);

    IFunction* slot = nullptr;
    ASSERT_TRUE(ReadRecord(*received, slot));
    const std::unique_ptr<IFunction> intoEmpty(slot);
    ASSERT_NE(intoEmpty, nullptr);
    EXPECT_NE(intoEmpty.get(), shared);
    // A negative argument tells Abs from Identity: |-4| is 4, while Identity would give -4.
    EXPECT_EQ(intoEmpty->Evaluate(-4.0), 4.0);

    CConstantFunction other(2.0);
    // The slot points at an object on the stack, so the reader may only replace the pointer.
    // Deleting the old target would be undefined behaviour.
    IFunction* otherSlot = &other;
    ASSERT_TRUE(ReadRecord(*received, otherSlot));
    const std::unique_ptr<IFunction> intoOther(otherSlot);
    ASSERT_NE(intoOther, nullptr);
    EXPECT_NE(intoOther.get(), shared);
    // If the slot still pointed at other, intoOther would delete a stack object at the end of the
    // test.
    EXPECT_NE(intoOther.get(), static_cast<const IFunction*>(&other));
    EXPECT_STREQ(intoOther->GetTypeId(), TFunction<&LibraryFunctionLibrary::Abs>::kClassId);
    // The displaced constant still answers 2, so reading neither overwrote nor deleted it.
    EXPECT_EQ(other.Evaluate(0.0), 2.0);
}

} // namespace

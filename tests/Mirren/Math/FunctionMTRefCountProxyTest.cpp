// The reference-counted shared curve: clones share one function that is deleted exactly once,
// by the last proxy on whichever thread; a read swaps in a new function and never changes the one
// other copies evaluate, also while other threads evaluate theirs.
#include "Mirren/Math/FunctionMTRefCountProxy.h"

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

#include <array>
#include <atomic>
#include <cstddef>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using Mirren::Math::CConstantFunction;
using Mirren::Math::CFunctionMTRefCountProxy;
using Mirren::Math::CFunctionsCombination;
using Mirren::Math::IFunction;
using Mirren::Math::TBinaryFunction;
using Mirren::Math::TFunction;
using Mirren::Math::Testing::BinaryRoundTrip;
using Mirren::Math::Testing::CCountedFunction;
using Mirren::Math::Testing::CreateById;
using Mirren::Math::Testing::kCountedLevelEntry;
using Mirren::Math::Testing::SObjectCounts;
using Mirren::Math::Testing::WriteHandRecord;
using Mirren::Math::Testing::WriteNullRecord;
using Mirren::Math::Testing::XmlRoundTrip;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::IReadDataStream;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::Testing::CIncrementalView;

namespace FunctionMTRefCountProxyLibrary = Mirren::Math::FunctionsLibrary;

// The entry under which the proxy stores its function. The records written by hand must use the
// same name, or the proxy would take them for missing.
constexpr char kValue[] = "value";

const double kFunctionMTRefCountProxyArguments[] = {-3.5, 0.0, 2.0, 1e6};

// Gives null for a null pointer and for a function of another class, so the tests assert on the
// result before they use it.
[[nodiscard]] const CFunctionMTRefCountProxy* AsProxy(const IFunction* function)
{
    return dynamic_cast<const CFunctionMTRefCountProxy*>(function);
}

// Writes under "value" an incremental record without class id that sets the counted level.
[[nodiscard]] bool WriteLevelUpdate(IWriteDataStream& stream, double level)
{
    // The null class id makes the record an update of an existing function: it carries a new level
    // but does not say which class to create.
    return WriteHandRecord(stream, kValue, nullptr, [level](IWriteDataStream& content)
                           { return content.WriteDouble(kCountedLevelEntry, level); });
}

TEST(FunctionMTRefCountProxyTest, EmptyProxyEvaluatesToZeroStoresNullAndClonesEmpty)
{
    const std::unique_ptr<IFunction> created = CreateById<IFunction>(
        CFunctionMTRefCountProxy::kClassId);
    const CFunctionMTRefCountProxy constructed;
    // An instance made through its class id and one made by the default constructor must behave
    // alike.
    const IFunction* const empties[] = {created.get(), &constructed};
    for (const IFunction* empty : empties)
    {
        ASSERT_NE(AsProxy(empty), nullptr);
        EXPECT_EQ(AsProxy(empty)->GetFunction(), nullptr);
        for (const double x : kFunctionMTRefCountProxyArguments)
            EXPECT_EQ(empty->Evaluate(x), 0.0);

        const std::unique_ptr<IFunction> clone(empty->Clone());
        ASSERT_NE(AsProxy(clone.get()), nullptr);
        EXPECT_EQ(AsProxy(clone.get())->GetFunction(), nullptr);
        EXPECT_EQ(clone->Evaluate(1.0), 0.0);

        // The record says null: a reader empties a slot that held something.
        CMemDataObject stored;
        ASSERT_TRUE(empty->Serialize(stored));
        const CConstantFunction previous(1.0);
        // The slot starts out non-null, so the null found afterwards can only come from the read.
        // The object lives on the stack: the test relies on the reader replacing the pointer
        // without deleting what it pointed to.
        IFunction* slot = const_cast<CConstantFunction*>(&previous);
        Mirren::Serialization::TRuntimeDeSerializer<IFunction> reader(&slot);
        EXPECT_TRUE(stored.ReadObject(kValue, reader));
        EXPECT_EQ(slot, nullptr);
    }
}

TEST(FunctionMTRefCountProxyTest, ClonesShareOneFunctionThatTheLastOfThemDeletes)
{
    SObjectCounts counts;
    // The proxy takes over the new function. No test deletes it, and the counters show when the
    // proxies do.
    auto original = std::make_unique<CFunctionMTRefCountProxy>(new CCountedFunction(counts, 3.0));
    auto copy = std::make_unique<CFunctionMTRefCountProxy>(*original);
    std::unique_ptr<IFunction> clone(original->Clone());
    EXPECT_EQ(counts.created, 1) << "a clone copies the reference, not the function";
    EXPECT_EQ(AsProxy(clone.get())->GetFunction(), original->GetFunction());
    EXPECT_EQ(copy->GetFunction(), original->GetFunction());

    // The three holders go one at a time, the first owner first. The function stays alive and
    // usable through the remaining ones, and only the last reset destroys it.
    original.reset();
    EXPECT_EQ(counts.Alive(), 1);
    EXPECT_EQ(clone->Evaluate(1.0), 3.0);
    clone.reset();
    EXPECT_EQ(counts.Alive(), 1);
    EXPECT_EQ(copy->Evaluate(1.0), 3.0);
    copy.reset();
    EXPECT_EQ(counts.destroyed, 1);
}

TEST(FunctionMTRefCountProxyTest, ReadingIntoOneCloneReplacesOnlyItsFunction)
{
    // Declared before the proxies and so destroyed after them: the counted function still reports
    // to the counters when it is deleted.
    SObjectCounts counts;
    const CFunctionMTRefCountProxy original(new CCountedFunction(counts, 1.0));
    const std::unique_ptr<IFunction> clone(original.Clone());

    CMemDataObject stored;
    // The record names its class, so the read can build a new function from it without using the
    // one the clone holds.
    ASSERT_TRUE(CFunctionMTRefCountProxy(new CConstantFunction(4.0)).Serialize(stored));
    EXPECT_TRUE(clone->DeSerialize(stored));
    EXPECT_EQ(clone->Evaluate(0.0), 4.0);
    EXPECT_STREQ(AsProxy(clone.get())->GetFunction()->GetTypeId(), CConstantFunction::kClassId);
    EXPECT_EQ(original.Evaluate(0.0), 1.0);
    // The clone gave up its reference, yet the original still holds one, so the counted function
    // lives on.
    EXPECT_EQ(counts.Alive(), 1);
}

// An incremental record without class id changes a private copy, which is then swapped in.
TEST(FunctionMTRefCountProxyTest, IncrementalUpdateChangesACopyAndLeavesTheSharedFunction)
{
    SObjectCounts counts;
    CFunctionMTRefCountProxy updated(new CCountedFunction(counts, 1.0));
    // Without this second holder the update would have no sharing to respect. It also keeps the
    // old function alive, so that the new one cannot get the same address and the pointer
    // comparisons hold.
    const CFunctionMTRefCountProxy other(updated);
    const IFunction* const shared = updated.GetFunction();

    CMemDataObject stored;
    ASSERT_TRUE(WriteLevelUpdate(stored, 5.0));
    // The view presents the same stored data as an incremental stream. Read as a complete stream,
    // a record without class id would fail and empty the proxy.
    CIncrementalView stream(stored);
    EXPECT_TRUE(updated.DeSerialize(stream));
    EXPECT_EQ(updated.Evaluate(0.0), 5.0);
    EXPECT_NE(updated.GetFunction(), shared);
    EXPECT_EQ(other.GetFunction(), shared);
    EXPECT_EQ(other.Evaluate(0.0), 1.0);
    // The shared function at level 1 and the private copy at level 5.
    EXPECT_EQ(counts.Alive(), 2);
}

TEST(FunctionMTRefCountProxyTest, RoundTripThroughBinaryImagesAndXmlDocuments)
{
    // x squared minus x.
    const CFunctionMTRefCountProxy curve(
        new CFunctionsCombination(new TFunction<&FunctionMTRefCountProxyLibrary::Square>,
                                  new TFunction<&FunctionMTRefCountProxyLibrary::Negate>,
                                  new TBinaryFunction<&FunctionMTRefCountProxyLibrary::Sum>, true));
    // Both formats go through the same checks: the class inside the proxy must survive as well as
    // the values, for example 4 - 2 = 2 at x = 2.
    const std::unique_ptr<IFunction> curves[] = {BinaryRoundTrip<IFunction>(curve),
                                                 XmlRoundTrip<IFunction>(curve)};
    for (const auto& read : curves)
    {
        const CFunctionMTRefCountProxy* const proxy = AsProxy(read.get());
        ASSERT_NE(proxy, nullptr);
        ASSERT_NE(proxy->GetFunction(), nullptr);
        EXPECT_STREQ(proxy->GetFunction()->GetTypeId(), CFunctionsCombination::kClassId);
        for (const double x : kFunctionMTRefCountProxyArguments)
            EXPECT_EQ(read->Evaluate(x), curve.Evaluate(x));
    }

    // Being empty has to survive as well: the result is a proxy that holds nothing, not a null
    // pointer.
    const std::unique_ptr<IFunction> empty = BinaryRoundTrip<IFunction>(CFunctionMTRefCountProxy());
    ASSERT_NE(AsProxy(empty.get()), nullptr);
    EXPECT_EQ(AsProxy(empty.get())->GetFunction(), nullptr);
}

// Has the signature of the other writers so that it fits the table below. It returns true because
// writing no record is the intended outcome, not a failure.
[[nodiscard]] bool WriteNothing(IWriteDataStream&)
{
    return true;
}

// The class id is one that no factory knows, so a reader finds the record but cannot create the
// object.
[[nodiscard]] bool WriteUnregisteredClass(IWriteDataStream& stream)
{
    return WriteHandRecord(stream, kValue, CCountedFunction::kClassId,
                           [](IWriteDataStream&) { return true; });
}

// Level 2 differs from the level 1 that the proxy starts with and from the 0 of an empty one, so
// an update applied by mistake would show in the value.
[[nodiscard]] bool WriteUpdateWithoutClass(IWriteDataStream& stream)
{
    return WriteLevelUpdate(stream, 2.0);
}

[[nodiscard]] bool WriteNull(IWriteDataStream& stream)
{
    return WriteNullRecord(stream, kValue);
}

TEST(FunctionMTRefCountProxyTest, ReadsOfMissingUnreadableAndNullRecords)
{
    // An incremental read that finds nothing usable succeeds and keeps the function, while a
    // complete read fails and empties the proxy. A null record is a valid value, so both kinds of
    // read succeed and empty it.
    const struct
    {
        const char* name;
        bool (*write)(IWriteDataStream&);
        bool isIncremental;
        bool expectedResult;
        bool expectsEmpty;
    } kCases[] = {
        {"missing, incremental", &WriteNothing, true, true, false},
        {"missing, complete", &WriteNothing, false, false, true},
        {"class registered nowhere, incremental", &WriteUnregisteredClass, true, true, false},
        {"class registered nowhere, complete", &WriteUnregisteredClass, false, false, true},
        {"no class id, complete", &WriteUpdateWithoutClass, false, false, true},
        {"null, incremental", &WriteNull, true, true, true},
        {"null, complete", &WriteNull, false, true, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject stored;
        ASSERT_TRUE(c.write(stored));
        CIncrementalView incremental(stored);
        // The two operands are of different classes, so each is cast to the common base reference.
        // Nothing is copied: both read the same stored data.
        IReadDataStream& stream = c.isIncremental ? static_cast<IReadDataStream&>(incremental)
                                                  : static_cast<IReadDataStream&>(stored);
        // Stands outside the inner block, so that the count after it is taken when both proxies
        // are gone.
        SObjectCounts counts;
        {
            CFunctionMTRefCountProxy proxy(new CCountedFunction(counts, 1.0));
            const CFunctionMTRefCountProxy other(proxy);
            const IFunction* const shared = proxy.GetFunction();
            EXPECT_EQ(proxy.DeSerialize(stream), c.expectedResult);
            EXPECT_EQ(proxy.GetFunction(), c.expectsEmpty ? nullptr : shared);
            EXPECT_EQ(proxy.Evaluate(3.0), c.expectsEmpty ? 0.0 : 1.0);
            // Holds in every row, whether the read kept, emptied or failed: a read changes the
            // proxy it is called on and not the function the others share.
            EXPECT_EQ(other.Evaluate(3.0), 1.0) << "the other copy keeps the function";
        }
        EXPECT_EQ(counts.Alive(), 0);
    }
}

TEST(FunctionMTRefCountProxyTest, LastReleaseOnAnyThreadDeletesTheFunctionOnce)
{
    constexpr int kThreadCount = 4;
    SObjectCounts counts;
    auto original = std::make_unique<CFunctionMTRefCountProxy>(new CCountedFunction(counts, 6.0));
    // One more than the number of threads, because the main thread waits too. Its release of the
    // original then competes with the releases in the threads, and any of the five may be the
    // last.
    std::latch start(kThreadCount + 1);
    // Each thread writes its own element, and the main thread reads them after the joins, so no
    // lock is needed.
    std::array<double, kThreadCount> seen{};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreadCount; ++i)
    {
        // Cloned here while the original surely exists, then moved into the thread, which becomes
        // its sole owner.
        std::unique_ptr<IFunction> clone(original->Clone());
        threads.emplace_back(
            [&start, &seen, i, clone = std::move(clone)]() mutable
            {
                start.arrive_and_wait();
                seen[static_cast<std::size_t>(i)] = clone->Evaluate(static_cast<double>(i));
                // Releases the clone inside the thread's own work, right after the evaluation, and
                // does not leave it to the destruction of the lambda. The lambda is mutable for
                // this reset.
                clone.reset();
            });
    }
    start.arrive_and_wait();
    original.reset();
    for (std::thread& thread : threads)
        thread.join();
    for (const double value : seen)
        EXPECT_EQ(value, 6.0);
    // Four clones and the original needed one function between them.
    EXPECT_EQ(counts.created, 1);
    EXPECT_EQ(counts.destroyed, 1);
}

// The way effects use the proxy: a writer reads each new curve into its own proxy and hands every
// processing thread a clone through a mailbox, while those threads keep evaluating the clone they
// hold. Nothing is locked; every evaluation must see one whole function, and levels only rise.
TEST(FunctionMTRefCountProxyTest, ReadersEvaluateWholeFunctionsWhileAWriterReplacesThem)
{
    constexpr int kReaderCount = 3;
    constexpr int kGenerations = 2000;
    struct SReaderResult
    {
        bool sawTornFunction = false;
        bool wentBack = false;
        // Lies below the first level, 0, so the loop is entered and the first evaluation cannot
        // count as a step back.
        double lastLevel = -1.0;
    };
    SObjectCounts counts;
    {
        CFunctionMTRefCountProxy writer(new CCountedFunction(counts, 0.0));
        // Each mailbox owns the clone it points to. Whoever exchanges the pointer out becomes the
        // owner and must delete it, so a clone never has two owners.
        std::array<std::atomic<IFunction*>, kReaderCount> mailboxes;
        // Filled before any reader starts. A reader's first exchange therefore yields a clone, and
        // its held pointer is set before the first evaluation.
        for (auto& mailbox : mailboxes)
            mailbox.store(writer.Clone());
        std::array<SReaderResult, kReaderCount> results{};

        std::vector<std::thread> readers;
        for (std::size_t i = 0; i < kReaderCount; ++i)
        {
            readers.emplace_back(
                [&mailbox = mailboxes[i], &result = results[i]]
                {
                    std::unique_ptr<IFunction> held;
                    // Ends once the final level has been seen. The writer's last clone stays in
                    // the mailbox until the reader takes it, so a slow reader still gets there.
                    while (result.lastLevel < kGenerations)
                    {
                        // Takes the clone and leaves null in one atomic step. When nothing new has
                        // come, the reader goes on with the clone it holds, otherwise the reset
                        // deletes the old clone on this thread.
                        if (IFunction* const fresh = mailbox.exchange(nullptr))
                            held.reset(fresh);
                        const double level = held->Evaluate(0.0);
                        // Sample 0 was read above. All samples of one function carry the same
                        // level, so a difference means that the function changed during the
                        // evaluations.
                        for (std::size_t k = 1; k < CCountedFunction::kSampleCount; ++k)
                        {
                            if (held->Evaluate(static_cast<double>(k)) != level)
                                result.sawTornFunction = true;
                        }
                        // An equal level is fine, since a reader may evaluate the same clone many
                        // times. Levels may also be skipped: 0, 5, 2000 is a valid sequence.
                        if (level < result.lastLevel)
                            result.wentBack = true;
                        result.lastLevel = level;
                        std::this_thread::yield();
                    }
                });
        }

        bool everyReadSucceeded = true;
        for (int generation = 1; generation <= kGenerations; ++generation)
        {
            CMemDataObject stored;
            // The call stands to the left of &&, so the write and the read below still run after
            // an earlier failure, which the flag remembers.
            everyReadSucceeded = WriteLevelUpdate(stored, generation) && everyReadSucceeded;
            CIncrementalView stream(stored);
            everyReadSucceeded = writer.DeSerialize(stream) && everyReadSucceeded;
            // Swaps in the newest clone and deletes the one the reader had not collected. If the
            // reader took it, the exchange returns null and the delete does nothing.
            for (auto& mailbox : mailboxes)
                delete mailbox.exchange(writer.Clone());
        }
        for (std::thread& reader : readers)
            reader.join();
        // With the readers joined, a clone still lying in a mailbox has no other owner, and
        // leaving it would keep its function alive in the count below.
        for (auto& mailbox : mailboxes)
            delete mailbox.exchange(nullptr);

        EXPECT_TRUE(everyReadSucceeded);
        EXPECT_EQ(writer.Evaluate(0.0), kGenerations);
        for (const SReaderResult& result : results)
        {
            EXPECT_FALSE(result.sawTornFunction);
            EXPECT_FALSE(result.wentBack);
            EXPECT_EQ(result.lastLevel, kGenerations);
        }
    }
    // The initial function and one private copy for each of the 2000 reads make 2001. The clones
    // handed to the readers add references and no functions.
    EXPECT_EQ(counts.created, kGenerations + 1) << "one private copy per read, nothing more";
    EXPECT_EQ(counts.Alive(), 0);
}

} // namespace

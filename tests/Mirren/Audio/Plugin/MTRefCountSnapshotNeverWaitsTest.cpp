// The processing side's read of a counted snapshot never waits for a writer: not for a thread
// that holds the group lock, nor for a copy that holds it while a slow curve clones itself. Each
// wait is bounded, so a read that blocks fails the test instead of hanging it.
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactory.h"

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/System/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <thread>
#include <utility>

namespace Mirren::Audio::Plugin
{
namespace
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::IConstCurveInfo;

using CMTRefCountSnapshotNeverWaitsCurveFactory =
    TMTRefCountCaptureObjectFactory<const Math::IFunction&, IConstCurveInfo, CCurveInfo>;

// Long enough for any correct read on a loaded machine; only a reader that is stuck reaches it.
constexpr auto kStuckTimeout = std::chrono::seconds(10);

// Entered once the blocker is inside; the blocker stays there until released.
struct SGate
{
    std::latch entered{1};
    std::latch release{1};
};

// A curve whose cloning, once armed, stops half-way until its gate opens: a copy that takes
// as long as the test wants.
class CSlowCurve final : public Math::CConstantFunction
{
public:
    CSlowCurve(double value, SGate& gate) : CConstantFunction(value), gate(gate) {}

    [[nodiscard]] Math::IFunction* Clone() const override
    {
        if (isArmed.exchange(false))
        {
            gate.entered.count_down();
            gate.release.wait();
        }
        return CConstantFunction::Clone();
    }

    mutable std::atomic<bool> isArmed{false};

private:
    SGate& gate;
};

// The ways a writer holds the group lock for as long as it likes.
enum class EHold
{
    Lock,
    SlowCopy,
};

TEST(MTRefCountSnapshotNeverWaitsTest, AReaderIsNeverHeldUpByAWriterInTheGroupLock)
{
    const struct
    {
        const char* name;
        EHold hold;
    } kCases[] = {
        {"a holder of Lock()", EHold::Lock},
        {"a copy cloning a slow curve", EHold::SlowCopy},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        System::CCriticalSection groupLock;
        CMTRefCountSnapshotNeverWaitsCurveFactory factory;
        factory.SetLock(&groupLock);
        SGate gate;
        auto* const curve = new CSlowCurve(3.0, gate);
        factory.AdoptValue(curve);
        curve->isArmed = c.hold == EHold::SlowCopy;

        std::thread writer(
            [&]
            {
                if (c.hold == EHold::SlowCopy)
                {
                    delete factory.CreateValue();
                    return;
                }
                factory.Lock();
                gate.entered.count_down();
                gate.release.wait();
                factory.Unlock();
            });
        gate.entered.wait();

        std::packaged_task<double()> read(
            [&]
            {
                EXPECT_TRUE(factory.HasChanged());
                const CMTRefCountSnapshotNeverWaitsCurveFactory::Snapshot snapshot =
                    factory.TakeSnapshot();
                return snapshot ? snapshot->Get().Evaluate(0.0) : -1.0;
            });
        std::future<double> value = read.get_future();
        std::thread reader(std::move(read));
        const bool isRead = value.wait_for(kStuckTimeout) == std::future_status::ready;
        gate.release.count_down();
        writer.join();
        reader.join();

        EXPECT_TRUE(isRead) << "the read waited for the writer";
        EXPECT_EQ(value.get(), 3.0);
        EXPECT_FALSE(factory.HasChanged());
    }
}

TEST(MTRefCountSnapshotNeverWaitsTest, AReaderSeesPublicationsMadeWhileTheLockIsHeldElsewhere)
{
    // The group lock is recursive: its holder publishes too, and the reader on another thread
    // still gets each new snapshot at once.
    System::CCriticalSection groupLock;
    CMTRefCountSnapshotNeverWaitsCurveFactory factory;
    factory.SetLock(&groupLock);
    factory.SetValue(Math::CConstantFunction(1.0));
    static_cast<void>(factory.TakeSnapshot());

    factory.Lock();
    factory.SetValue(Math::CConstantFunction(2.0));
    std::packaged_task<double()> read(
        [&]
        {
            if (!factory.HasChanged())
                return -1.0;
            return factory.TakeSnapshot()->Get().Evaluate(0.0);
        });
    std::future<double> value = read.get_future();
    std::thread reader(std::move(read));
    const bool isRead = value.wait_for(kStuckTimeout) == std::future_status::ready;
    factory.Unlock();
    reader.join();

    EXPECT_TRUE(isRead) << "the read waited for the writer";
    EXPECT_EQ(value.get(), 2.0);
}

} // namespace
} // namespace Mirren::Audio::Plugin

// Which instance a host runs first, learned from its cycles on time and held through the cycles
// a busy machine squeezes together, as the host blocks counted since a sender's call show it.
#include "Mirren/Audio/IO/TCPIO/HostCycles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// Host blocks of 1 ms on a microsecond counter.
constexpr int64_t kCycleBlock = 1000;
constexpr int64_t kCycleBase = 1000000;

// One host cycle: the calls of the instance run first and of the other one.
struct CCycle
{
    int64_t first;
    int64_t second;
};

// Cycles on time: each starts when due, the second instance 50 us after the first.
CCycle OnTime(int index)
{
    const int64_t due = kCycleBase + index * kCycleBlock;
    return {due, due + 50};
}

// A cycle run back to back after the one before, squeezed: the first instance 40 us after the
// last cycle's second one, the second 70 us after that.
CCycle Squeezed(const CCycle& last)
{
    return {last.second + 40, last.second + 110};
}

// A cycle whose first instance was held up in its work for two blocks after a squeezed start.
CCycle HeldInside(const CCycle& last)
{
    return {last.second + 40, last.second + 40 + 2 * kCycleBlock};
}

TEST(HostCyclesTest, TheOrderLearnedOnTimeCountsTheCyclesSqueezedTogether)
{
    enum class EKind
    {
        onTime,
        squeezed,
        heldInside
    };
    const struct
    {
        const char* name;
        std::vector<EKind> cycles;
        // Known once the last cycle ran.
        bool isOrderKnown;
    } kCases[] = {
        {"on time", {EKind::onTime, EKind::onTime, EKind::onTime}, true},
        {"squeezed after cycles on time",
         {EKind::onTime, EKind::onTime, EKind::onTime, EKind::squeezed, EKind::squeezed},
         true},
        {"one cycle held inside its first instance after cycles on time",
         {EKind::onTime, EKind::onTime, EKind::onTime, EKind::squeezed, EKind::heldInside,
          EKind::squeezed},
         true},
        {"squeezed from the start",
         {EKind::onTime, EKind::squeezed, EKind::squeezed, EKind::squeezed},
         false},
    };
    for (const auto& c : kCases)
    {
        for (const bool isSenderFirst : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) +
                         (isSenderFirst ? ", sender first" : ", receiver first"));
            CHostCycles cycles;
            CCycle cycle{};
            int64_t lastCall = -1;
            int64_t callBeforeLast = -1;
            for (size_t index = 0; index < c.cycles.size(); ++index)
            {
                const EKind kind = c.cycles[index];
                cycle = kind == EKind::onTime     ? OnTime(static_cast<int>(index))
                        : kind == EKind::squeezed ? Squeezed(cycle)
                                                  : HeldInside(cycle);
                const int64_t call = isSenderFirst ? cycle.first : cycle.second;
                cycles.TakePull(isSenderFirst ? cycle.second : cycle.first);
                // The receiver learns from each call once a pull came after it.
                if (isSenderFirst)
                    cycles.Learn(call, kCycleBlock);
                else if (lastCall >= 0)
                    cycles.Learn(lastCall, kCycleBlock);
                callBeforeLast = lastCall;
                lastCall = call;
            }
            // The newest call that a pull followed, seen at the last cycle's pull: the cycle's own
            // when the sender runs first, the one before otherwise.
            const int64_t seen = isSenderFirst ? lastCall : callBeforeLast;
            const int64_t expected = c.isOrderKnown ? (isSenderFirst ? 0 : 1) : -1;
            EXPECT_EQ(cycles.CountBlocksSince(seen), expected);
            if (!c.isOrderKnown)
                continue;
            // A new stream learns anew.
            cycles.ForgetOrder();
            EXPECT_EQ(cycles.CountBlocksSince(seen), -1);
        }
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO

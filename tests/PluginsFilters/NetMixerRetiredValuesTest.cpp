// The hand-over of the values the mixer's audio thread lets go of.
#include "PluginsFilters/NetMixerRetiredValues.h"

#include "Mirren/Audio/PluginHost/MIDIRoutingTableValue.h"
#include "Mirren/Core/RefCountItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

namespace PluginsFilters
{
namespace
{

using INetMixerRetiredValuesValue = Mirren::DataModel::Objects::IDynamicPropertyValue;
using Mirren::Audio::DSP::SharedCustomProperty;

class CCountedValue : public Mirren::Audio::MIDI::CMIDIRoutingTable
{
public:
    explicit CCountedValue(std::atomic<int>& freedCount) : freedCount(freedCount) {}
    ~CCountedValue() override { ++freedCount; }

private:
    std::atomic<int>& freedCount;
};

// A value whose only reference is the returned one.
SharedCustomProperty* MakeValue(std::atomic<int>& freedCount)
{
    Mirren::Core::OwnedPtr<const INetMixerRetiredValuesValue> owned(new CCountedValue(freedCount));
    return Mirren::Core::MTRefCountItem<const INetMixerRetiredValuesValue&>::Create(
        std::move(owned));
}

TEST(NetMixerRetiredValuesTest, HeldUntilReleasedAndAFullRingRefusesWithoutReleasing)
{
    std::atomic<int> freedCount{0};
    CNetMixerRetiredValues retired;
    EXPECT_TRUE(retired.Retire(nullptr));
    EXPECT_EQ(retired.GetCount(), 0);
    for (int value = 0; value < CNetMixerRetiredValues::kCapacity; ++value)
        EXPECT_TRUE(retired.Retire(MakeValue(freedCount)));
    EXPECT_EQ(retired.GetCount(), CNetMixerRetiredValues::kCapacity);
    EXPECT_FALSE(retired.HasRoom());
    EXPECT_EQ(freedCount.load(), 0);
    // Full: the one more is refused and stays the caller's, untouched.
    SharedCustomProperty* more = MakeValue(freedCount);
    EXPECT_FALSE(retired.Retire(more));
    EXPECT_EQ(more->GetRefCount(), 1);
    EXPECT_EQ(freedCount.load(), 0);
    retired.ReleaseAll();
    EXPECT_EQ(freedCount.load(), CNetMixerRetiredValues::kCapacity);
    EXPECT_EQ(retired.GetCount(), 0);
    EXPECT_TRUE(retired.Retire(more));
    // The ring is reused after a wrap, and the destructor releases what is left.
    {
        CNetMixerRetiredValues others;
        for (int value = 0; value < 3; ++value)
            EXPECT_TRUE(others.Retire(MakeValue(freedCount)));
    }
    EXPECT_EQ(freedCount.load(), CNetMixerRetiredValues::kCapacity + 3);
    retired.ReleaseAll();
    EXPECT_EQ(freedCount.load(), CNetMixerRetiredValues::kCapacity + 4);
}

TEST(NetMixerRetiredValuesTest, RetiringAndReleasingThreadsAtOnce)
{
    constexpr int kValues = 2000;
    std::atomic<int> freedCount{0};
    std::atomic<bool> done{false};
    {
        CNetMixerRetiredValues retired;
        std::thread releaser(
            [&]
            {
                while (!done.load())
                    retired.ReleaseAll();
            });
        for (int value = 0; value < kValues; ++value)
        {
            SharedCustomProperty* item = MakeValue(freedCount);
            // A full ring refuses: the retiring side keeps the value until the releaser
            // makes room.
            while (!retired.Retire(item))
                std::this_thread::yield();
        }
        done.store(true);
        releaser.join();
    }
    EXPECT_EQ(freedCount.load(), kValues);
}

} // namespace
} // namespace PluginsFilters

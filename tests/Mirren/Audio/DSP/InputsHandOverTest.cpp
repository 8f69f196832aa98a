// The audio side of a background job's input hand-over: changes the state refuses are held and
// go with a later block, newer changes behind them, and a held shared value that a newer change
// replaces is let go by the worker, never by the audio side.
#include "Mirren/Audio/DSP/InputsHandOver.h"

#include "Mirren/Audio/DSP/BackgroundProcessingState.h"
#include "Mirren/Core/RefCountItem.h"

#include "FakeFilterInputs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::CFakeFilterInputs;

// A shared text of the test's, which records whether its last reference went while the audio
// side was handing inputs over.
class CHandOverText final : public Core::IRefCountItem<const char*>
{
public:
    CHandOverText(const char* text, const bool& isAudioSide) : text(text), isAudioSide(isAudioSide)
    {
    }
    void AddRef() override { ++count; }
    void Release() override
    {
        if (--count == 0)
            freedOnTheAudioSide = isAudioSide;
    }
    [[nodiscard]] int32_t GetRefCount() const override { return count.load(); }
    [[nodiscard]] const char* Get() const override { return text.c_str(); }

    std::optional<bool> freedOnTheAudioSide;

private:
    const std::string text;
    const bool& isAudioSide;
    // The test's own reference is the first.
    std::atomic<int32_t> count{1};
};

class InputsHandOverTest : public ::testing::Test
{
protected:
    InputsHandOverTest() : filter({0.0}, 1, 0, 0, 0)
    {
        state.Setup(2, 64, 4);
        state.PropagateInfo(filter);
        handOver.ResizeFor(filter);
        source.ResizeFor(filter);
    }

    // The source's text changes to text, which the test keeps no reference of; the hand-over
    // runs as the audio side. True when the change reached the state.
    bool Change(CHandOverText& text)
    {
        source.GetStringsValues().SetAt(0, &text);
        source.GetDirty(kInputKindStrings).GetAt(0).SetDirty();
        text.Release();
        isAudioSide = true;
        const bool isForwarded = handOver.Forward(state, source);
        isAudioSide = false;
        source.ClearDirty();
        return isForwarded;
    }
    bool ForwardHeld()
    {
        isAudioSide = true;
        const bool isForwarded = handOver.ForwardHeld(state);
        isAudioSide = false;
        return isForwarded;
    }
    // The worker takes what is pending and lets go of what it applied.
    std::string Acquire()
    {
        state.AcquireSamples(0);
        const SharedText* text = state.GetWorkerBuffer().properties.GetStringsValues().GetAt(0);
        const std::string taken = text != nullptr ? text->Get() : "";
        state.ReleaseWorkerValues();
        return taken;
    }

    bool isAudioSide = false;
    CFakeFilterInputs filter;
    CFilterProperties source;
    CBackgroundProcessingState state;
    CInputsHandOver handOver;
};

// The state refuses a fifth replacement until its worker has taken the four it keeps: the change
// is held, and a newer one replaces it in the hand-over while the source, its only other holder,
// has moved on. That held value goes with the worker, and the newest change reaches it.
TEST_F(InputsHandOverTest, AHeldValueThatANewerChangeReplacesIsLetGoByTheWorker)
{
    CHandOverText first("1", isAudioSide);
    CHandOverText second("2", isAudioSide);
    CHandOverText third("3", isAudioSide);
    CHandOverText fourth("4", isAudioSide);
    CHandOverText fifth("5", isAudioSide);
    CHandOverText held("held", isAudioSide);
    CHandOverText newer("newer", isAudioSide);
    for (CHandOverText* text : {&first, &second, &third, &fourth, &fifth})
        ASSERT_TRUE(Change(*text)) << text->Get();
    EXPECT_FALSE(Change(held)) << "the state's room is full";
    ASSERT_TRUE(handOver.IsHolding());
    EXPECT_FALSE(Change(newer));
    EXPECT_FALSE(held.freedOnTheAudioSide.has_value()) << "the hand-over keeps it";

    EXPECT_EQ(Acquire(), "5");
    EXPECT_TRUE(ForwardHeld());
    EXPECT_FALSE(held.freedOnTheAudioSide.has_value()) << "the state keeps it for the worker";
    EXPECT_EQ(Acquire(), "newer");
    EXPECT_EQ(held.freedOnTheAudioSide, std::optional<bool>(false)) << "the worker let it go";
    for (CHandOverText* text : {&first, &second, &third, &fourth, &fifth})
        EXPECT_EQ(text->freedOnTheAudioSide, std::optional<bool>(false)) << text->Get();
    source.ReleaseValues();
    EXPECT_EQ(newer.freedOnTheAudioSide, std::optional<bool>(false));
}

// While the state refuses, four held values may be replaced and kept for the worker; a change
// beyond that room is still taken, the held value it replaces being let go there, so that the
// newest change always reaches the worker.
TEST_F(InputsHandOverTest, ChangesBeyondTheRoomAreTakenAndTheNewestReachesTheWorker)
{
    CHandOverText waiting[] = {{"1", isAudioSide}, {"2", isAudioSide}, {"3", isAudioSide},
                               {"4", isAudioSide}, {"5", isAudioSide}};
    for (CHandOverText& text : waiting)
        ASSERT_TRUE(Change(text)) << text.Get();
    CHandOverText held[] = {{"a", isAudioSide}, {"b", isAudioSide}, {"c", isAudioSide},
                            {"d", isAudioSide}, {"e", isAudioSide}, {"f", isAudioSide},
                            {"g", isAudioSide}};
    for (CHandOverText& text : held)
        EXPECT_FALSE(Change(text)) << text.Get();
    // "a" to "d" fill the room; "e" and "f" are let go as newer ones replace them.
    for (int index = 0; index < 4; ++index)
        EXPECT_FALSE(held[index].freedOnTheAudioSide.has_value()) << held[index].Get();

    EXPECT_EQ(Acquire(), "5");
    EXPECT_TRUE(ForwardHeld());
    EXPECT_EQ(Acquire(), "g") << "the newest change";
    source.ReleaseValues();
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(held[index].freedOnTheAudioSide, std::optional<bool>(false)) << held[index].Get();
}

} // namespace
} // namespace Mirren::Audio::DSP

// The undo history over a small state: steps recorded only on change, the redo branch, the
// bound on the number of states, incremental restores that touch only what changed, nested
// objects, the "Undo" context and the notifications.
#include "Mirren/Serialization/IncrementalHistoryManager.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/IncrementalDataBuffer.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/Serialize.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Mirren::Serialization
{
namespace
{

constexpr const char* kContext = "ApplicativeContext";

[[nodiscard]] std::string GetContext(const Containers::IConstNamedAttributes* attributes)
{
    const char* value = attributes == nullptr ? nullptr : attributes->GetValue(kContext);
    return value == nullptr ? std::string("(none)") : std::string(value);
}

// What the state saw of the streams it was handed.
struct CLog
{
    std::vector<std::string> readNames;
    std::vector<std::string> saveContexts;
    std::vector<std::string> restoreContexts;
    std::vector<bool> incrementalReads;
    std::vector<bool> restoringFlags;
};

// Reads an Int32 entry: a missing one is kept from an incremental stream, a failure otherwise.
[[nodiscard]] bool ReadCounted(IReadDataStream& stream, const std::string& prefix, const char* name,
                               int32_t& value, CLog& log)
{
    if (stream.ReadInt32(name, value))
    {
        log.readNames.push_back(prefix + name);
        return true;
    }
    return stream.IsIncremental();
}

// A nested object of two numbers that logs every entry it reads.
struct CPosition : public virtual ISerializable
{
    int32_t x = 0;
    int32_t y = 0;
    CLog* log = nullptr;

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        log->saveContexts.push_back("position:" + GetContext(stream.GetAttributes()));
        return stream.WriteInt32("x", x) && stream.WriteInt32("y", y);
    }
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        log->restoreContexts.push_back("position:" + GetContext(stream.GetAttributes()));
        const bool hasX = ReadCounted(stream, "position.", "x", x, *log);
        const bool hasY = ReadCounted(stream, "position.", "y", y, *log);
        return hasX && hasY;
    }
};

// The target: three numbers and a nested position.
struct CState : public virtual ISerializable
{
    std::map<std::string, int32_t> values{{"a", 1}, {"b", 2}, {"c", 3}};
    CPosition position;
    mutable CLog log;
    const IHistoryManager* history = nullptr;
    bool isWriteFailing = false;
    // Asked of the history from inside DeSerialize, to show that it is refused.
    IHistoryManager* saveDuringRestore = nullptr;

    CState() { position.log = &log; }

    [[nodiscard]] bool Serialize(IWriteDataStream& stream) const override
    {
        log.saveContexts.push_back(GetContext(stream.GetAttributes()));
        bool isWritten = true;
        for (const auto& [name, value] : values)
            isWritten = stream.WriteInt32(name.c_str(), value) && isWritten;
        isWritten = stream.WriteObject("position", position) && isWritten;
        return isWritten && !isWriteFailing;
    }
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override
    {
        log.restoreContexts.push_back(GetContext(stream.GetAttributes()));
        log.incrementalReads.push_back(stream.IsIncremental());
        log.restoringFlags.push_back(history != nullptr && history->IsRestoring());
        if (saveDuringRestore != nullptr)
        {
            EXPECT_FALSE(saveDuringRestore->SaveState());
            saveDuringRestore->Clear();
        }
        bool isRead = true;
        for (auto& [name, value] : values)
            isRead = ReadCounted(stream, "", name.c_str(), value, log) && isRead;
        if (!stream.ReadObject("position", position) && !stream.IsIncremental())
            isRead = false;
        return isRead;
    }

    void Set(int32_t a, int32_t b, int32_t c, int32_t x, int32_t y)
    {
        values = {{"a", a}, {"b", b}, {"c", c}};
        position.x = x;
        position.y = y;
    }
    [[nodiscard]] std::vector<int32_t> Get() const
    {
        return {values.at("a"), values.at("b"), values.at("c"), position.x, position.y};
    }
};

struct CCounter : public virtual Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

class IncrementalHistoryManagerTest : public ::testing::Test
{
protected:
    IncrementalHistoryManagerTest()
    {
        state.history = &history;
        history.GetCanUndoChangedEvent().AddListener(undoChanged);
        history.GetCanRedoChangedEvent().AddListener(redoChanged);
        history.GetStateSavedEvent().AddListener(saved);
    }
    ~IncrementalHistoryManagerTest() override
    {
        history.GetCanUndoChangedEvent().RemoveListener(undoChanged);
        history.GetCanRedoChangedEvent().RemoveListener(redoChanged);
        history.GetStateSavedEvent().RemoveListener(saved);
    }

    // Saves the states 1, 2, 3 ... (all of "a", "b", "c" and the position take the number).
    void SaveNumberedStates(int count)
    {
        for (int32_t n = 1; n <= count; ++n)
        {
            state.Set(n, n, n, n, n);
            ASSERT_TRUE(history.SaveState());
        }
    }

    CState state;
    CIncrementalHistoryManager history{&state};
    CCounter undoChanged;
    CCounter redoChanged;
    CCounter saved;
};

TEST_F(IncrementalHistoryManagerTest, EmptyHistoryRefusesStepsWithoutHarm)
{
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Undo());
    EXPECT_FALSE(history.Redo());
    history.Clear();
    EXPECT_EQ(history.GetStateCount(), 0u);
    EXPECT_TRUE(state.log.restoreContexts.empty());
    EXPECT_EQ(undoChanged.count + redoChanged.count + saved.count, 0);

    CIncrementalHistoryManager withoutTarget(nullptr);
    EXPECT_FALSE(withoutTarget.SaveState());
    EXPECT_FALSE(withoutTarget.UpdateState());
    EXPECT_EQ(withoutTarget.GetStateCount(), 0u);
    EXPECT_FALSE(withoutTarget.Undo());
}

TEST_F(IncrementalHistoryManagerTest, UnchangedStateAddsNoStepAndChangedOneSharesTheRest)
{
    ASSERT_TRUE(history.SaveState());
    ASSERT_TRUE(history.SaveState());
    EXPECT_EQ(history.GetStateCount(), 1u);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(saved.count, 1);
    EXPECT_EQ(undoChanged.count, 0);

    state.values["b"] = 20;
    ASSERT_TRUE(history.SaveState());
    EXPECT_EQ(history.GetStateCount(), 2u);
    EXPECT_TRUE(history.CanUndo());
    EXPECT_EQ(saved.count, 2);
    EXPECT_EQ(undoChanged.count, 1);

    const CIncrementalMemDataObject& first = *history.GetState(0);
    const CIncrementalMemDataObject& second = *history.GetState(1);
    EXPECT_FALSE(second.SharesEntry("b", first));
    for (const char* name : {"a", "c", "position"})
    {
        SCOPED_TRACE(name);
        // The nested position did not change either: it is shared whole.
        EXPECT_TRUE(second.SharesEntry(name, first));
        EXPECT_EQ(first.GetEntryUseCount(name), 2);
    }
}

TEST_F(IncrementalHistoryManagerTest, UndoAndRedoRestoreWholeStates)
{
    SaveNumberedStates(3);
    EXPECT_EQ(undoChanged.count, 1);

    const struct
    {
        bool isUndo;
        bool isStepTaken;
        int32_t number;
        bool canUndo;
        bool canRedo;
    } kSteps[] = {
        {true, true, 2, true, true},  {true, true, 1, false, true},  {true, false, 1, false, true},
        {false, true, 2, true, true}, {false, true, 3, true, false}, {false, false, 3, true, false},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.number);
        EXPECT_EQ(step.isUndo ? history.Undo() : history.Redo(), step.isStepTaken);
        EXPECT_EQ(state.Get(), std::vector<int32_t>(5, step.number));
        EXPECT_EQ(history.CanUndo(), step.canUndo);
        EXPECT_EQ(history.CanRedo(), step.canRedo);
    }
    // Undo became impossible and possible again; redo possible, then impossible.
    EXPECT_EQ(undoChanged.count, 3);
    EXPECT_EQ(redoChanged.count, 2);
    for (const bool isIncremental : state.log.incrementalReads)
        EXPECT_FALSE(isIncremental);
}

TEST_F(IncrementalHistoryManagerTest, NewStateAfterUndoDropsTheRedoBranch)
{
    SaveNumberedStates(3);
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(history.CanRedo());
    const int redoChangesBefore = redoChanged.count;

    state.Set(7, 7, 7, 7, 7);
    ASSERT_TRUE(history.SaveState());
    EXPECT_EQ(history.GetStateCount(), 2u);
    EXPECT_EQ(history.GetPosition(), 1u);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Redo());
    EXPECT_EQ(redoChanged.count, redoChangesBefore + 1);

    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(state.Get(), std::vector<int32_t>(5, 1));
}

TEST_F(IncrementalHistoryManagerTest, MaximumDropsTheOldestStates)
{
    history.SetMaxStates(2);
    SaveNumberedStates(3);
    EXPECT_EQ(history.GetStateCount(), 2u);
    int32_t a = 0;
    const CIncrementalMemDataObject& oldest = *history.GetState(0);
    ASSERT_TRUE(oldest.FindValue("a")->ReadInt32(a));
    EXPECT_EQ(a, 2);
    EXPECT_EQ(oldest.GetReference(), nullptr);

    history.SetIncrementalRestore(true);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(state.Get(), std::vector<int32_t>(5, 2));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo());

    // A lower bound than the number held is reached at the next save, not one state per save.
    history.SetMaxStates(CIncrementalHistoryManager::kUnlimitedStates);
    ASSERT_TRUE(history.Redo());
    SaveNumberedStates(6);
    EXPECT_EQ(history.GetStateCount(), 8u);
    history.SetMaxStates(3);
    state.Set(9, 9, 9, 9, 9);
    ASSERT_TRUE(history.SaveState());
    EXPECT_EQ(history.GetStateCount(), 3u);
    EXPECT_EQ(history.GetPosition(), 2u);
}

TEST_F(IncrementalHistoryManagerTest, MaximumOfZeroRecordsNothing)
{
    history.SetMaxStates(0);
    SaveNumberedStates(2);
    EXPECT_EQ(history.GetStateCount(), 0u);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(undoChanged.count + redoChanged.count + saved.count, 0);
}

TEST_F(IncrementalHistoryManagerTest, IncrementalRestoreReadsOnlyTheChangedEntries)
{
    history.SetIncrementalRestore(true);
    state.Set(1, 2, 3, 4, 5);
    ASSERT_TRUE(history.SaveState());

    const struct
    {
        const char* label;
        std::vector<int32_t> next;
        std::vector<std::string> readNames;
        bool isIncremental;
    } kCases[] = {
        {"one number", {1, 9, 3, 4, 5}, {"b"}, true},
        {"nested number", {1, 2, 3, 4, 9}, {"position.y"}, true},
        {"number and nested", {9, 2, 3, 9, 5}, {"a", "position.x"}, true},
        {"everything", {6, 7, 8, 9, 10}, {"a", "b", "c", "position.x", "position.y"}, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        state.Set(c.next[0], c.next[1], c.next[2], c.next[3], c.next[4]);
        ASSERT_TRUE(history.SaveState());

        state.log = CLog();
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(state.Get(), std::vector<int32_t>({1, 2, 3, 4, 5}));
        EXPECT_EQ(state.log.readNames, c.readNames);
        EXPECT_EQ(state.log.incrementalReads, std::vector<bool>{c.isIncremental});

        state.log = CLog();
        ASSERT_TRUE(history.Redo());
        EXPECT_EQ(state.Get(), c.next);
        EXPECT_EQ(state.log.readNames, c.readNames);

        ASSERT_TRUE(history.Undo());
    }
}

TEST_F(IncrementalHistoryManagerTest, TargetSeesTheUndoContextAndTheRestoringFlag)
{
    for (const bool isIncremental : {false, true})
    {
        SCOPED_TRACE(isIncremental);
        history.Clear();
        history.SetIncrementalRestore(isIncremental);
        state.log = CLog();
        SaveNumberedStates(2);
        EXPECT_EQ(state.log.saveContexts,
                  std::vector<std::string>({"Undo", "position:Undo", "Undo", "position:Undo"}));
        EXPECT_FALSE(history.IsRestoring());

        state.saveDuringRestore = &history;
        ASSERT_TRUE(history.Undo());
        state.saveDuringRestore = nullptr;
        EXPECT_EQ(state.log.restoreContexts, std::vector<std::string>({"Undo", "position:Undo"}));
        EXPECT_EQ(state.log.restoringFlags, std::vector<bool>{true});
        EXPECT_FALSE(history.IsRestoring());
        // The save and the clear asked for during the restore were refused.
        EXPECT_EQ(history.GetStateCount(), 2u);
        EXPECT_TRUE(history.CanRedo());
    }
}

TEST_F(IncrementalHistoryManagerTest, FailedWriteRecordsNothing)
{
    SaveNumberedStates(1);
    state.Set(5, 5, 5, 5, 5);
    state.isWriteFailing = true;
    EXPECT_FALSE(history.SaveState());
    EXPECT_EQ(history.GetStateCount(), 1u);
    EXPECT_FALSE(history.UpdateState());
    int32_t a = 0;
    ASSERT_TRUE(history.GetState(0)->FindValue("a")->ReadInt32(a));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(saved.count, 1);
}

TEST_F(IncrementalHistoryManagerTest, UpdateStateRewritesTheCurrentState)
{
    ASSERT_TRUE(history.UpdateState());
    EXPECT_EQ(history.GetStateCount(), 1u);
    SaveNumberedStates(2);
    const int savedBefore = saved.count;

    state.Set(1, 2, 2, 2, 8);
    ASSERT_TRUE(history.UpdateState());
    EXPECT_EQ(history.GetStateCount(), 3u);
    EXPECT_EQ(saved.count, savedBefore);

    history.SetIncrementalRestore(true);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(state.Get(), std::vector<int32_t>(5, 1));
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(state.Get(), std::vector<int32_t>({1, 2, 2, 2, 8}));
}

// Values changed after their step was recorded (as a host changes them) are taken into the
// states around the current one that held them unchanged up to it: an undo or redo then hands
// back only what its own step changed, and where a step changed the value itself, undoing that
// step still gives back the value from before it.
TEST_F(IncrementalHistoryManagerTest, UpdateStateCarriesChangedValuesIntoTheStatesThatHeldThem)
{
    history.SetIncrementalRestore(true);
    state.Set(1, 2, 3, 4, 5);
    ASSERT_TRUE(history.SaveState());
    state.values["b"] = 20;
    ASSERT_TRUE(history.SaveState());
    state.values["c"] = 30;
    ASSERT_TRUE(history.SaveState());
    ASSERT_TRUE(history.Undo());
    const int savedBefore = saved.count;

    // "a" and the position's y changed where no step did, "b" where the current step did.
    state.Set(7, 21, 3, 4, 9);
    ASSERT_TRUE(history.UpdateState());
    EXPECT_EQ(history.GetStateCount(), 3u);
    EXPECT_EQ(history.GetPosition(), 1u);
    EXPECT_EQ(saved.count, savedBefore);
    for (const char* name : {"a", "position"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(history.GetState(0)->SharesEntry(name, *history.GetState(1)));
        EXPECT_TRUE(history.GetState(2)->SharesEntry(name, *history.GetState(1)));
    }

    const struct
    {
        bool isUndo;
        std::vector<int32_t> values;
        std::vector<std::string> readNames;
    } kSteps[] = {
        {true, {7, 2, 3, 4, 9}, {"b"}},
        {false, {7, 21, 3, 4, 9}, {"b"}},
        {false, {7, 21, 30, 4, 9}, {"c"}},
        {true, {7, 21, 3, 4, 9}, {"c"}},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.readNames.front());
        state.log = CLog();
        ASSERT_TRUE(step.isUndo ? history.Undo() : history.Redo());
        EXPECT_EQ(state.Get(), step.values);
        EXPECT_EQ(state.log.readNames, step.readNames);
    }

    // Nothing changed since: the states stay as they are.
    const CIncrementalMemDataObject* const current = history.GetState(1);
    const long uses = current->GetEntryUseCount("position");
    ASSERT_TRUE(history.UpdateState());
    EXPECT_EQ(current->GetEntryUseCount("position"), uses);
    EXPECT_TRUE(current->SharesEntry("position", *history.GetState(0)));
}

// A nested object that one step changed inside keeps that change when a value beside it changes
// later: the older state's object takes the new value in place, so the states that shared the
// object share it still.
TEST_F(IncrementalHistoryManagerTest, UpdateStateCarriesANestedValueIntoAnObjectThatDiffers)
{
    history.SetIncrementalRestore(true);
    state.Set(1, 1, 1, 4, 5);
    ASSERT_TRUE(history.SaveState());
    state.values["a"] = 2;
    ASSERT_TRUE(history.SaveState());
    state.position.x = 40;
    ASSERT_TRUE(history.SaveState());

    state.position.y = 50;
    ASSERT_TRUE(history.UpdateState());
    EXPECT_TRUE(history.GetState(0)->SharesEntry("position", *history.GetState(1)));
    EXPECT_FALSE(history.GetState(1)->SharesEntry("position", *history.GetState(2)));

    state.log = CLog();
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(state.Get(), std::vector<int32_t>({2, 1, 1, 4, 50}));
    EXPECT_EQ(state.log.readNames, std::vector<std::string>{"position.x"});
    state.log = CLog();
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(state.Get(), std::vector<int32_t>({1, 1, 1, 4, 50}));
    EXPECT_EQ(state.log.readNames, std::vector<std::string>{"a"});
}

// UpdateValues takes only the values at the paths it is given into the current state, nested
// ones included, and carries them into the states that held the old ones; a step saved next holds
// only the other changes, and undoing it and the step before gives back only those.
TEST_F(IncrementalHistoryManagerTest, UpdateValuesTakesOnlyTheValuesAtItsPaths)
{
    history.SetIncrementalRestore(true);
    state.Set(1, 2, 3, 4, 5);
    ASSERT_TRUE(history.SaveState());
    state.values["a"] = 10;
    ASSERT_TRUE(history.SaveState());

    // "a" changed by the step going on, "b" and the position's y from outside it.
    state.Set(11, 20, 3, 4, 50);
    ASSERT_TRUE(history.UpdateValues({{"b"}, {"position", "y"}, {"position", "none"}, {"none"}}));
    EXPECT_EQ(history.GetStateCount(), 2u);
    for (const char* name : {"b", "position"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(history.GetState(0)->SharesEntry(name, *history.GetState(1)));
    }
    EXPECT_FALSE(history.GetState(0)->SharesEntry("a", *history.GetState(1)));
    ASSERT_TRUE(history.SaveState());

    const struct
    {
        std::vector<int32_t> values;
        std::vector<std::string> readNames;
    } kUndos[] = {
        {{10, 20, 3, 4, 50}, {"a"}},
        {{1, 20, 3, 4, 50}, {"a"}},
    };
    for (const auto& undo : kUndos)
    {
        SCOPED_TRACE(undo.values.front());
        state.log = CLog();
        ASSERT_TRUE(history.Undo());
        EXPECT_EQ(state.Get(), undo.values);
        EXPECT_EQ(state.log.readNames, undo.readNames);
    }

    // Nothing differs at the paths: the current state stays as it is.
    const long uses = history.GetState(0)->GetEntryUseCount("position");
    EXPECT_TRUE(history.UpdateValues({{"position", "x"}, {"c"}}));
    EXPECT_EQ(history.GetState(0)->GetEntryUseCount("position"), uses);
}

TEST_F(IncrementalHistoryManagerTest, ClearForgetsEverythingAndNotifies)
{
    SaveNumberedStates(3);
    ASSERT_TRUE(history.Undo());
    const int undoBefore = undoChanged.count;
    const int redoBefore = redoChanged.count;
    history.Clear();
    EXPECT_EQ(history.GetStateCount(), 0u);
    EXPECT_EQ(history.GetState(0), nullptr);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(undoChanged.count, undoBefore + 1);
    EXPECT_EQ(redoChanged.count, redoBefore + 1);

    // A new history starts from the cleared one's state without an undo step.
    ASSERT_TRUE(history.SaveState());
    EXPECT_FALSE(history.CanUndo());
}

TEST(IncrementalHistoryManagerLifetimeTest, DestructionNotifiesWhatWasPossible)
{
    CState state;
    CCounter undoChanged;
    {
        CIncrementalHistoryManager history(&state);
        history.GetCanUndoChangedEvent().AddListener(undoChanged);
        ASSERT_TRUE(history.SaveState());
        state.values["a"] = 5;
        ASSERT_TRUE(history.SaveState());
        EXPECT_EQ(undoChanged.count, 1);
        EXPECT_EQ(GetContext(&history.GetAttributes()), "Undo");
    }
    EXPECT_EQ(undoChanged.count, 2);
}

} // namespace
} // namespace Mirren::Serialization

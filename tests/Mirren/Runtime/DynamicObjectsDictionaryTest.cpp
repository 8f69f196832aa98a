// The dictionary of named dynamic objects: lookups, the entry events, who deletes an object on
// each way in and out, and the walks.
#include "Mirren/Runtime/DynamicObjectsDictionary.h"

#include "Mirren/Runtime/DynamicObject.h"

#include "DynamicObjectTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Runtime
{
namespace
{

using Testing::CCountedObject;
using Entry = IConstDynamicObjectsDictionary::Entry;

// Records every entry it is handed and whether the dictionary still found the entry at that
// moment; an action given to it runs after the next record only.
class CEntryRecorder : public Core::TIArgCommand<Entry&>
{
public:
    // One announcement as the listener saw it. The name is copied into a string because the tests
    // read the records after the entry has left the dictionary.
    struct CRecord
    {
        std::string name;
        // Only compared by address. Once an owned entry is removed the object is deleted, so a
        // test must not dereference this pointer.
        IDynamicObject* object;
        // Comes from a lookup made inside the event, which tells whether the dictionary announces
        // a change before or after it takes effect.
        bool wasFound;
    };

    // Binds to the const interface, so the recorder itself can only look entries up. A test that
    // wants to change the dictionary from inside an event does so through an action.
    explicit CEntryRecorder(const IConstDynamicObjectsDictionary& dictionary)
        : dictionary(dictionary)
    {
    }

    void Execute(Entry& entry) override
    {
        // The lookup comes before the action, so wasFound describes the state the dictionary
        // announced, not what the action made of it.
        records.push_back({entry.name, entry.object, dictionary.GetObject(entry.name) != nullptr});
        if (!action)
            return;
        // Moved out first, so that the action may set the next one.
        const std::function<void(Entry&)> act = std::move(action);
        // A moved-from std::function has an unspecified content, so it is emptied explicitly.
        // Doing this after the call instead would wipe out an action set by the running one.
        action = nullptr;
        act(entry);
    }

    // In the order of the events. Tests that reuse a recorder clear this before the step they want
    // to look at.
    std::vector<CRecord> records;
    std::function<void(Entry&)> action;

private:
    // A reference, so the dictionary must outlive the recorder.
    const IConstDynamicObjectsDictionary& dictionary;
};

// A dictionary with recorders on both events.
class DynamicObjectsDictionaryTest : public ::testing::Test
{
protected:
    DynamicObjectsDictionaryTest()
    {
        // Both recorders listen before the test body runs, so the first AddObject of a test is
        // already recorded.
        dictionary.GetEntryAddedEvent().AddListener(added);
        dictionary.GetEntryRemovedEvent().AddListener(removed);
    }

    ~DynamicObjectsDictionaryTest() override
    {
        // The recorders are declared after the dictionary and are therefore destroyed before it.
        // The dictionary's own destruction still announces the remaining entries, so without this
        // step it would call listeners that no longer exist.
        dictionary.GetEntryAddedEvent().RemoveListener(added);
        dictionary.GetEntryRemovedEvent().RemoveListener(removed);
    }

    // Declared first, so it outlives the dictionary that deletes the counted objects.
    int deletions = 0;
    CDynamicObjectsDictionary dictionary;
    // Initialised from the dictionary, so both recorders have to stay declared below it.
    CEntryRecorder added{dictionary};
    CEntryRecorder removed{dictionary};
};

TEST_F(DynamicObjectsDictionaryTest, AddFiresOnceTheEntryIsInPlace)
{
    IDynamicObject* const object = new CCountedObject(deletions);
    // The last argument hands the object over: with true the dictionary deletes it, and the test
    // frees nothing itself.
    EXPECT_TRUE(dictionary.AddObject("knob", object, true));
    EXPECT_EQ(dictionary.GetObject("knob"), object);
    // An ASSERT rather than an EXPECT, because the next lines index the first record.
    ASSERT_EQ(added.records.size(), 1u);
    EXPECT_EQ(added.records[0].name, "knob");
    EXPECT_EQ(added.records[0].object, object);
    // The lookup inside the event succeeded, so the entry was inserted before the listeners were
    // called.
    EXPECT_TRUE(added.records[0].wasFound);
    EXPECT_TRUE(removed.records.empty());
}

TEST_F(DynamicObjectsDictionaryTest, LookupsByName)
{
    IDynamicObject* const knob = new CCountedObject(deletions);
    IDynamicObject* const fader = new CCountedObject(deletions);
    ASSERT_TRUE(dictionary.AddObject("knob", knob, true));
    ASSERT_TRUE(dictionary.AddObject("fader", fader, true));
    const struct
    {
        // The misses cover another case, a proper prefix of a stored name, an empty name and a
        // null pointer, which is answered like an unknown name.
        const char* name;
        IDynamicObject* expected;
    } kCases[] = {
        {"knob", knob},   {"fader", fader}, {"Knob", nullptr}, // names compare byte for byte
        {"kno", nullptr}, {"", nullptr},    {nullptr, nullptr},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name == nullptr ? "(null)" : c.name);
        EXPECT_EQ(dictionary.GetObject(c.name), c.expected);
    }
}

TEST_F(DynamicObjectsDictionaryTest, RefusedObjectIsDeletedOnlyWhenHandedOver)
{
    // Holds the name "knob" for the whole test, so the two duplicate rows collide with it.
    IDynamicObject* const first = new CCountedObject(deletions);
    ASSERT_TRUE(dictionary.AddObject("knob", first, true));
    // Forgets the announcement of the first object, so that a record seen later can only come from
    // a refused add.
    added.records.clear();
    const struct
    {
        const char* label;
        const char* name;
        bool owned;
    } kCases[] = {
        {"duplicate name, owned", "knob", true}, {"duplicate name, not owned", "knob", false},
        {"empty name, owned", "", true},         {"empty name, not owned", "", false},
        {"null name, owned", nullptr, true},     {"null name, not owned", nullptr, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        // A counter of its own for each row keeps the deletion of the refused object apart from
        // that of the first one, which is counted in deletions.
        int refusedDeletions = 0;
        auto* const refused = new CCountedObject(refusedDeletions);
        EXPECT_FALSE(dictionary.AddObject(c.name, refused, c.owned));
        // Handing over takes effect even when the add is refused: an owned object is deleted at
        // once, giving 1, while one that is not owned is left to the caller, giving 0.
        EXPECT_EQ(refusedDeletions, c.owned ? 1 : 0);
        EXPECT_TRUE(added.records.empty());
        EXPECT_EQ(dictionary.GetObject("knob"), first);
        // Only the rows without ownership still have a live object here; deleting it in the others
        // would be a second delete.
        if (!c.owned)
            delete refused;
    }
    // The name is valid and free, so the null object alone causes this refusal.
    EXPECT_FALSE(dictionary.AddObject("empty slot", nullptr, true));
    EXPECT_EQ(dictionary.GetObject("empty slot"), nullptr);
    EXPECT_TRUE(added.records.empty());
    // The first object survived every refused attempt to take its name.
    EXPECT_EQ(deletions, 0);
}

TEST_F(DynamicObjectsDictionaryTest, RemoveFiresWhileTheEntryIsFoundThenDeletesOwnedObjects)
{
    IDynamicObject* const owned = new CCountedObject(deletions);
    int borrowedDeletions = 0;
    // Lives on the stack, so the dictionary must never delete it; its own counter would show an
    // attempt.
    CCountedObject borrowed(borrowedDeletions);
    ASSERT_TRUE(dictionary.AddObject("owned", owned, true));
    ASSERT_TRUE(dictionary.AddObject("borrowed", &borrowed, false));
    // The object must still be alive while its removal is announced.
    removed.action = [this](Entry&) { EXPECT_EQ(deletions, 0); };

    // The action set above runs for this removal only. It must not run for the second one, when
    // deletions is already 1.
    dictionary.RemoveObject("owned");
    ASSERT_EQ(removed.records.size(), 1u);
    EXPECT_EQ(removed.records[0].name, "owned");
    EXPECT_EQ(removed.records[0].object, owned);
    // Removal is announced before the entry is taken out, the mirror image of adding, where the
    // entry is in place first.
    EXPECT_TRUE(removed.records[0].wasFound);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(dictionary.GetObject("owned"), nullptr);

    dictionary.RemoveObject("borrowed");
    ASSERT_EQ(removed.records.size(), 2u);
    EXPECT_EQ(removed.records[1].object, &borrowed);
    // The entry is gone but the object is not: without ownership, removal only forgets the
    // pointer.
    EXPECT_EQ(borrowedDeletions, 0);
    EXPECT_EQ(dictionary.GetObject("borrowed"), nullptr);

    // Removing a name that is no longer there, or a null name, is silent: the count stays at 2.
    dictionary.RemoveObject("owned");
    dictionary.RemoveObject(nullptr);
    EXPECT_EQ(removed.records.size(), 2u);
}

TEST_F(DynamicObjectsDictionaryTest, DetachHandsTheObjectBackWithItsFlag)
{
    const struct
    {
        const char* name;
        bool owned;
    } kCases[] = {{"owned", true}, {"borrowed", false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        removed.records.clear();
        IDynamicObject* const object = new CCountedObject(deletions);
        ASSERT_TRUE(dictionary.AddObject(c.name, object, c.owned));
        // Starts as the opposite of the expected value, so the check below passes only if
        // DetachObject really writes the flag. For the "owned" row it starts as false and must
        // become true.
        bool wasOwned = !c.owned;
        EXPECT_EQ(dictionary.DetachObject(c.name, &wasOwned), object);
        EXPECT_EQ(wasOwned, c.owned);
        ASSERT_EQ(removed.records.size(), 1u);
        EXPECT_EQ(removed.records[0].object, object);
        EXPECT_TRUE(removed.records[0].wasFound);
        EXPECT_EQ(dictionary.GetObject(c.name), nullptr);
        // Detaching deletes nothing, even for an owned entry. From here on the object belongs to
        // the caller in both rows.
        EXPECT_EQ(deletions, 0);
        delete object;
        // The delete above raised the counter to 1; the next row expects to start from 0.
        deletions = 0;
    }

    removed.records.clear();
    // A failed detach must leave the caller's flag as it was, so this has to be true still after
    // both calls.
    bool untouched = true;
    EXPECT_EQ(dictionary.DetachObject("absent", &untouched), nullptr);
    EXPECT_EQ(dictionary.DetachObject(nullptr, &untouched), nullptr);
    EXPECT_TRUE(untouched);
    EXPECT_TRUE(removed.records.empty());
}

TEST_F(DynamicObjectsDictionaryTest, ListenerRemovingTheEntryItselfDeletesItOnce)
{
    IDynamicObject* const object = new CCountedObject(deletions);
    ASSERT_TRUE(dictionary.AddObject("knob", object, true));
    // The outer removal announces the entry, and this action removes the same entry from inside
    // the event. The inner call deletes the object, so the outer one must notice that the entry is
    // gone and not delete it again.
    removed.action = [this](Entry& entry) { dictionary.RemoveObject(entry.name); };
    dictionary.RemoveObject("knob");
    // The nested removal skips the listener that is still running.
    EXPECT_EQ(removed.records.size(), 1u);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(dictionary.GetObject("knob"), nullptr);

    ASSERT_TRUE(dictionary.AddObject("knob", new CCountedObject(deletions), true));
    // The recorder dropped its action after running it, so it has to be set again for the detach.
    removed.action = [this](Entry& entry) { dictionary.RemoveObject(entry.name); };
    bool wasOwned = false;
    // The listener deleted the object already: nothing is handed back.
    EXPECT_EQ(dictionary.DetachObject("knob", &wasOwned), nullptr);
    // The flag keeps its initial value, as it does for a name that was never there.
    EXPECT_FALSE(wasOwned);
    // One deletion from the first half of the test and one from the listener during the detach.
    EXPECT_EQ(deletions, 2);
}

TEST_F(DynamicObjectsDictionaryTest, ClearAnnouncesEveryEntryAndDeletesOwnedObjects)
{
    int borrowedDeletions = 0;
    CCountedObject borrowed(borrowedDeletions);
    // A set, so the comparison with the announced names does not depend on the order in which
    // Clear visits the entries.
    const std::set<std::string> kNames = {"a", "b", "c", "borrowed"};
    for (const std::string& name : kNames)
    {
        IDynamicObject* const object =
            name == "borrowed" ? &borrowed : new CCountedObject(deletions);
        // Ownership follows the name: the three allocated objects are handed over, the stack
        // object is not.
        ASSERT_TRUE(dictionary.AddObject(name.c_str(), object, name != "borrowed"));
    }
    dictionary.Clear();

    std::set<std::string> announced;
    for (const auto& record : removed.records)
    {
        announced.insert(record.name);
        // No listener can reach an entry of the cleared content, deleted or not.
        EXPECT_FALSE(record.wasFound);
    }
    // The set of names alone would hide an entry announced twice, so the number of records is
    // checked as well.
    EXPECT_EQ(removed.records.size(), kNames.size());
    EXPECT_EQ(announced, kNames);
    // Four entries were cleared and three of them were owned.
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(borrowedDeletions, 0);
    for (const std::string& name : kNames)
        EXPECT_EQ(dictionary.GetObject(name.c_str()), nullptr);

    // The dictionary stays usable.
    ASSERT_TRUE(dictionary.AddObject("a", &borrowed, false));
    EXPECT_EQ(dictionary.GetObject("a"), &borrowed);
}

// Does without the fixture, whose destructor detaches its recorders before the dictionary goes.
// Here the listener stays attached through the destruction.
TEST(DynamicObjectsDictionaryDestructionTest, FiresOneRemovedEventPerEntry)
{
    // Collects names only: a listener must not ask a dictionary that is being destroyed.
    class CNameCollector : public Core::TIArgCommand<Entry&>
    {
    public:
        void Execute(Entry& entry) override { names.insert(entry.name); }
        // A multiset keeps repeated names, so a second event for the same entry would make the
        // comparison fail.
        std::multiset<std::string> names;
    } collector;
    int deletions = 0;
    {
        CDynamicObjectsDictionary dictionary;
        for (const char* name : {"a", "b", "c"})
            ASSERT_TRUE(dictionary.AddObject(name, new CCountedObject(deletions), true));
        // Never removed again. The collector is declared outside this block and so is still alive
        // when the dictionary's destructor calls it.
        dictionary.GetEntryRemovedEvent().AddListener(collector);
    }
    EXPECT_EQ(collector.names, (std::multiset<std::string>{"a", "b", "c"}));
    EXPECT_EQ(deletions, 3);
}

TEST_F(DynamicObjectsDictionaryTest, WalksShareOneOrderOverEveryEntry)
{
    std::set<std::string> expectedNames;
    for (int index = 0; index < 40; ++index)
    {
        const std::string name = "object" + std::to_string(index);
        expectedNames.insert(name);
        ASSERT_TRUE(dictionary.AddObject(name.c_str(), new CCountedObject(deletions), true));
    }
    // The dictionary returns its iterators as raw pointers that the caller has to delete, hence
    // the unique_ptr around each.
    const std::unique_ptr<Containers::IIterator<IDynamicObject>> objects(
        dictionary.CreateIterator());
    const std::unique_ptr<Containers::IConstIterator<IDynamicObject>> constObjects(
        dictionary.CreateConstIterator());
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        dictionary.CreateNamesIterator());
    std::set<std::string> walkedNames;
    // The three walks advance in step, with the names deciding when to stop. The two asserts in
    // the body stop the test if an object walk ends early.
    for (; !names->IsDone(); names->Next(), objects->Next(), constObjects->Next())
    {
        ASSERT_FALSE(objects->IsDone());
        ASSERT_FALSE(constObjects->IsDone());
        walkedNames.insert(names->GetCurrent());
        // Looking the current name up ties the walks together: position by position, the object
        // must be the one stored under that name.
        EXPECT_EQ(objects->GetCurrent(), dictionary.GetObject(names->GetCurrent()));
        EXPECT_EQ(constObjects->GetCurrent(), objects->GetCurrent());
    }
    // Both object walks must end at the same step as the names; one that is not done here would
    // hold more entries than there are names.
    EXPECT_TRUE(objects->IsDone());
    EXPECT_TRUE(constObjects->IsDone());
    // Equal sets mean that none of the 40 names was skipped and no foreign one appeared.
    EXPECT_EQ(walkedNames, expectedNames);

    // Next past the end stays there; First starts over; MoveToEnd ends the walk.
    names->Next();
    EXPECT_TRUE(names->IsDone());
    names->First();
    objects->First();
    ASSERT_FALSE(names->IsDone());
    // After First on both walks the name and the object belong together again.
    EXPECT_EQ(objects->GetCurrent(), dictionary.GetObject(names->GetCurrent()));
    objects->MoveToEnd();
    EXPECT_TRUE(objects->IsDone());
}

TEST_F(DynamicObjectsDictionaryTest, WalksOfAnEmptyDictionaryAreDone)
{
    const std::unique_ptr<Containers::IIterator<IDynamicObject>> objects(
        dictionary.CreateIterator());
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        dictionary.CreateNamesIterator());
    EXPECT_TRUE(objects->IsDone());
    EXPECT_TRUE(names->IsDone());
    // Starting over has no first element to move to, so the walk must still be done.
    objects->First();
    EXPECT_TRUE(objects->IsDone());
}

} // namespace
} // namespace Mirren::Runtime

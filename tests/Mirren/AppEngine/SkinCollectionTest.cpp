// The collection objects over an item factory that writes what it is asked into a journal: the
// count's bounds, the order of events and item changes, the prototype item, FOREACHs following
// their sources, and collections released in any order.
#include "Mirren/AppEngine/SkinCollection.h"

#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Containers/ValueIterator.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CJournal = std::vector<std::string>;

// An item that tells the journal when it is disconnected and deleted.
class CJournalItem final : public DataModel::ICollectionItem
{
public:
    // Item, factory and listener all hold the journal by reference, so each test declares its
    // journal before the collections. It must still exist when their destructors write the last
    // lines.
    CJournalItem(CJournal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    ~CJournalItem() override { journal.push_back("delete " + name); }
    // Nothing remembers an earlier call, so an item disconnected twice writes two lines. The
    // expected journals below rely on that to show repeated disconnects.
    void Disconnect() override { journal.push_back("disconnect " + name); }
    [[nodiscard]] Runtime::IDynamicObject* GetObject(const char*) const override
    {
        return nullptr;
    }

private:
    CJournal& journal;
    const std::string name;
};

// "name=value" for every parameter, in name order.
std::string DescribeParameters(const Containers::IConstNamedAttributes& parameters)
{
    std::vector<std::string> pairs;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        parameters.CreateNamesIterator());
    for (names->First(); !names->IsDone(); names->Next())
        pairs.push_back(std::string(names->GetCurrent()) + "=" +
                        parameters.GetValue(names->GetCurrent()));
    // Sorting makes the text independent of the order in which the iterator yields names, so the
    // tests can compare whole lines.
    std::sort(pairs.begin(), pairs.end());
    std::string text;
    for (const std::string& pair : pairs)
        text += (text.empty() ? "" : " ") + pair;
    return text;
}

// Builds journal items; writes each creation with the item id and its parameters.
class CJournalItemFactory final : public ISkinCollectionItemFactory
{
public:
    // isBuilt is only the answer CreateItem gives. With false the item is still made and stored,
    // which imitates an item built with errors.
    explicit CJournalItemFactory(CJournal& journal, bool isBuilt = true)
        : journal(journal), isBuilt(isBuilt)
    {
    }
    ~CJournalItemFactory() override
    {
        // Detached slots hold null and shrunk slots are gone, so a pointer still found here is an
        // item that nobody took out before the factory was destroyed.
        for (DataModel::ICollectionItem* item : items)
            EXPECT_EQ(item, nullptr) << "the collection deletes its items first";
    }

    [[nodiscard]] int GetCount() const override { return static_cast<int>(items.size()); }
    // A running balance of open updates: it returns to 0 only when each BeginUpdate has had its
    // EndUpdate.
    void BeginUpdate() override { ++updates; }
    void EndUpdate(bool) override { --updates; }
    // New slots start as null and are filled by CreateItem, so growing has to come before
    // creating. A zero or negative delta is ignored.
    void Grow(int delta) override
    {
        if (delta > 0)
            items.resize(items.size() + static_cast<size_t>(delta), nullptr);
    }
    // Takes a negative delta and drops slots from the end: -2 turns 3 slots into 1. It deletes no
    // item, so the items in those slots must be detached first or they leak, and the delta must
    // not exceed the slots present.
    void Shrink(int delta) override
    {
        if (delta < 0)
            items.resize(items.size() - static_cast<size_t>(-delta));
    }
    bool CreateItem(int index, const char* itemId,
                    const Containers::IConstNamedAttributes& parameters) override
    {
        journal.push_back(std::string("create ") + itemId + " " + DescribeParameters(parameters));
        // The index is not checked and a pointer already in the slot would be overwritten without
        // being deleted, so the caller must pass a slot that exists and is empty.
        items[static_cast<size_t>(index)] = new CJournalItem(journal, itemId);
        return isBuilt;
    }
    bool CreatePrecompiledItem(int index, const char* itemId,
                               const Containers::IConstNamedAttributes& parameters) override
    {
        // The extra line marks the prototype path. The shared creation then adds its own "create"
        // line, so one prototype leaves two lines in the journal.
        journal.push_back("prototype");
        return CreateItem(index, itemId, parameters);
    }
    [[nodiscard]] DataModel::ICollectionItem* DetachItem(int index) override
    {
        // Ownership passes to the caller while the slot stays behind as null, which keeps the
        // other indices valid until Shrink removes it.
        return std::exchange(items[static_cast<size_t>(index)], nullptr);
    }
    [[nodiscard]] DataModel::ICollectionItem* GetItem(int index) const override
    {
        // There is no range check here, so the collection has to reject bad indices before it
        // asks. The GetItem test depends on that.
        return items[static_cast<size_t>(index)];
    }
    [[nodiscard]] ISkinModel* GetOwner() const override { return nullptr; }

    int updates = 0;

private:
    CJournal& journal;
    const bool isBuilt;
    // Plain pointers that the factory never deletes: whoever detaches an item has to delete it.
    std::vector<DataModel::ICollectionItem*> items;
};

// Writes both events of a collection into the journal.
class CEventJournal
{
public:
    CEventJournal(CJournal& journal, DataModel::IConstCollection& collection, std::string name)
        : journal(journal), collection(collection), name(std::move(name))
    {
        // Listeners registered earlier hear an event earlier, so the moment this object is made
        // decides where its lines fall among those of other listeners.
        collection.GetCountChangedEvent().AddListener(changing);
        collection.GetItemsChangedEvent().AddListener(changed);
    }
    ~CEventJournal()
    {
        // The collection is used once more here, so this object has to go before it. The tests
        // ensure this by declaring it after the collection.
        collection.GetCountChangedEvent().RemoveListener(changing);
        collection.GetItemsChangedEvent().RemoveListener(changed);
    }

private:
    void OnChanging(int count) { journal.push_back(name + " changing " + std::to_string(count)); }
    void OnChanged() { journal.push_back(name + " changed"); }

    CJournal& journal;
    DataModel::IConstCollection& collection;
    const std::string name;
    // Both commands are bound to this object by their member initialisers, which run before the
    // constructor body registers them as listeners.
    Core::TArgCommand<CEventJournal, int> changing{this, &CEventJournal::OnChanging};
    Core::TCommand<CEventJournal> changed{this, &CEventJournal::OnChanged};
};

TEST(SkinCollectionTest, SetCountKeepsTheBoundsTheCeilingAndZero)
{
    struct CCase
    {
        int min, max, requested, expected;
    };
    // The rows show which rule wins. A maximum of -1 sets no upper bound, so 100 stays 100. A
    // maximum below the minimum prevails, so 5 and 3 give 3. A negative minimum still yields 0,
    // and the ceiling beats even a minimum of 6000.
    const CCase cases[] = {
        {0, INT_MAX, 3, 3},
        {0, 3, 5, 3},
        {2, INT_MAX, 0, 2},
        {5, 3, 0, 3},
        {5, 3, 9, 3},
        {2, -1, -1, 2},
        {2, -1, 100, 100},
        {-5, -1, -3, 0},
        {0, INT_MAX, 5000, kMaxCollectionItems},
        {0, -1, INT_MAX, kMaxCollectionItems},
        {6000, -1, 0, kMaxCollectionItems},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.min) + " " + std::to_string(c.max) + " " +
                     std::to_string(c.requested));
        // A new collection for each row keeps one row's range from affecting the next. No factory
        // is set, so the count alone is tested.
        CSkinCollection collection("coll");
        collection.SetCountRange(c.min, c.max);
        collection.SetCount(c.requested);
        EXPECT_EQ(collection.GetCount(), c.expected);
    }
}

TEST(SkinCollectionTest, ItemsAreBuiltInOrderAndRemovedFromTheEndBetweenTheEvents)
{
    CJournal journal;
    CSkinCollection collection("coll");
    CEventJournal events(journal, collection, "coll");
    // The collection takes over the factory, and the test keeps the plain pointer only to read its
    // counters while the collection lives.
    auto* const factory = new CJournalItemFactory(journal);
    collection.SetItemFactory(factory);
    EXPECT_TRUE(journal.empty()) << "count 0 builds nothing";

    collection.SetCount(3);
    // The first event carries the new count before any item exists, and the second comes once all
    // three are built.
    EXPECT_EQ(journal, (CJournal{"coll changing 3", "create coll[0] item_id=coll[0] item_index=0",
                                 "create coll[1] item_id=coll[1] item_index=1",
                                 "create coll[2] item_id=coll[2] item_index=2", "coll changed"}));
    journal.clear();
    collection.SetCount(1);
    // Removal runs in two passes, in rising index order: both items are disconnected before either
    // is deleted, so no item is deleted while another leaving with it is still connected.
    EXPECT_EQ(journal, (CJournal{"coll changing 1", "disconnect coll[1]", "disconnect coll[2]",
                                 "delete coll[1]", "delete coll[2]", "coll changed"}));
    EXPECT_EQ(factory->GetCount(), 1);
    EXPECT_EQ(factory->updates, 0) << "every update is closed";
    journal.clear();
    collection.SetCount(1);
    EXPECT_TRUE(journal.empty()) << "the same count changes nothing";
}

TEST(SkinCollectionTest, TheItemNameNamesTheParameters)
{
    CJournal journal;
    CSkinCollection collection("rows");
    collection.SetItemName("row");
    collection.SetItemName("");
    collection.SetItemFactory(new CJournalItemFactory(journal));
    collection.SetCount(1);
    // The item name only prefixes the parameter names, giving row_id and row_index. The ids keep
    // the collection's own name, as in rows[0].
    EXPECT_EQ(journal, (CJournal{"create rows[0] row_id=rows[0] row_index=0"}));
}

TEST(SkinCollectionTest, GetItemAnswersNullOutsideTheItemsAndWithoutFactory)
{
    CJournal journal;
    CSkinCollection collection("coll");
    // The count is accepted and kept without a factory, and the two items appear as soon as one is
    // set.
    collection.SetCount(2);
    EXPECT_EQ(collection.GetItem(0), nullptr) << "no factory, no items";
    EXPECT_TRUE(collection.Precompile()) << "nothing to build";
    collection.SetItemFactory(new CJournalItemFactory(journal));
    EXPECT_EQ(journal.size(), 2u) << "the factory builds the count it finds";
    // The values lie just below and just past the two items, and at both ends of int, where
    // careless index arithmetic would overflow.
    for (const int index : {-1, 2, INT_MAX, INT_MIN})
        EXPECT_EQ(collection.GetItem(index), nullptr) << index;
    EXPECT_NE(collection.GetItem(0), nullptr);
    EXPECT_NE(collection.GetItem(1), nullptr);
}

TEST(SkinCollectionTest, ThePrototypeIsBuiltOnceThenDisconnectedAndDeleted)
{
    CJournal journal;
    CSkinCollection collection("coll");
    auto* const factory = new CJournalItemFactory(journal);
    collection.SetItemFactory(factory);
    EXPECT_TRUE(collection.Precompile());
    // The second call succeeds without building again: the factory still holds one item and the
    // journal has a single prototype.
    EXPECT_TRUE(collection.Precompile());
    EXPECT_EQ(factory->GetCount(), 1);
    collection.DisconnectPrecompiledItem();
    collection.ReleasePrecompiledItem();
    // The prototype has empty brackets in its id and index 0, which tells it apart from the real
    // item coll[0].
    EXPECT_EQ(journal, (CJournal{"prototype", "create coll[] item_id=coll[] item_index=0",
                                 "disconnect coll[]", "delete coll[]"}));
    EXPECT_EQ(factory->GetCount(), 0);
    // Releasing when no prototype is left does nothing, so the journal stays at its four lines.
    collection.ReleasePrecompiledItem();
    EXPECT_EQ(journal.size(), 4u);

    CJournal failed;
    CSkinCollection failing("bad");
    failing.SetItemFactory(new CJournalItemFactory(failed, false));
    EXPECT_FALSE(failing.Precompile()) << "a prototype built with errors fails";
}

TEST(SkinCollectionTest, DisconnectLetsItemsGoButKeepsThemUntilTheCountDrops)
{
    CJournal journal;
    {
        // The inner scope destroys the collection while the journal is still there to be read.
        CSkinCollection collection("coll");
        collection.SetItemFactory(new CJournalItemFactory(journal));
        collection.SetCount(2);
        journal.clear();
        collection.Disconnect();
        EXPECT_EQ(journal, (CJournal{"disconnect coll[0]", "disconnect coll[1]"}));
        EXPECT_NE(collection.GetItem(1), nullptr);
        journal.clear();
    }
    // Destruction disconnects the items again although Disconnect was already called, then deletes
    // them. Disconnecting an item must therefore be harmless when repeated.
    EXPECT_EQ(journal, (CJournal{"disconnect coll[0]", "disconnect coll[1]", "delete coll[0]",
                                 "delete coll[1]"}))
        << "destroying a collection deletes its items";
}

// Two sources and a FOREACH over them, all writing into one journal.
struct CForEachFixture
{
    CForEachFixture()
    {
        a->SetItemFactory(new CJournalItemFactory(journal));
        b->SetItemFactory(new CJournalItemFactory(journal));
        forEach->SetItemFactory(new CJournalItemFactory(journal));
        a->SetCount(3);
        b->SetCount(5);
        // Declaring two sources up front holds the FOREACH at 0 items when only the first, with
        // its 3 items, has been added. The second brings it to the smaller of 3 and 5.
        forEach->SetDeclaredSourcesCount(2);
        forEach->AddSource("a", *a);
        EXPECT_EQ(forEach->GetCount(), 0) << "no item is built before every source is there";
        forEach->AddSource("b", *b);
    }

    // Declared first and so destroyed last, because the collections below still write to it while
    // they are destroyed.
    CJournal journal;
    std::unique_ptr<CSkinCollection> a = std::make_unique<CSkinCollection>("a");
    std::unique_ptr<CSkinCollection> b = std::make_unique<CSkinCollection>("b");
    std::unique_ptr<CForEachSkinCollection> forEach =
        std::make_unique<CForEachSkinCollection>("fe");
};

TEST(SkinCollectionTest, AForEachHasTheSmallestCountOfItsSourcesAndSeesTheirItemIds)
{
    CForEachFixture f;
    EXPECT_EQ(f.forEach->GetCount(), 3);
    EXPECT_EQ(f.journal.back(),
              "create fe[2] a_item_id=a[2] b_item_id=b[2] item_id=fe[2] item_index=2");

    f.journal.clear();
    // The smaller count rises from 3 to 4, so the FOREACH gains one item. It pairs the new a[3]
    // with b[3], which was there already.
    f.a->SetCount(4);
    EXPECT_EQ(f.journal, (CJournal{"create a[3] item_id=a[3] item_index=3",
                                   "create fe[3] a_item_id=a[3] b_item_id=b[3] item_id=fe[3] "
                                   "item_index=3"}))
        << "the FOREACH's item comes after the source's";
}

TEST(SkinCollectionTest, AShrinkingSourceHasTheForEachLetGoFirstAndDeleteAfter)
{
    CForEachFixture f;
    // With both sources at 5 the FOREACH also has 5 items, so cutting b to 2 takes three from
    // each.
    f.a->SetCount(5);
    f.journal.clear();
    CEventJournal events(f.journal, *f.b, "b");
    // On the first event the FOREACH disconnects its items 2 to 4, before b touches the items they
    // refer to. Only on the second event does it shrink, disconnecting them again and deleting
    // them.
    f.b->SetCount(2);
    // The FOREACH listens before the journal: it hears each event first.
    EXPECT_EQ(f.journal,
              (CJournal{"disconnect fe[2]", "disconnect fe[3]", "disconnect fe[4]", "b changing 2",
                        "disconnect b[2]", "disconnect b[3]", "disconnect b[4]", "delete b[2]",
                        "delete b[3]", "delete b[4]", "disconnect fe[2]", "disconnect fe[3]",
                        "disconnect fe[4]", "delete fe[2]", "delete fe[3]", "delete fe[4]",
                        "b changed"}));
    EXPECT_EQ(f.forEach->GetCount(), 2);
}

TEST(SkinCollectionTest, AForEachWithoutSourcesHasNoItemsAndItsPrototypeNamesEverySource)
{
    CJournal journal;
    CForEachSkinCollection alone("");
    alone.SetItemFactory(new CJournalItemFactory(journal));
    EXPECT_EQ(alone.GetCount(), 0);
    EXPECT_TRUE(journal.empty());

    // Prototypes are built before any count is set.
    CJournal built;
    CSkinCollection a("a");
    CSkinCollection b("b");
    CForEachSkinCollection forEach("fe");
    a.SetItemFactory(new CJournalItemFactory(built));
    b.SetItemFactory(new CJournalItemFactory(built));
    forEach.SetItemFactory(new CJournalItemFactory(built));
    forEach.SetDeclaredSourcesCount(2);
    forEach.AddSource("a", a);
    forEach.AddSource("b", b);
    // One call on the FOREACH also builds the prototypes of its sources, because its own prototype
    // needs their ids, a[] and b[], as parameters.
    EXPECT_TRUE(forEach.Precompile());
    EXPECT_EQ(built,
              (CJournal{"prototype", "create a[] item_id=a[] item_index=0", "prototype",
                        "create b[] item_id=b[] item_index=0", "prototype",
                        "create fe[] a_item_id=a[] b_item_id=b[] item_id=fe[] item_index=0"}))
        << "the sources' prototypes come first";
}

TEST(SkinCollectionTest, CollectionsAndForEachsAreReleasedInAnyOrder)
{
    // Each order names what goes first, second and third.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}};
    // In each order 0 stands for a, 1 for b and 2 for the FOREACH, which thus goes first, between
    // its sources, or last.
    for (const std::vector<int>& order : orders)
    {
        CForEachFixture f;
        for (const int which : order)
        {
            if (which == 0)
                f.a.reset();
            else if (which == 1)
                f.b.reset();
            else
                f.forEach.reset();
            // Checked only while the FOREACH outlives a source. Its count is 0 even if the
            // remaining source still has items, since fewer sources are left than were declared.
            if (f.forEach != nullptr && (f.a == nullptr || f.b == nullptr))
            {
                EXPECT_EQ(f.forEach->GetCount(), 0) << "a source gone takes the items with it";
                EXPECT_EQ(f.forEach->GetSourcesCount(), f.a == nullptr && f.b == nullptr ? 0 : 1);
            }
        }
        // Every item built was deleted.
        int created = 0;
        int deleted = 0;
        for (const std::string& line : f.journal)
        {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test.
            created += line.rfind("create ", 0) == 0 ? 1 : 0;
            deleted += line.rfind("delete ", 0) == 0 ? 1 : 0;
        }
        // The fixture is still alive here but its three collections are gone, so the totals cover
        // the items of both sources and the FOREACH. The fixture alone builds 3 + 5 + 3 = 11.
        EXPECT_EQ(created, deleted);
    }
}

} // namespace
} // namespace Mirren::AppEngine::Testing

// The skin model's dictionary: an id given twice is refused, reported once and its object freed;
// detaching hands an owned object back alive; the log can be swapped and restored.
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "tests/Mirren/AppEngine/DictionaryEventRecorder.h"

#include "Mirren/Core/Command.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

using Testing::CEventRecorder;

// A dynamic object that counts the objects of its kind alive.
class CCountedObject final : public Runtime::CDynamicObject
{
public:
    // In this body alive names the parameter, not the member, but both refer to the test's one
    // counter. That counter must outlive each object, as the destructor writes to it.
    explicit CCountedObject(int& alive) : alive(alive) { ++alive; }
    ~CCountedObject() override { --alive; }

private:
    int& alive;
};

TEST(AppObjectsDictionaryTest, ASecondAddOfAnIdIsRefusedLoggedOnceAndItsObjectFreed)
{
    CoreUtilities::CMemMessageLog log;
    int alive = 0;
    CAppObjectsDictionary dictionary(&log);
    // The plain pointer stays usable for comparison only because the dictionary, which owns the
    // object from the next line on, keeps it.
    auto* const first = new CCountedObject(alive);
    ASSERT_TRUE(dictionary.AddObject("gain", first, true));
    // Ownership passes with the call even when it is refused, so the caller must not delete the
    // object afterwards.
    EXPECT_FALSE(dictionary.AddObject("gain", new CCountedObject(alive), true));

    EXPECT_EQ(dictionary.GetObject("gain"), first) << "the first object stays";
    EXPECT_EQ(alive, 1) << "the refused object was freed";
    // Asserted, not just expected, because the checks below index the first entry.
    ASSERT_EQ(log.GetEntries().size(), 1u);
    EXPECT_EQ(log.GetEntries()[0].type, Core::kMessageTypeError);
    EXPECT_EQ(log.GetEntries()[0].level, 0u);
    EXPECT_STREQ(log.GetEntries()[0].message.c_str(),
                 "'gain' : this object identifier already exists, use another identifier.");
}

TEST(AppObjectsDictionaryTest, RefusalsThatAreNoClashAndDictionariesWithoutLogStaySilent)
{
    CoreUtilities::CMemMessageLog log;
    int alive = 0;
    CAppObjectsDictionary logged(&log);
    // An empty id and a null object are refused without a message, as neither is a clash.
    EXPECT_FALSE(logged.AddObject("", new CCountedObject(alive), true));
    EXPECT_FALSE(logged.AddObject("gain", nullptr, true));
    EXPECT_TRUE(log.GetEntries().empty()) << "only a taken id is reported";

    CAppObjectsDictionary silent;
    ASSERT_TRUE(silent.AddObject("gain", new CCountedObject(alive), true));
    EXPECT_FALSE(silent.AddObject("gain", new CCountedObject(alive), true));
    // Three objects were made and one is left, so the object refused for its empty id was freed as
    // well as the duplicate.
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(silent.GetMessageLog(), nullptr);
}

TEST(AppObjectsDictionaryTest, RemovingAnAbsentIdFiresNothing)
{
    int alive = 0;
    CAppObjectsDictionary dictionary;
    ASSERT_TRUE(dictionary.AddObject("gain", new CCountedObject(alive), true));
    // Created after the add, so the list holds only what the removals below cause.
    CEventRecorder recorder(dictionary);
    dictionary.RemoveObject("pan");
    dictionary.RemoveObject(nullptr);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(alive, 1);
}

TEST(AppObjectsDictionaryTest, DetachHandsAnOwnedObjectBackAliveAfterTheRemovalEvent)
{
    int alive = 0;
    CAppObjectsDictionary dictionary;
    auto* const owned = new CCountedObject(alive);
    // This one lives on the stack and is added with false: the dictionary must never delete it.
    CCountedObject borrowed(alive);
    ASSERT_TRUE(dictionary.AddObject("gain", owned, true));
    ASSERT_TRUE(dictionary.AddObject("pan", &borrowed, false));
    CEventRecorder recorder(dictionary);

    bool wasOwned = false;
    // Holding the result in a unique_ptr is right only because the object was owned; wasOwned
    // tells the caller whether deleting is its duty.
    std::unique_ptr<Runtime::IDynamicObject> detached(dictionary.Detach("gain", wasOwned));
    EXPECT_EQ(detached.get(), owned);
    EXPECT_TRUE(wasOwned);
    EXPECT_EQ(dictionary.GetObject("gain"), nullptr);
    // The two alive are the detached object and the borrowed one.
    EXPECT_EQ(alive, 2) << "the caller owns it now";

    // The result is only compared here, since deleting a stack object would be undefined.
    EXPECT_EQ(dictionary.Detach("pan", wasOwned), &borrowed);
    EXPECT_FALSE(wasOwned);
    // The previous call left false, so a true set by hand makes it visible whether the failing
    // call writes to it.
    wasOwned = true;
    EXPECT_EQ(dictionary.Detach("absent", wasOwned), nullptr);
    EXPECT_TRUE(wasOwned) << "untouched for an absent id";
    // A borrowed object's detachment is announced like an owned one's, while the absent id adds
    // nothing.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"removed gain", "removed pan"}));
    // The detached object outlives the dictionary's own clean-up.
    dictionary.Clear();
    // Both objects had left the dictionary before Clear, so it had nothing to free.
    EXPECT_EQ(alive, 2);
}

TEST(AppObjectsDictionaryTest, SetMessageLogReturnsThePreviousLog)
{
    CoreUtilities::CMemMessageLog first;
    CoreUtilities::CMemMessageLog second;
    CAppObjectsDictionary dictionary(&first);
    // Handing back the old log lets a caller put it in force again later.
    EXPECT_EQ(dictionary.SetMessageLog(&second), &first);
    EXPECT_EQ(dictionary.GetMessageLog(), &second);
    // Null is a valid log and turns reporting off.
    EXPECT_EQ(dictionary.SetMessageLog(nullptr), &second);
    EXPECT_EQ(dictionary.GetMessageLog(), nullptr);
}

} // namespace
} // namespace Mirren::AppEngine

// Shared strings: the description's default as the first value, null as a value of its own,
// typed text taken as it is, and a thread proxy over the shared lock reading a string that another
// thread writes.
#include "Mirren/DataModel/MTCaptureString.h"

#include "CaptureProbes.h"
#include "FunctionCommand.h"

#include "Mirren/DataModel/CaptureObjectMTProxy.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;
using Testing::TakeText;

TEST(MTCaptureStringTest, StartsWithTheDescriptionsDefaultText)
{
    const CMTCaptureString value(nullptr);

    ASSERT_NE(value.GetValue(), nullptr);
    EXPECT_STREQ(value.GetValue(), "");
    EXPECT_STREQ(value.GetInfo().GetName(), "");
}

TEST(MTCaptureStringTest, CreatorCopiesTheDescriptionThenSetsItsDefault)
{
    const CStringInfo source("Title", "the strip's title", "Strip 1");
    CMTCaptureString value(nullptr);
    value.GetWritableInfo().CopyFrom(&source);
    value.SetValue(value.GetInfo().GetDefault());
    CEventCounter set(value.GetSetEvent());
    CEventCounter changed(value.GetValueChangedEvent());

    value.SetValue("Strip 1");

    EXPECT_STREQ(value.GetValue(), "Strip 1");
    EXPECT_STREQ(value.GetInfo().GetName(), "Title");
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(changed.GetCount(), 0);
}

TEST(MTCaptureStringTest, NullIsAValueOfItsOwn)
{
    const struct
    {
        const char* before;
        const char* after;
        int changes;
    } kCases[] = {
        {"text", nullptr, 1}, {nullptr, nullptr, 0}, {"", nullptr, 1},
        {nullptr, "", 1},     {"same", "same", 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << (c.before == nullptr ? "(null)" : c.before) << " -> "
                                          << (c.after == nullptr ? "(null)" : c.after));
        CMTCaptureString value(nullptr);
        value.SetValue(c.before);
        CEventCounter set(value.GetSetEvent());
        CEventCounter changed(value.GetValueChangedEvent());

        value.SetValue(c.after);

        EXPECT_EQ(changed.GetCount(), c.changes);
        EXPECT_EQ(set.GetCount(), 1);
        EXPECT_EQ(TakeText(value.GetValueAsText()), c.after == nullptr ? "" : c.after);
    }
}

TEST(MTCaptureStringTest, KeepsItsOwnCopyOfTheText)
{
    char text[] = "abc";
    CMTCaptureString value(nullptr);

    value.SetValue(text);
    text[0] = 'x';

    EXPECT_STREQ(value.GetValue(), "abc");
}

TEST(MTCaptureStringTest, SettingItsOwnTextAgainIsNoChange)
{
    CMTCaptureString value(nullptr);
    value.SetValue("loop");
    CEventCounter changed(value.GetValueChangedEvent());

    value.SetValue(value.GetValue());

    EXPECT_STREQ(value.GetValue(), "loop");
    EXPECT_EQ(changed.GetCount(), 0);
}

TEST(MTCaptureStringTest, TypedTextIsSetAsItIsInsideTheLock)
{
    Testing::CLockProbe lock;
    CMTCaptureString value(&lock);
    int depthInListener = -1;
    CEventCounter changed(value.GetValueChangedEvent(), [&] { depthInListener = lock.GetDepth(); });

    value.SetValueFromText("  spaced  ");

    EXPECT_STREQ(value.GetValue(), "  spaced  ");
    EXPECT_EQ(depthInListener, 1);
}

TEST(MTCaptureStringTest, StoreTextIsSilent)
{
    CMTCaptureString value(nullptr);
    CEventCounter changed(value.GetValueChangedEvent());

    value.StoreText("quiet");

    EXPECT_STREQ(value.GetValue(), "quiet");
    EXPECT_EQ(changed.GetCount(), 0);
}

// The arrangement of shared metadata: the string shares the lock of a mutex invoker, through
// which a pull-mode thread proxy copies it, while a writer on another thread sets it directly.
// Every copy (value, text, description) then runs inside the writers' lock.
TEST(MTCaptureStringTest, AThreadProxyOverTheSharedLockCopiesWholeTextsWhileAnotherThreadWrites)
{
    constexpr int kWrites = 2000;
    System::CMutexThreadInvoker sourceInvoker;
    CMTCaptureString value(&sourceInvoker.GetLock());
    TConstCaptureObjectMTProxy<TIConstCaptureObject<const char*, IConstStringInfo>, CStringInfo>
        proxy(&value, nullptr, &sourceInvoker);
    const auto isWritten = [&](const std::string& text) {
        const int number = std::atoi(text.c_str());
        return text.empty() || (std::to_string(number) == text && number >= 1 && number <= kWrites);
    };
    const auto writes = [&] {
        for (int i = 1; i <= kWrites; ++i)
            value.SetValue(std::to_string(i).c_str());
    };
    Testing::RunWhileRepeating(writes, [&] {
        EXPECT_TRUE(isWritten(proxy.GetValue()));
        EXPECT_TRUE(isWritten(TakeText(proxy.GetValueAsText())));
        EXPECT_STREQ(proxy.GetInfo().GetName(), "");
    });

    EXPECT_STREQ(proxy.GetValue(), std::to_string(kWrites).c_str());
    EXPECT_EQ(TakeText(proxy.GetValueAsText()), std::to_string(kWrites));
}

} // namespace
} // namespace Mirren::DataModel::Objects

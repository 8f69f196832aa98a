/*
 * Checks the record that describes a filter product: how absent texts read, when a setter raises
 * the changed event, and what copying from another record carries over. The fixture owns one
 * counting listener, which a test hooks to the event of a local record and unhooks before that
 * record goes out of scope. The count runs on across records within a test, so it is reset by hand
 * when a second record is watched.
 */
#include "Mirren/Audio/DSP/FilterProductInfo.h"

#include "Mirren/Core/Command.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::DSP
{
namespace
{

class CCountingListener : public Core::ICommand
{
public:
    void Execute() override { ++calls; }
    int calls = 0;
};

// Counts the notifications of a product info for the life of the fixture.
class FilterProductInfoTest : public testing::Test
{
protected:
    void Listen(const CFilterProductInfo& info) { info.GetChangedEvent().AddListener(listener); }
    // Called at the end of each test that used Listen, while both the record and the listener
    // still exist, so the event is not left with an entry for the fixture's listener.
    void TearDownListener(const CFilterProductInfo& info)
    {
        info.GetChangedEvent().RemoveListener(listener);
    }

    CCountingListener listener;
};

TEST_F(FilterProductInfoTest, ProductNameFallsBackToTheName)
{
    // An empty product name counts as not given, so GetProductName answers with the name, "Gain".
    const CFilterProductInfo plain("Vendor", "Gain", "2.0", "(c) Vendor", "A gain", 13, "");
    EXPECT_STREQ(plain.GetProductName(), "Gain");
    const CFilterProductInfo named("Vendor", "Gain", "2.0", nullptr, nullptr, 13, "Gain Pro");
    EXPECT_STREQ(named.GetProductName(), "Gain Pro");
    EXPECT_STREQ(named.GetCopyright(), "");
    EXPECT_STREQ(named.GetComment(), "");
    EXPECT_STREQ(plain.GetComment(), "A gain");
    EXPECT_EQ(plain.GetCategory(), 13);

    // The product name argument is left out here as well, so the fallback itself has to cope with
    // a null name and still give a readable empty string.
    const CFilterProductInfo empty(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    for (const char* text : {empty.GetVendor(), empty.GetVersion(), empty.GetCopyright(),
                             empty.GetProductName(), empty.GetName()})
    {
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "");
    }
}

TEST_F(FilterProductInfoTest, SettersNotifyOnlyOnChange)
{
    CFilterProductInfo info("Vendor", "Gain", "2.0", "(c)", "", 13);
    Listen(info);
    // These three calls pass the values the record already holds, so the count has to stay at 0.
    info.SetVersion("2.0");
    info.SetCategory(13);
    info.SetVendor("Vendor");
    EXPECT_EQ(listener.calls, 0);
    info.SetVersion("2.1");
    EXPECT_EQ(listener.calls, 1);
    EXPECT_STREQ(info.GetVersion(), "2.1");
    info.SetCategory(12);
    info.SetCopyright(nullptr);
    EXPECT_EQ(listener.calls, 3);
    EXPECT_STREQ(info.GetCopyright(), "");
    TearDownListener(info);
}

TEST_F(FilterProductInfoTest, CopyNotifiesEachChangeThenOnceMore)
{
    const CFilterProductInfo source("Vendor", "Gain", "2.0", "(c)", "A gain", 13);
    // A copy taken from the source holds its product name; copying again changes nothing.
    CFilterProductInfo same(static_cast<const IConstFilterProductInfo*>(&source));
    Listen(same);
    same.CopyFrom(&source);
    // The single call is the closing notification, which comes even when no field differs.
    EXPECT_EQ(listener.calls, 1);
    TearDownListener(same);

    CFilterProductInfo target("Other", "Mute", "1", "(c)", "", 2);
    listener.calls = 0;
    Listen(target);
    target.CopyFrom(&source);
    // Vendor, product name, version and category changed, then the final notification.
    EXPECT_EQ(listener.calls, 5);
    // Name and comment differ between the two records as well, but the total of 5 leaves no
    // notification for them.
    EXPECT_STREQ(target.GetVendor(), "Vendor");
    EXPECT_STREQ(target.GetName(), "Gain");
    EXPECT_STREQ(target.GetComment(), "A gain");
    EXPECT_EQ(target.GetCategory(), 13);
    TearDownListener(target);
}

TEST_F(FilterProductInfoTest, CopiedProductNameSurvivesARename)
{
    const CFilterProductInfo source("Vendor", "Gain", "2.0", "(c)", "", 13);
    CFilterProductInfo copy(static_cast<const IConstFilterProductInfo*>(&source));
    EXPECT_STREQ(copy.GetProductName(), "Gain");
    // The copy took "Gain" as a product name of its own, so the fallback to the name no longer
    // applies and the rename does not show through.
    copy.SetName("Renamed");
    EXPECT_STREQ(copy.GetProductName(), "Gain");
    EXPECT_STREQ(copy.GetName(), "Renamed");

    // Copying onto itself keeps the product name following the name.
    CFilterProductInfo self("Vendor", "Gain", "1", "", "", 13);
    // A plain field-by-field copy would store "Gain" as the product name here, and the rename
    // below would then leave it behind.
    self.CopyFrom(static_cast<const IConstFilterProductInfo*>(&self));
    self.SetName("Renamed");
    EXPECT_STREQ(self.GetProductName(), "Renamed");
}

TEST_F(FilterProductInfoTest, NullAndPlainSources)
{
    CFilterProductInfo info("Vendor", "Gain", "2.0", "(c)", "A gain", 13);
    // A null source resets the record instead of leaving it as it was; the cast gives the null
    // pointer a record type.
    info.CopyFrom(static_cast<const IConstFilterProductInfo*>(nullptr));
    EXPECT_STREQ(info.GetVendor(), "");
    EXPECT_STREQ(info.GetName(), "");
    EXPECT_STREQ(info.GetComment(), "");
    EXPECT_EQ(info.GetCategory(), 0);

    // A record that is not a filter's: its null version reads as empty, its category as 0.
    const DataModel::Objects::CProductInfo plain("Maker", "Tool", nullptr, "(c) Maker", "Desc");
    const CFilterProductInfo fromPlain(
        static_cast<const DataModel::Objects::IConstProductInfo*>(&plain));
    EXPECT_STREQ(fromPlain.GetVendor(), "Maker");
    EXPECT_STREQ(fromPlain.GetVersion(), "");
    EXPECT_STREQ(fromPlain.GetProductName(), "Tool");
    EXPECT_EQ(fromPlain.GetCategory(), 0);

    // A filter's record reached through the plain interface keeps its category.
    const CFilterProductInfo filter("V", "F", "1", "", "", 9);
    // The static type has no category to offer, so the 9 can arrive only if the constructor looks
    // at what the object really is.
    const CFilterProductInfo viaPlain(
        static_cast<const DataModel::Objects::IConstProductInfo*>(&filter));
    EXPECT_EQ(viaPlain.GetCategory(), 9);
}

} // namespace
} // namespace Mirren::Audio::DSP

// The product record: the product name falls back to the name, absent texts stay absent through
// every copy, and a copy announces itself once, complete.
#include "Mirren/DataModel/ProductInfo.h"

#include "CaptureProbes.h"
#include "DescriptionProbes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

using Mirren::DataModel::Objects::CProductInfo;
using Mirren::DataModel::Objects::IConstProductInfo;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::DataModel::Testing::CMetadataProbe;
using Mirren::DataModel::Testing::GetProbeContent;
using Mirren::DataModel::Testing::SProbeCounters;

// A text that may be absent, for comparing answers that may be null.
[[nodiscard]] std::string Describe(const char* text)
{
    // The quotes keep an empty text apart from an absent one, and the null check comes first
    // because std::string must not be built from null.
    return text == nullptr ? std::string("(null)") : '"' + std::string(text) + '"';
}

TEST(ProductInfoTest, ConstructionKeepsEachText)
{
    const CProductInfo record("Corvex Audio", "Mixer", "1.2", "(c) 2024 Corvex", "A mixer");
    EXPECT_STREQ(record.GetVendor(), "Corvex Audio");
    EXPECT_STREQ(record.GetName(), "Mixer");
    EXPECT_STREQ(record.GetProductName(), "Mixer");
    EXPECT_STREQ(record.GetVersion(), "1.2");
    EXPECT_STREQ(record.GetCopyright(), "(c) 2024 Corvex");
    EXPECT_STREQ(record.GetComment(), "A mixer");
    EXPECT_EQ(record.GetMetadata(), nullptr);
}

TEST(ProductInfoTest, AbsentTextsReadAsEmptyOrNull)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* vendor;
        const char* optionalText;
    } kCases[] = {
        {"null", nullptr, "", nullptr},
        {"empty", "", "", ""},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const CProductInfo record(c.text, c.text, c.text, c.text, c.text);
        EXPECT_STREQ(record.GetVendor(), c.vendor);
        EXPECT_STREQ(record.GetProductName(), "");
        EXPECT_EQ(Describe(record.GetVersion()), Describe(c.optionalText));
        EXPECT_EQ(Describe(record.GetCopyright()), Describe(c.optionalText));
        EXPECT_STREQ(record.GetComment(), "");
    }
}

TEST(ProductInfoTest, ProductNameFollowsTheNameUntilACopyFixesIt)
{
    CProductInfo record("Corvex Audio", "Mixer", "1.2", nullptr, nullptr);
    record.SetName("Mixer Pro");
    EXPECT_STREQ(record.GetProductName(), "Mixer Pro");

    // Copying stores the product name that the source answers at that moment, here its fallback
    // "Mixer Pro". From then on the copy has a product name of its own, and SetName no longer
    // moves it.
    CProductInfo copy(record);
    copy.SetName("Strip 3");
    EXPECT_STREQ(copy.GetName(), "Strip 3");
    EXPECT_STREQ(copy.GetProductName(), "Mixer Pro");

    // The cast picks the constructor that takes the interface; without it the copy constructor
    // would be chosen. The two names differ by now, so a copy that took only the name would answer
    // "Strip 3" for both.
    const CProductInfo copyOfCopy(static_cast<const IConstProductInfo&>(copy));
    EXPECT_STREQ(copyOfCopy.GetName(), "Strip 3");
    EXPECT_STREQ(copyOfCopy.GetProductName(), "Mixer Pro");
}

// The ways of making a record into a copy of another: a new record, or an existing one that had
// every text set before.
using Copy = std::function<std::unique_ptr<CProductInfo>(const CProductInfo& source)>;

struct SCopyCase
{
    const char* name;
    Copy copy;
};

[[nodiscard]] std::unique_ptr<CProductInfo> MakeFilledRecord()
{
    return std::make_unique<CProductInfo>("Old vendor", "Old name", "0.1", "(c) old", "Old text");
}

// The first two start from a new record, the last two overwrite a filled one. Each returns the
// finished copy, so that one set of checks fits all four.
const SCopyCase kCopyCases[] = {
    {"copy constructor",
     [](const CProductInfo& s) { return std::make_unique<CProductInfo>(s); }},
    {"from the interface",
     [](const CProductInfo& s) {
         return std::make_unique<CProductInfo>(static_cast<const IConstProductInfo&>(s));
     }},
    {"CopyFrom",
     [](const CProductInfo& s) {
         auto target = MakeFilledRecord();
         target->CopyFrom(static_cast<const IConstProductInfo&>(s));
         return target;
     }},
    {"assignment",
     [](const CProductInfo& s) {
         auto target = MakeFilledRecord();
         *target = s;
         return target;
     }},
};

TEST(ProductInfoTest, CopiesTakeEveryTextAndKeepAbsentOnesAbsent)
{
    SProbeCounters counters;
    const CMetadataProbe metadata(counters, 5);
    const struct
    {
        const char* name;
        const char* version;
        const char* copyright;
    } kSources[] = {
        {"both present", "2.0", "(c) Corvex"},
        {"both null", nullptr, nullptr},
        {"version only", "2.0", nullptr},
    };
    for (const auto& source : kSources)
    {
        CProductInfo record("Corvex Audio", "Mixer", source.version, source.copyright, "A mixer");
        record.SetMetadata(&metadata);
        for (const auto& c : kCopyCases)
        {
            SCOPED_TRACE(std::string(source.name) + ", " + c.name);
            const std::unique_ptr<CProductInfo> copy = c.copy(record);
            EXPECT_STREQ(copy->GetVendor(), "Corvex Audio");
            EXPECT_STREQ(copy->GetName(), "Mixer");
            EXPECT_STREQ(copy->GetProductName(), "Mixer");
            EXPECT_STREQ(copy->GetComment(), "A mixer");
            EXPECT_EQ(Describe(copy->GetVersion()), Describe(source.version));
            EXPECT_EQ(Describe(copy->GetCopyright()), Describe(source.copyright));
            // The copy holds a metadata object of its own: another address, but the same content,
            // 5.
            EXPECT_NE(copy->GetMetadata(), record.GetMetadata());
            EXPECT_EQ(GetProbeContent(copy->GetMetadata()), 5);
        }
    }
}

TEST(ProductInfoTest, CopyNotifiesOnceWithTheRecordComplete)
{
    const CProductInfo source("Corvex Audio", "Mixer", nullptr, "(c) Corvex", "A mixer");
    auto target = MakeFilledRecord();
    std::string seen;
    // Attached after the record was filled, so that only the copy is counted.
    const CEventCounter changes(target->GetChangedEvent());
    // Reads the whole record from inside the notification. A text that was assigned only after the
    // event had fired would still show its old content, such as "Old text".
    struct CSnapshot final : public Mirren::Core::ICommand
    {
        CSnapshot(const CProductInfo& record, std::string& seen) : record(record), seen(seen) {}
        void Execute() override
        {
            seen = Describe(record.GetVendor()) + Describe(record.GetName()) +
                   Describe(record.GetProductName()) + Describe(record.GetVersion()) +
                   Describe(record.GetCopyright()) + Describe(record.GetComment());
        }
        const CProductInfo& record;
        std::string& seen;
    } snapshot(*target, seen);
    target->GetChangedEvent().AddListener(snapshot);

    target->CopyFrom(static_cast<const IConstProductInfo&>(source));
    // The snapshot is declared after the target and so is destroyed before it; it must leave the
    // event while both still exist.
    target->GetChangedEvent().RemoveListener(snapshot);

    EXPECT_EQ(changes.GetCount(), 1);
    // The null version has replaced "0.1", and the product name is the source's fallback to its
    // name.
    EXPECT_EQ(seen, "\"Corvex Audio\"\"Mixer\"\"Mixer\"(null)\"(c) Corvex\"\"A mixer\"");
}

TEST(ProductInfoTest, CopyOntoItselfChangesNothing)
{
    CProductInfo record("Corvex Audio", "Mixer", nullptr, "(c) Corvex", "A mixer");
    const CEventCounter changes(record.GetChangedEvent());
    // A real copy would fix the product name at "Mixer" and notify. Copying onto itself must do
    // neither, so the renaming below still moves the product name, and the single change counted
    // at the end is the one from SetName.
    record.CopyFrom(static_cast<const IConstProductInfo&>(record));
    record = record;
    record.SetName("Renamed");
    EXPECT_STREQ(record.GetProductName(), "Renamed");
    EXPECT_EQ(record.GetVersion(), nullptr);
    EXPECT_STREQ(record.GetCopyright(), "(c) Corvex");
    EXPECT_EQ(changes.GetCount(), 1);
}

} // namespace

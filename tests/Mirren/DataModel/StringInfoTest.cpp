// Text descriptions: the default text is copied, notifies on every set, and travels with copies.
#include "Mirren/DataModel/StringInfo.h"

#include "CaptureProbes.h"
#include "DescriptionProbes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Mirren::DataModel::Objects::CStringInfo;
using Mirren::DataModel::Objects::IConstStringInfo;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::DataModel::Testing::CMetadataProbe;
using Mirren::DataModel::Testing::GetProbeContent;
using Mirren::DataModel::Testing::SProbeCounters;

TEST(StringInfoTest, ConstructorCopiesTheTexts)
{
    // The source string is changed after construction, so an object that had merely kept the
    // pointer would not show "Untitled" any more.
    std::string defaultText = "Untitled";
    const CStringInfo info("Title", nullptr, defaultText.c_str());
    defaultText = "Changed";
    EXPECT_STREQ(info.GetDefault(), "Untitled");
    // A default-constructed description answers with an empty text, not a null pointer.
    EXPECT_STREQ(CStringInfo().GetDefault(), "");
}

TEST(StringInfoTest, SetDefaultNotifiesOnEveryCall)
{
    CStringInfo info("Title", nullptr, "Same");
    CEventCounter changes(info.GetChangedEvent());
    info.SetDefault("Same");
    // The argument points into the object's own text, so the setter has to cope with a source it
    // is about to replace.
    info.SetDefault(info.GetDefault());
    EXPECT_STREQ(info.GetDefault(), "Same");
    // Null is accepted and stored as an empty text. Together with the two calls that left the text
    // unchanged, this makes the three notifications expected below.
    info.SetDefault(nullptr);
    EXPECT_STREQ(info.GetDefault(), "");
    EXPECT_EQ(changes.GetCount(), 3);
}

TEST(StringInfoTest, CopiesTakeTheDefaultAndTheObjectPart)
{
    SProbeCounters counters;
    const CMetadataProbe metadata(counters, 4);
    const CStringInfo source("Title", "Shown", "Untitled", &metadata);
    const CStringInfo copy(source);
    // The cast selects the constructor taking the interface instead of the copy constructor.
    const CStringInfo fromInterface(static_cast<const IConstStringInfo*>(&source));
    // Starts with different texts and no metadata, so the checks below can only pass if CopyFrom
    // replaced them.
    CStringInfo target("Other", nullptr, "Other");
    CEventCounter changes(target.GetChangedEvent());
    target.CopyFrom(static_cast<const IConstStringInfo*>(&source));
    // The whole copy raises one event, though several parts change.
    EXPECT_EQ(changes.GetCount(), 1);
    const CStringInfo* const copies[] = {&copy, &fromInterface, &target};
    for (const CStringInfo* info : copies)
    {
        EXPECT_STREQ(info->GetName(), "Title");
        EXPECT_STREQ(info->GetComment(), "Shown");
        EXPECT_STREQ(info->GetDefault(), "Untitled");
        EXPECT_EQ(GetProbeContent(info->GetMetadata()), 4);
    }
    CStringInfo assigned;
    assigned = source;
    EXPECT_STREQ(assigned.GetDefault(), "Untitled");
}

} // namespace

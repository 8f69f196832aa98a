// The common part of descriptions: copied texts, metadata that is cloned and owned (or shared on
// request and never deleted), and the one change event per setter or copy.
#include "Mirren/DataModel/ObjectInfo.h"

#include "Mirren/DataModel/ParamInfo.h"

#include "CaptureProbes.h"
#include "DescriptionProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Mirren::DataModel::CObjectInfo;
using Mirren::DataModel::IConstObjectInfo;
using Mirren::DataModel::Objects::CParamInfo;
using Mirren::DataModel::Objects::kParamTypeBoolean;
using Mirren::DataModel::Objects::kParamTypeReal;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::DataModel::Testing::CMetadataProbe;
using Mirren::DataModel::Testing::GetProbeContent;
using Mirren::DataModel::Testing::SProbeCounters;

TEST(ObjectInfoTest, ConstructorCopiesTextsAndClonesMetadata)
{
    SProbeCounters counters;
    std::string name = "Gain";
    {
        const CMetadataProbe metadata(counters, 7);
        CObjectInfo info(name.c_str(), nullptr, &metadata);
        // Overwrites the text the description was built from. Had it kept the pointer, it would no
        // longer report "Gain".
        name = "Changed";
        EXPECT_STREQ(info.GetName(), "Gain");
        EXPECT_STREQ(info.GetComment(), "");
        EXPECT_NE(info.GetMetadata(), &metadata);
        EXPECT_EQ(GetProbeContent(info.GetMetadata()), 7);
        EXPECT_EQ(counters.clones, 1);
    }
    // The caller's metadata and the description's clone.
    EXPECT_EQ(counters.deletions, 2);

    // Without arguments the texts read as empty strings and not as null, while missing metadata
    // does read as null.
    const CObjectInfo empty;
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_EQ(empty.GetMetadata(), nullptr);
}

TEST(ObjectInfoTest, CopyConstructorsCloneTheMetadata)
{
    SProbeCounters counters;
    const CMetadataProbe metadata(counters, 3);
    const CObjectInfo source("Name", "Comment", &metadata);
    const CObjectInfo copy(source);
    // The cast selects the constructor that takes the interface. Without it this would be the
    // class's own copy constructor a second time.
    const CObjectInfo fromInterface(static_cast<const IConstObjectInfo&>(source));
    for (const CObjectInfo* info : {&copy, &fromInterface})
    {
        EXPECT_STREQ(info->GetName(), "Name");
        EXPECT_STREQ(info->GetComment(), "Comment");
        EXPECT_NE(info->GetMetadata(), source.GetMetadata());
        EXPECT_EQ(GetProbeContent(info->GetMetadata()), 3);
    }
    // One clone for source and one for each of the two copies.
    EXPECT_EQ(counters.clones, 3);
}

TEST(ObjectInfoTest, TextAndMetadataSettersNotifyOnEveryCall)
{
    SProbeCounters counters;
    const CMetadataProbe metadata(counters, 1);
    CObjectInfo info("Same", "Same");
    // Attached after construction, so only the setter calls below are counted.
    CEventCounter changes(info.GetChangedEvent());

    info.SetName("Same");
    info.SetName("Same");
    info.SetComment("Same");
    info.SetMetadata(&metadata);
    info.SetMetadata(&metadata);
    // Null removes the metadata and counts as a call like the others, which gives two names, one
    // comment and three metadata calls, six in all.
    info.SetMetadata(nullptr);
    EXPECT_EQ(changes.GetCount(), 6);
    EXPECT_EQ(info.GetMetadata(), nullptr);
    // Each stored clone was deleted when it was replaced.
    EXPECT_EQ(counters.clones, 2);
    // The second call deletes the first clone and the null call the second. The caller's own
    // metadata is still alive and not in this number.
    EXPECT_EQ(counters.deletions, 2);
}

TEST(ObjectInfoTest, SettingTheStoredTextOrNullKeepsOrUnsetsIt)
{
    CObjectInfo info("Name", "Comment");
    // The argument points into the description's own text, so the setter must take its copy before
    // it gives up the old one.
    info.SetName(info.GetName());
    // Three characters into "Comment" leaves "ment", a pointer into the middle of the stored text.
    info.SetComment(info.GetComment() + 3);
    EXPECT_STREQ(info.GetName(), "Name");
    EXPECT_STREQ(info.GetComment(), "ment");
    info.SetName(nullptr);
    EXPECT_STREQ(info.GetName(), "");
}

TEST(ObjectInfoTest, SharedMetadataIsNeverDeletedAndCopiesCloneIt)
{
    SProbeCounters counters;
    // Declared outside the block because the description only borrows it: it has to outlive every
    // description that points to it.
    const CMetadataProbe shared(counters, 9);
    {
        CObjectInfo info("Shared");
        CEventCounter changes(info.GetChangedEvent());
        info.SetMetadataPointer(&shared);
        EXPECT_EQ(info.GetMetadata(), &shared);
        EXPECT_EQ(counters.clones, 0);
        EXPECT_EQ(changes.GetCount(), 1);

        CObjectInfo copy;
        // A copy does not take over the borrowing. It gets its own clone, so it stays valid
        // independently of shared.
        copy.CopyFrom(&info);
        EXPECT_NE(copy.GetMetadata(), &shared);
        EXPECT_EQ(GetProbeContent(copy.GetMetadata()), 9);

        // Replacing shared metadata leaves it to its owner.
        info.SetMetadataPointer(nullptr);
        EXPECT_EQ(counters.deletions, 0);
        // Set again so that the description is also destroyed while it holds the shared pointer,
        // not only after a replacement.
        info.SetMetadataPointer(&shared);
    }
    // Only the copy's clone went with the descriptions.
    EXPECT_EQ(counters.deletions, 1);
}

TEST(ObjectInfoTest, CopyFromTakesTheObjectPartAndNotifiesOnce)
{
    SProbeCounters counters;
    const CMetadataProbe metadata(counters, 4);
    const CObjectInfo source("Source", "About", &metadata);
    CObjectInfo target("Target", "Other", &metadata);
    CEventCounter changes(target.GetChangedEvent());

    target.CopyFrom(&source);
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_STREQ(target.GetName(), "Source");
    EXPECT_STREQ(target.GetComment(), "About");
    EXPECT_EQ(GetProbeContent(target.GetMetadata()), 4);
    // Each side has its own clone and can delete it without touching the other's.
    EXPECT_NE(target.GetMetadata(), source.GetMetadata());

    // A source without metadata leaves the copy without metadata.
    const CObjectInfo bare("Bare");
    target.CopyFrom(&bare);
    EXPECT_EQ(target.GetMetadata(), nullptr);
    EXPECT_EQ(changes.GetCount(), 2);
}

TEST(ObjectInfoTest, CopyFromItselfKeepsEverything)
{
    SProbeCounters counters;
    const CMetadataProbe metadata(counters, 5);
    CObjectInfo info("Name", "Comment", &metadata);
    // Source and target are one object, so anything released before it has been copied would be
    // lost here.
    info.CopyFrom(&info);
    EXPECT_STREQ(info.GetName(), "Name");
    EXPECT_STREQ(info.GetComment(), "Comment");
    EXPECT_EQ(GetProbeContent(info.GetMetadata()), 5);
}

TEST(ObjectInfoTest, CopyNameAndCommentLeavesTheMetadata)
{
    SProbeCounters counters;
    const CMetadataProbe mine(counters, 1);
    const CMetadataProbe theirs(counters, 2);
    CObjectInfo target("Target", "Mine", &mine);
    const CObjectInfo source("Source", "Theirs", &theirs);
    CEventCounter changes(target.GetChangedEvent());

    target.CopyNameAndComment(source);
    // Two texts change but listeners hear of it once, after a single call.
    EXPECT_EQ(changes.GetCount(), 1);
    EXPECT_STREQ(target.GetName(), "Source");
    EXPECT_STREQ(target.GetComment(), "Theirs");
    // The target keeps the clone of mine, content 1, and takes nothing from theirs, content 2.
    EXPECT_EQ(GetProbeContent(target.GetMetadata()), 1);
}

TEST(ObjectInfoTest, AssignmentCopiesTheObjectPartAndReturnsTheTarget)
{
    CObjectInfo target("Target");
    const CObjectInfo source("Source", "Comment");
    CEventCounter changes(target.GetChangedEvent());
    CObjectInfo& result = target.Assign(source);
    // The result is the target itself and not a copy, so calls can be chained on it.
    EXPECT_EQ(&result, &target);
    EXPECT_STREQ(target.GetName(), "Source");
    EXPECT_EQ(changes.GetCount(), 1);
}

TEST(ObjectInfoTest, IsEqualComparesNameAndCommentOnly)
{
    SProbeCounters counters;
    const CMetadataProbe metadata(counters, 1);
    const CParamInfo gain(kParamTypeReal, 0.0, 1.0, 0.5, "Gain", "dB", "Level", nullptr, nullptr,
                          &metadata);
    // The first case differs in all that is ignored. The other two differ by one letter's case and
    // by one trailing space, so the texts are compared exactly.
    const struct
    {
        const char* label;
        CParamInfo other;
        bool isEqual;
    } kCases[] = {
        {"other type, range, default, unit, no metadata",
         CParamInfo(kParamTypeBoolean, -5.0, 5.0, 2.0, "Gain", "%", "Level"), true},
        {"other name", CParamInfo(kParamTypeReal, 0.0, 1.0, 0.5, "gain", "dB", "Level"), false},
        {"other comment", CParamInfo(kParamTypeReal, 0.0, 1.0, 0.5, "Gain", "dB", "Level "), false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(gain.IsEqual(c.other), c.isEqual);
        // Asked the other way round as well, since the answer must not depend on which side has
        // the metadata.
        EXPECT_EQ(c.other.IsEqual(gain), c.isEqual);
    }
    // An unset text equals the "" that a description without it reports.
    EXPECT_TRUE(CObjectInfo(nullptr, nullptr).IsEqual(CObjectInfo("", "")));
}

} // namespace

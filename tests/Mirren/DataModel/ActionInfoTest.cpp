// The action description: who deletes the icon, and that the icon stays out of copies and of the
// changed event.
#include "Mirren/DataModel/ActionInfo.h"

#include "ActionProbes.h"
#include "CaptureProbes.h"
#include "DescriptionProbes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using Mirren::DataModel::Objects::CActionInfo;
using Mirren::DataModel::Objects::IActionInfo;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::DataModel::Testing::CIconProbe;
using Mirren::Graphics::I2DGraphics;

TEST(ActionInfoTest, StartsWithTheGivenTextsAndIconAndNoMetadata)
{
    // Declared before the icon, because the icon's destructor still increments it.
    int deletions = 0;
    CIconProbe icon(deletions);
    // Passed as not owned, since the icon is on the stack and must not be deleted by the
    // description.
    const CActionInfo info("Reset", "Back to the default", &icon, false);
    EXPECT_STREQ(info.GetName(), "Reset");
    EXPECT_STREQ(info.GetComment(), "Back to the default");
    EXPECT_EQ(info.GetIcon(), &icon);
    EXPECT_EQ(info.GetMetadata(), nullptr);

    // Without arguments the texts are empty strings and not null, which EXPECT_STREQ tells apart.
    const CActionInfo empty;
    EXPECT_STREQ(empty.GetName(), "");
    EXPECT_STREQ(empty.GetComment(), "");
    EXPECT_EQ(empty.GetIcon(), nullptr);
}

TEST(ActionInfoTest, DeletesTheIconWithItselfOnlyWhenItOwnsIt)
{
    const struct
    {
        const char* name;
        bool isOwned;
        int deletions;
    } kCases[] = {
        {"owned", true, 1},
        {"borrowed", false, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        int deletions = 0;
        // Allocated with new because in the owned case the description deletes it.
        auto* const icon = new CIconProbe(deletions);
        {
            // The inner block ends the description's life, so the count after it includes what the
            // destructor did.
            const CActionInfo info("Play", nullptr, icon, c.isOwned);
            EXPECT_EQ(deletions, 0);
        }
        EXPECT_EQ(deletions, c.deletions);
        // The count, and not the table, decides whether the icon is still there. A failed
        // expectation then leads neither to a second deletion nor to a leak.
        if (deletions == 0)
            delete icon;
    }
}

TEST(ActionInfoTest, SetIconDeletesAnOwnedPreviousIconUnlessItIsSetAgain)
{
    enum class Next
    {
        Same,
        Other,
        None
    };
    // The two counts for the previous icon separate a deletion by SetIcon from one by the
    // destructor. An owned icon set again as owned gives 0 and then 1: it survives the call and
    // goes with the description. Set again as borrowed it gives 0 and 0, as the ownership has been
    // given up.
    const struct
    {
        const char* name;
        bool isPreviousOwned;
        Next next;
        bool isNextOwned;
        int previousDeletionsAfterSet;
        int previousDeletionsAtEnd;
        int otherDeletionsAtEnd;
    } kCases[] = {
        {"owned, replaced by a borrowed one", true, Next::Other, false, 1, 1, 0},
        {"owned, replaced by an owned one", true, Next::Other, true, 1, 1, 1},
        {"borrowed, replaced by an owned one", false, Next::Other, true, 0, 0, 1},
        {"owned, set again as borrowed", true, Next::Same, false, 0, 0, 0},
        {"owned, set again as owned", true, Next::Same, true, 0, 1, 0},
        {"borrowed, set again as owned", false, Next::Same, true, 0, 1, 0},
        {"owned, removed", true, Next::None, false, 1, 1, 0},
        {"borrowed, removed", false, Next::None, false, 0, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        int previousDeletions = 0;
        int otherDeletions = 0;
        auto* const previous = new CIconProbe(previousDeletions);
        auto* const other = new CIconProbe(otherDeletions);
        // Same passes the very pointer already held. Deleting the previous icon without comparing
        // the two would leave the description with a dangling one.
        const I2DGraphics* const next = c.next == Next::Same    ? previous
                                        : c.next == Next::Other ? other
                                                                : nullptr;
        {
            CActionInfo info("Play", nullptr, previous, c.isPreviousOwned);
            info.SetIcon(next, c.isNextOwned);
            EXPECT_EQ(info.GetIcon(), next);
            EXPECT_EQ(previousDeletions, c.previousDeletionsAfterSet);
        }
        EXPECT_EQ(previousDeletions, c.previousDeletionsAtEnd);
        EXPECT_EQ(otherDeletions, c.otherDeletionsAtEnd);
        // Whatever the description did not delete belongs to the test. In the rows that never pass
        // the other icon, this is where it goes.
        if (previousDeletions == 0)
            delete previous;
        if (otherDeletions == 0)
            delete other;
    }
}

TEST(ActionInfoTest, ChangingTheIconNotifiesNothingUnlikeTheTexts)
{
    int deletions = 0;
    CIconProbe icon(deletions);
    CActionInfo info;
    IActionInfo& writable = info;
    const CEventCounter changes(info.GetChangedEvent());

    writable.SetIcon(&icon, false);
    writable.SetIcon(nullptr, false);
    EXPECT_EQ(changes.GetCount(), 0);

    writable.SetName("Stop");
    writable.SetComment("Stops the transport");
    // One notification for each text makes 2; the two icon changes before added none.
    EXPECT_EQ(changes.GetCount(), 2);
}

TEST(ActionInfoTest, CopiesTakeTextsAndMetadataButKeepTheirOwnIcon)
{
    using Copy = std::function<void(CActionInfo& target, const CActionInfo& source)>;
    // Wrapping each way of copying in a function lets all three share the checks below. They
    // differ only in whether the metadata comes along.
    const struct
    {
        const char* name;
        Copy copy;
        bool isMetadataCopied;
    } kCases[] = {
        {"CopyFrom", [](CActionInfo& t, const CActionInfo& s) { t.CopyFrom(&s); }, true},
        {"Assign", [](CActionInfo& t, const CActionInfo& s) { t.Assign(s); }, true},
        {"CopyNameAndComment",
         [](CActionInfo& t, const CActionInfo& s) { t.CopyNameAndComment(s); }, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        int deletions = 0;
        // Both icons count into the same variable, so a single 0 at the end shows that neither was
        // deleted.
        CIconProbe sourceIcon(deletions);
        CIconProbe targetIcon(deletions);
        Mirren::DataModel::Testing::SProbeCounters metadataCounters;
        // The 7 identifies this metadata in the target after the copy. CopyNameAndComment must
        // leave the target without any, for which -1 is expected.
        const Mirren::DataModel::Testing::CMetadataProbe metadata(metadataCounters, 7);
        CActionInfo source("Record", "Arms the recorder", &sourceIcon, false);
        source.SetMetadata(&metadata);
        CActionInfo target("Play", "Starts the transport", &targetIcon, false);
        // Created after the texts and the metadata are set, so that only the copy itself is
        // counted.
        const CEventCounter changes(target.GetChangedEvent());

        c.copy(target, source);

        EXPECT_STREQ(target.GetName(), "Record");
        EXPECT_STREQ(target.GetComment(), "Arms the recorder");
        EXPECT_EQ(Mirren::DataModel::Testing::GetProbeContent(target.GetMetadata()),
                  c.isMetadataCopied ? 7 : -1);
        EXPECT_EQ(target.GetIcon(), &targetIcon);
        EXPECT_EQ(source.GetIcon(), &sourceIcon);
        // The whole copy is announced once, although name and comment both change; the separate
        // setters would notify twice.
        EXPECT_EQ(changes.GetCount(), 1);
        EXPECT_EQ(deletions, 0);
    }
}

} // namespace

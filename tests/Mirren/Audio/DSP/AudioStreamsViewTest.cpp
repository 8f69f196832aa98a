// The views' revisions, which tell a reader that copied a view's entries whether they still
// hold: moved by every entry that comes to point elsewhere, never repeated by another view.
#include "Mirren/Audio/DSP/AudioStreamsView.h"

#include "Mirren/Audio/DSP/EmptyStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace Mirren::Audio::DSP
{
namespace
{

TEST(AudioStreamsViewTest, RevisionMovesExactlyWhenAnEntryPointsElsewhere)
{
    CEmptyStream first;
    CEmptyStream second;
    const struct
    {
        const char* step;
        std::function<void(CConstAudioStreamsView&)> change;
        bool moves;
    } kCases[] = {
        {"the same stream again", [&](CConstAudioStreamsView& v) { v.SetEntry(0, first); }, false},
        {"another stream", [&](CConstAudioStreamsView& v) { v.SetEntry(0, second); }, true},
        {"another entry", [&](CConstAudioStreamsView& v) { v.SetEntry(1, first); }, true},
        {"a shorter count", [](CConstAudioStreamsView& v) { v.SetCount(1); }, false},
        {"room again", [](CConstAudioStreamsView& v) { v.Reserve(2); }, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.step);
        CConstAudioStreamsView view;
        view.Reserve(2);
        view.SetCount(2);
        view.SetEntry(0, first);
        view.SetEntry(1, second);
        const uint64_t before = view.GetRevision();
        c.change(view);
        EXPECT_EQ(view.GetRevision() != before, c.moves);
        EXPECT_NE(view.GetRevision(), 0u);
    }
}

TEST(AudioStreamsViewTest, AViewMadeWhereAnotherLayOrCopiedNeverRepeatsItsRevision)
{
    // A reader keeps a view's address and revision: a new view at the same address that went
    // through the same changes must still differ, or the reader would keep stale entries.
    CEmptyStream stream;
    std::optional<CConstAudioStreamsView> view;
    const auto make = [&]()
    {
        view.emplace();
        view->Reserve(1);
        view->SetEntry(0, stream);
        return view->GetRevision();
    };
    const uint64_t first = make();
    const uint64_t second = make();
    EXPECT_NE(first, second);
    const CConstAudioStreamsView copy(*view);
    EXPECT_NE(copy.GetRevision(), second);
    EXPECT_EQ(&copy.GetEntry(0), &stream);
    CConstAudioStreamsView assigned;
    const uint64_t beforeAssignment = assigned.GetRevision();
    assigned = *view;
    EXPECT_NE(assigned.GetRevision(), beforeAssignment);
    EXPECT_NE(assigned.GetRevision(), second);
}

// A view of another type than the two, whose whole object need not start where the view
// does: taken for a view, its revision would be read from elsewhere.
class CDerivedView : public virtual Containers::IConstCount, public CConstAudioStreamsView
{
public:
    int extra = 0;
};

TEST(AudioStreamsViewTest, OnlyTheTwoViewTypesThemselvesHaveARevisionToFind)
{
    CConstAudioStreamsView constView;
    CAudioStreamsView view;
    CDerivedView derived;
    CEmptyStreams empty(2, 8);
    EXPECT_EQ(FindViewRevision(constView), &constView.GetRevision());
    EXPECT_EQ(FindViewRevision(view), &view.GetRevision());
    EXPECT_EQ(FindViewRevision(derived), nullptr);
    EXPECT_EQ(FindViewRevision(empty), nullptr);
}

} // namespace
} // namespace Mirren::Audio::DSP

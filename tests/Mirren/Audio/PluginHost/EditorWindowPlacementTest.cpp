/*
 * Checks how an editor window is placed from two position parameters and how its position is
 * written back to them. The rounding test calls the coordinate reader alone. The others share a
 * fixture whose placement points at the parameters x and y, and they unbind or unset these to
 * choose a case. A listener on the window counts its moves, so a test that checks the count zeroes
 * it just before the call under test.
 */
#include "Mirren/Audio/PluginHost/EditorWindowPlacement.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/GUI/FrameWindow.h"

#include "Platform/Headless/Desktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Mirren::Audio::PluginHost
{
namespace
{

using DataModel::Objects::CCaptureParam;

TEST(EditorWindowPlacementRoundingTest, StoredCoordinatesRoundHalfAwayFromZero)
{
    struct Case
    {
        double stored;
        int32_t expected;
    };
    // Halves go away from zero on the negative side too: -3.5 gives -4, while -3.49 gives -3. NaN
    // reads as no position, and a value beyond 32 bits, such as 1e12, stops at the limit of
    // int32_t.
    const Case cases[] = {
        {120.5, 121},
        {-3.5, -4},
        {-3.49, -3},
        {9999999.0, kNoStoredPosition},
        {std::nan(""), kNoStoredPosition},
        {1e12, std::numeric_limits<int32_t>::max()},
        {-1e12, std::numeric_limits<int32_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadStoredCoordinate(c.stored), c.expected) << c.stored;
}

// A 200 x 100 window at (50, 60) on one 1920 x 1080 screen, with both position parameters.
class EditorWindowPlacementTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        window.SetSize({200, 100});
        window.SetPosition({50, 60});
        ASSERT_TRUE(window.Create(Platform::kNoWindow));
        // Clamping is off so that pixel coordinates such as 1900 or -30 can be stored as given.
        for (CCaptureParam* param : {&x, &y})
        {
            param->isClamping = false;
            param->SetValue(kNoStoredPosition);
        }
        placement.horizontal = &x;
        placement.vertical = &y;
        // Added last, so that the moves made during set-up are not counted.
        window.GetMoveEvents().AddListener(movedListener);
    }
    void TearDown() override
    {
        window.GetMoveEvents().RemoveListener(movedListener);
        window.Destroy();
        Platform::Headless::Reset();
    }
    void OnMoved() { ++moves; }

    GUI::CFrameWindow window;
    CCaptureParam x;
    CCaptureParam y;
    CEditorWindowPlacement placement;
    int moves = 0;
    Core::TCommand<EditorWindowPlacementTest> movedListener{this,
                                                           &EditorWindowPlacementTest::OnMoved};
};

TEST_F(EditorWindowPlacementTest, PlacesAtTheStoredPositionOnScreenOrCentres)
{
    struct Case
    {
        const char* name;
        double x, y;
        bool bindX;
        Core::C2DPoint expected;
    };
    // Centring gives (1920 - 200) / 2 = 860 and (1080 - 100) / 2 = 490. A stored x of 1900 is
    // pulled back to 1920 - 200 = 1720, where the whole window fits. Without the horizontal
    // parameter the window keeps its current x of 50, and -30 is taken unchanged.
    const Case cases[] = {
        {"none stored", kNoStoredPosition, kNoStoredPosition, true, {860, 490}},
        {"rounded", 120.5, 300.5, true, {121, 301}},
        {"pulled onto the screen", 1900, -30, true, {1720, 0}},
        {"only the vertical one, no screen check", 0, -30, false, {50, -30}},
        {"only the vertical one, none stored", 0, kNoStoredPosition, false, {860, 490}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // This move reaches the listener as well, so the count is zeroed only after it.
        window.SetPosition({50, 60});
        x.SetValue(c.x);
        y.SetValue(c.y);
        placement.horizontal = c.bindX ? &x : nullptr;
        moves = 0;
        placement.Place(window, &movedListener);
        EXPECT_EQ(window.GetPosition(), c.expected);
        EXPECT_EQ(moves, 0) << "the placement's own move is not reported";
    }
}

TEST_F(EditorWindowPlacementTest, AWindowAlreadyInPlaceIsNotMoved)
{
    x.SetValue(50);
    y.SetValue(60);
    moves = 0;
    // With no listener passed to hold back, a needless move to the same spot would be counted.
    placement.Place(window, nullptr);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(window.GetPosition(), (Core::C2DPoint{50, 60}));
    EXPECT_TRUE(placement.HasStoredPosition());
}

TEST_F(EditorWindowPlacementTest, StoredMovesAreWrittenWithoutPlacingBack)
{
    // The first of the two writes leaves the other coordinate unset. If Place acted on that
    // change, it would centre the window and the position being stored would be lost.
    struct CReplacer
    {
        void OnChanged()
        {
            // What the slot does on a change of a position parameter.
            placement->Place(*window, nullptr);
            ++changes;
        }
        CEditorWindowPlacement* placement;
        GUI::IWindow* window;
        int changes = 0;
    } replacer{&placement, &window};
    Core::TCommand<CReplacer> listener(&replacer, &CReplacer::OnChanged);
    x.GetValueChangedEvent().AddListener(listener);
    y.GetValueChangedEvent().AddListener(listener);

    window.SetPosition({300, 400});
    placement.StorePosition(window);
    EXPECT_EQ(x.GetValue(), 300.0);
    EXPECT_EQ(y.GetValue(), 400.0);
    EXPECT_EQ(replacer.changes, 2);
    EXPECT_EQ(window.GetPosition(), (Core::C2DPoint{300, 400}));
    // Storing must leave both parameters bound, or later placements would ignore them.
    EXPECT_EQ(placement.horizontal, &x);
    EXPECT_EQ(placement.vertical, &y);
    x.GetValueChangedEvent().RemoveListener(listener);
    y.GetValueChangedEvent().RemoveListener(listener);
}

TEST_F(EditorWindowPlacementTest, StoredPositionNeedsTheHorizontalParameter)
{
    struct Case
    {
        bool bindX, bindY;
        double x, y;
        bool expected;
    };
    // An unset vertical value counts against a stored position only while its parameter is bound.
    // Without the horizontal parameter the answer is false even with 10 and 20 stored, although
    // Place still applies a lone vertical value.
    const Case cases[] = {
        {true, true, 10, 20, true},         {true, true, 10, kNoStoredPosition, false},
        {true, true, kNoStoredPosition, 20, false}, {true, false, 10, 0, true},
        {false, true, 10, 20, false},
    };
    for (const Case& c : cases)
    {
        x.SetValue(c.x);
        y.SetValue(c.y);
        placement.horizontal = c.bindX ? &x : nullptr;
        placement.vertical = c.bindY ? &y : nullptr;
        EXPECT_EQ(placement.HasStoredPosition(), c.expected) << c.bindX << c.bindY << c.x << c.y;
    }
}

} // namespace
} // namespace Mirren::Audio::PluginHost

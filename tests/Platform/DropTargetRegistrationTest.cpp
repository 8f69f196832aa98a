// Registering drop targets on windows: one per window, revoking what was registered, and the
// references a registration holds given back by revoking or by destroying the window.
#include "Platform/DragDrop.h"

#include "DragDropTestSupport.h"
#include "WindowTestSupport.h"

#include "Platform/Styles.h"

#include <string>
#include <vector>

namespace Platform
{
namespace
{

using Testing::CTestTarget;

class DropTargetRegistrationTest : public Testing::CWindowTest
{
protected:
    std::vector<std::string> log;
};

TEST_F(DropTargetRegistrationTest, ASecondRegistrationOfAWindowFails)
{
    const WindowHandle window = MakeWindow(Style::Popup, kNoWindow);
    CTestTarget first("first", log);
    CTestTarget second("second", log);
    EXPECT_EQ(RegisterDragDrop(window, &first), Hr::Ok);
    EXPECT_EQ(RegisterDragDrop(window, &second), Hr::AlreadyRegistered);
    EXPECT_EQ(RegisterDragDrop(window, &first), Hr::AlreadyRegistered);
    EXPECT_EQ(second.GetCount(), 1u);
    EXPECT_EQ(first.GetCount(), 2u);
    EXPECT_EQ(RevokeDragDrop(window), Hr::Ok);
    EXPECT_EQ(first.GetCount(), 1u);
    // Revoked: the window takes a target again.
    EXPECT_EQ(RegisterDragDrop(window, &second), Hr::Ok);
    EXPECT_EQ(RevokeDragDrop(window), Hr::Ok);
    EXPECT_EQ(second.GetCount(), 1u);
}

TEST_F(DropTargetRegistrationTest, RevokingAWindowWithoutTargetFails)
{
    const WindowHandle window = MakeWindow(Style::Popup, kNoWindow);
    EXPECT_EQ(RevokeDragDrop(window), Hr::NotRegistered);
    CTestTarget target("target", log);
    ASSERT_EQ(RegisterDragDrop(window, &target), Hr::Ok);
    EXPECT_EQ(RevokeDragDrop(window), Hr::Ok);
    EXPECT_EQ(RevokeDragDrop(window), Hr::NotRegistered);
    EXPECT_EQ(target.GetCount(), 1u);
}

TEST_F(DropTargetRegistrationTest, BadArgumentsAreRefused)
{
    const WindowHandle window = MakeWindow(Style::Popup, kNoWindow);
    CTestTarget target("target", log);
    EXPECT_EQ(RegisterDragDrop(window, nullptr), Hr::InvalidArgument);
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(RegisterDragDrop(window, &target), Hr::InvalidWindow);
    EXPECT_EQ(RevokeDragDrop(window), Hr::InvalidWindow);
    EXPECT_EQ(target.GetCount(), 1u);
}

TEST_F(DropTargetRegistrationTest, DestroyingWindowsReleasesTheirTargets)
{
    // A parent and its child each with a target: destroying the parent destroys both.
    const WindowHandle parent = MakeWindow(Style::Popup, kNoWindow);
    const WindowHandle child = MakeWindow(Style::Child, parent);
    CTestTarget parentTarget("parent", log);
    CTestTarget childTarget("child", log);
    ASSERT_EQ(RegisterDragDrop(parent, &parentTarget), Hr::Ok);
    ASSERT_EQ(RegisterDragDrop(child, &childTarget), Hr::Ok);
    ASSERT_TRUE(DestroyWindow(parent));
    EXPECT_EQ(parentTarget.GetCount(), 1u);
    EXPECT_EQ(childTarget.GetCount(), 1u);
    // Registration neither enters nor leaves anything.
    EXPECT_TRUE(log.empty());
}

TEST_F(DropTargetRegistrationTest, InitialisationIsCountedPerThread)
{
    EXPECT_EQ(OleInitialize(nullptr), Hr::Ok);
    EXPECT_EQ(OleInitialize(nullptr), Hr::False);
    OleUninitialize();
    OleUninitialize();
    EXPECT_EQ(OleInitialize(nullptr), Hr::Ok);
    OleUninitialize();
    // More ends than beginnings change nothing.
    OleUninitialize();
    EXPECT_EQ(OleInitialize(nullptr), Hr::Ok);
    OleUninitialize();
}

} // namespace
} // namespace Platform

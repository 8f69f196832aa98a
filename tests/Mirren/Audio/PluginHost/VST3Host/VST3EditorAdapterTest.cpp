// The editor of a hosted VST3 plug-in over the tests' own bundle: attaching to and removing from
// a parent window, the sizes the view asks for, a view that fails to attach or embeds otherwise,
// and the view's run-loop timer and descriptor served on the GUI thread of the headless desktop.
#include "Mirren/Audio/PluginHost/VST3Host/VST3EditorAdapter.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"
#include "Platform/Headless/Desktop.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/TestBundle/RecordedBundle.h"

#include <gtest/gtest.h>

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <pthread.h>
#include <unistd.h>

#include <cstdint>

namespace Mirren::Audio::VST3Host::EditorTests
{

using namespace Testing;

constexpr uint64_t kParentWindow = 0x2a00007;

class VST3EditorAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::Headless::Reset();
        ASSERT_NE(bundle.record, nullptr);
        adapter = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSingle));
        ASSERT_NE(adapter, nullptr);
        editor = adapter->GetEditorAdapter();
        ASSERT_NE(editor, nullptr);
        bundle.Clear();
    }
    void TearDown() override
    {
        adapter.reset();
        Platform::Headless::Reset();
    }

    CRecordedBundle bundle{kMainBundle};
    std::unique_ptr<CVST3PluginAdapter> adapter;
    CVST3EditorAdapter* editor = nullptr;
};

TEST_F(VST3EditorAdapterTest, OpeningTwiceRemovesOnceAndAttachesAgain)
{
    CCountingListener sizes;
    editor->GetSizeEvents().AddListener(sizes);
    ASSERT_TRUE(editor->Open(kParentWindow));
    EXPECT_EQ(editor->GetParentWindow(), kParentWindow);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(400, 300));
    EXPECT_EQ(sizes.count.load(), 1);
    ASSERT_TRUE(editor->Open(kParentWindow));
    EXPECT_EQ(bundle.Count("View.attached"), 2);
    EXPECT_EQ(bundle.Count("View.removed"), 1);
    editor->Close();
    EXPECT_EQ(bundle.Count("View.removed"), 2);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(0, 0));
    // Closing a closed editor removes nothing.
    editor->Close();
    EXPECT_EQ(bundle.Count("View.removed"), 2);
    editor->GetSizeEvents().RemoveListener(sizes);
}

TEST_F(VST3EditorAdapterTest, ResizeRequestsOfItsOwnViewOnly)
{
    ASSERT_TRUE(editor->Open(kParentWindow));
    CCountingListener sizes;
    editor->GetSizeEvents().AddListener(sizes);
    Steinberg::IPlugFrame* frame = nullptr;
    ASSERT_EQ(editor->queryInterface(Steinberg::IPlugFrame::iid, reinterpret_cast<void**>(&frame)),
              Steinberg::kResultOk);
    Steinberg::IPlugView* const otherView =
        adapter->GetController()->createView(Steinberg::Vst::ViewType::kEditor);
    ASSERT_NE(otherView, nullptr);
    Steinberg::ViewRect larger{0, 0, 640, 480};
    EXPECT_EQ(frame->resizeView(otherView, &larger), Steinberg::kInvalidArgument);
    EXPECT_EQ(frame->resizeView(nullptr, &larger), Steinberg::kInvalidArgument);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(400, 300));
    otherView->release();

    bundle.Clear();
    Steinberg::ViewRect same{10, 10, 410, 310};
    Steinberg::IPlugView* const view = editor->GetView();
    EXPECT_EQ(frame->resizeView(view, &same), Steinberg::kResultOk);
    EXPECT_EQ(bundle.Count("View.onSize"), 0);
    EXPECT_EQ(sizes.count.load(), 0);
    EXPECT_EQ(frame->resizeView(view, nullptr), Steinberg::kInvalidArgument);
    EXPECT_EQ(frame->resizeView(view, &larger), Steinberg::kResultOk);
    EXPECT_EQ(bundle.Count("View.onSize"), 1);
    EXPECT_EQ(sizes.count.load(), 1);
    EXPECT_EQ(editor->GetSize(), Core::C2DSize(640, 480));
    frame->release();
    editor->GetSizeEvents().RemoveListener(sizes);
}

TEST_F(VST3EditorAdapterTest, TimerAndDescriptorRunOnTheGUIThreadWhileAttached)
{
    ASSERT_TRUE(editor->Open(kParentWindow));
    ASSERT_EQ(bundle.Count("View.registered"), 1);
    ASSERT_GE(bundle.record->viewDescriptor, 0);
    Platform::Headless::AdvanceClock(10);
    Platform::Headless::Pump();
    EXPECT_EQ(bundle.Count("View.timer"), 1);
    EXPECT_EQ(bundle.record->timerThread, static_cast<unsigned long>(pthread_self()));
    const uint64_t one = 1;
    ASSERT_EQ(write(bundle.record->viewDescriptor, &one, sizeof(one)),
              static_cast<ssize_t>(sizeof(one)));
    Platform::Headless::Pump();
    EXPECT_EQ(bundle.Count("View.descriptor"), 1);
    EXPECT_EQ(bundle.record->descriptorThread, static_cast<unsigned long>(pthread_self()));

    // Removed with the view: the timer runs no more.
    editor->Close();
    Platform::Headless::AdvanceClock(100);
    Platform::Headless::Pump();
    EXPECT_EQ(bundle.Count("View.timer"), 1);
}

TEST(VST3EditorAdapterLoadTest, ViewsThatFailToAttachOrEmbedOtherwise)
{
    Platform::Headless::Reset();
    CRecordedBundle bundle(kMainBundle);
    ASSERT_NE(bundle.record, nullptr);
    {
        const auto split = LoadVST3Plugin(bundle.path.c_str(), ClassId(kSplit));
        ASSERT_NE(split, nullptr);
        ASSERT_NE(split->GetEditorAdapter(), nullptr);
        EXPECT_FALSE(split->GetEditorAdapter()->Open(kParentWindow));
        // The parent stays until Close, which removes the view.
        EXPECT_EQ(split->GetEditorAdapter()->GetParentWindow(), kParentWindow);
        split->GetEditorAdapter()->Close();
        EXPECT_EQ(bundle.Count("View.removed"), 1);

        const auto category = LoadVST3Plugin(bundle.path.c_str(), ClassId(kCategory));
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(category->GetEditorAdapter(), nullptr);
        EXPECT_EQ(bundle.Count("Category Controller.createView"), 1);
    }
    // Every view goes, and before its controller is terminated.
    EXPECT_EQ(bundle.Count("View.destroy"), 2);
    const std::string log = bundle.Log();
    EXPECT_LT(log.find("View.destroy"), log.find("Split Controller.terminate"));
    Platform::Headless::Reset();
}

} // namespace Mirren::Audio::VST3Host::EditorTests

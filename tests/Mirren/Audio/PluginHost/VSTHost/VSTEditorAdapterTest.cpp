// The editor of a hosted VST2 effect, headless over the scripted test effect: its size read
// around opening, followed on idle until the effect announces its sizes itself, and its closing.
#include "Mirren/Audio/PluginHost/VSTHost/VSTEditorAdapter.h"

#include "Mirren/Core/Command.h"
#include "Platform/Types.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"

#include <gtest/gtest.h>

namespace
{

using Mirren::Audio::VSTHost::CVSTEditorAdapter;
using Mirren::Audio::VSTHost::Testing::CTestEffectModule;
using Mirren::Core::C2DSize;

// A stand-in for the hosting window's native child, which the effect only records.
constexpr auto kParent = static_cast<Platform::WindowHandle>(0x5A01);

// Checks when the editor adapter sends calls to the effect, and when it takes a new size and fires
// its size event. The fixture loads the scripted effect with an editor and hangs a counting
// listener on the size events. Each test then drives the adapter from the host's side (Open, Idle,
// Close) or from the effect's side (AskHost) and compares the calls the module's record counted.
class CCountingListener : public Mirren::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

class VSTEditorAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before Load: without this flag the adapter has no editor, as the last test shows.
        module.record->script.flags = effFlagsHasEditor;
        adapter = module.Load();
        ASSERT_NE(adapter, nullptr);
        editor = adapter->GetEditorAdapter();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(adapter->GetEditor(), editor);
        editor->GetSizeEvents().AddListener(listener);
    }

    // Declared first, so that it outlives the editor that notifies it when it closes.
    CCountingListener listener;
    CTestEffectModule module;
    // Declared after module, so it is destroyed first and the effect closes while module still
    // exists.
    std::unique_ptr<Mirren::Audio::VSTHost::CVSTPluginAdapter> adapter;
    // Owned by adapter and dangling after adapter.reset(); from there on the tests read only the
    // record.
    CVSTEditorAdapter* editor = nullptr;
};

TEST_F(VSTEditorAdapterTest, TheSizeKnownOnlyOnceOpenIsTakenWithOneEvent)
{
    EXPECT_TRUE(editor->Open(kParent));
    EXPECT_EQ(editor->GetSize(), C2DSize(400, 300));
    EXPECT_EQ(listener.count, 1);
    // One read before the effect opens its editor and one after it. Only the second yields 400 x
    // 300, hence the single event.
    EXPECT_EQ(module.record->editGetRectCalls, 2);
    EXPECT_EQ(module.record->editOpenCount, 1);
    EXPECT_EQ(module.record->editorParent, 0x5A01);
}

TEST_F(VSTEditorAdapterTest, IdleReadsTheRectangleUntilTheEffectAnnouncesItsSizes)
{
    ASSERT_TRUE(editor->Open(kParent));
    // The effect changes its width without telling the host, so only a read on idle can find 500.
    module.record->script.editorWidth = 500;
    editor->Idle();
    EXPECT_EQ(editor->GetSize(), C2DSize(500, 300));
    EXPECT_EQ(module.record->idleCount, 1);
    EXPECT_EQ(module.record->editIdleCount, 1);

    // By asking this the effect shows that it will announce its sizes, and Idle stops reading the
    // rectangle.
    EXPECT_EQ(module.AskHost(audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow")), 1);
    const int32_t rectangleCalls = module.record->editGetRectCalls;
    // This width must stay unseen: the size remains 500 x 300, while the idle call itself still
    // reaches the effect.
    module.record->script.editorWidth = 600;
    editor->Idle();
    EXPECT_EQ(module.record->editGetRectCalls, rectangleCalls);
    EXPECT_EQ(editor->GetSize(), C2DSize(500, 300));
    EXPECT_EQ(module.record->editIdleCount, 2);

    // Opening and the first idle have already fired events; the count starts afresh for the
    // request.
    listener.count = 0;
    // The width travels as the index and the height as the value.
    EXPECT_EQ(module.AskHost(audioMasterSizeWindow, 640, 480), 1);
    EXPECT_EQ(editor->GetSize(), C2DSize(640, 480));
    EXPECT_EQ(listener.count, 1);
    // The same size again changes nothing and fires nothing.
    EXPECT_EQ(module.AskHost(audioMasterSizeWindow, 640, 480), 1);
    EXPECT_EQ(listener.count, 1);
}

TEST_F(VSTEditorAdapterTest, ASizeRequestAloneStopsTheRectangleReads)
{
    ASSERT_TRUE(editor->Open(kParent));
    EXPECT_EQ(module.AskHost(audioMasterSizeWindow, 320, 200), 1);
    const int32_t rectangleCalls = module.record->editGetRectCalls;
    // The script still says 400 x 300, so a read here would undo the 320 x 200 the effect asked
    // for.
    editor->Idle();
    EXPECT_EQ(module.record->editGetRectCalls, rectangleCalls);
    EXPECT_EQ(editor->GetSize(), C2DSize(320, 200));
}

TEST_F(VSTEditorAdapterTest, ClosingAClosedEditorSendsNothing)
{
    editor->Close();
    EXPECT_EQ(module.record->editCloseCount, 0);
    EXPECT_EQ(editor->GetSize(), C2DSize());
    EXPECT_EQ(listener.count, 0);
    EXPECT_FALSE(editor->SetScale(2.0));
}

TEST_F(VSTEditorAdapterTest, ANullParentIsRefusedWithNothingSent)
{
    // The effect would make an editor of its own that no Close would ever reach.
    EXPECT_FALSE(editor->Open(Platform::kNoWindow));
    EXPECT_FALSE(editor->IsOpen());
    EXPECT_EQ(module.record->editOpenCount, 0);
    EXPECT_EQ(module.record->editGetRectCalls, 0);
    adapter.reset();
    EXPECT_EQ(module.record->editCloseCount, 0);
}

TEST_F(VSTEditorAdapterTest, OpeningAgainClosesFirstAndDestroyingClosesOnce)
{
    ASSERT_TRUE(editor->Open(kParent));
    ASSERT_TRUE(editor->Open(kParent));
    EXPECT_EQ(module.record->editCloseCount, 1);
    EXPECT_EQ(module.record->editOpenCount, 2);
    // Destroying the adapter closes the open editor, then the effect: the second editor close, but
    // the only effect close.
    adapter.reset();
    EXPECT_EQ(module.record->editCloseCount, 2);
    EXPECT_EQ(module.record->closeCount, 1);
}

TEST(VSTEditorAdapterWithoutEditorTest, AnEffectWithoutEditorHasNoneAndSizeRequestsSucceed)
{
    CTestEffectModule module;
    auto adapter = module.Load();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetEditorAdapter(), nullptr);
    EXPECT_EQ(adapter->GetEditor(), nullptr);
    // The answer is 1 even with no editor to resize, so the effect never sees its request refused.
    EXPECT_EQ(module.AskHost(audioMasterSizeWindow, 640, 480), 1);
    EXPECT_EQ(module.AskHost(audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow")), 1);
}

} // namespace

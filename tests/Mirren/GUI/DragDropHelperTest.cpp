// The windowed widget's drag-and-drop helper driven by mouse events on test windows: the drag
// start, the drop-target registration of a window, and real drags between two windows by
// injected input, with the data, the operations and the picture they carry.
#include "Mirren/Core/Command.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/GUI/DpiSupport.h"
#include "Mirren/GUI/DragDropSourceBase.h"
#include "Mirren/GUI/DragDropTargetBase.h"
#include "Mirren/GUI/Win32DragDataObject.h"
#include "Mirren/GUI/Win32DragDropHelper.h"
#include "Mirren/GUI/Win32DropObjects.h"
#include "Mirren/System/ClipboardFormats.h"
#include "Platform/Dpi.h"
#include "Platform/DragImage.h"
#include "Platform/Headless/Input.h"
#include "Platform/Keyboard.h"
#include "Platform/MessageQueue.h"
#include "Platform/Metrics.h"
#include "Platform/Styles.h"

#include "DragDropTestSupport.h"
#include "GuiTestSupport.h"

namespace Mirren::GUI
{
namespace
{

using Platform::Headless::EMouseButton;
using Testing::CLoggingTarget;
using Testing::CTestMouseEvent;
using Testing::CTestProvider;
using Testing::CTestReceiver;

constexpr const char* kType = "Mirren.Test.DragHelperType";

// Records what the drag told it on top of the base's behaviour.
class CRecordingSource final : public CDragDropSourceBase
{
public:
    bool SetDragOperation(DragDropOperation operation) override
    {
        feedback.push_back(operation);
        return CDragDropSourceBase::SetDragOperation(operation);
    }
    void EndDrag(DragDropOperation operation) override
    {
        ends.push_back(operation);
        CDragDropSourceBase::EndDrag(operation);
    }

    std::vector<std::int32_t> feedback;
    std::vector<std::int32_t> ends;
};

class CCountCommand final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// A source window S at (0, 0)-(100, 100) and a target window T at (200, 0)-(300, 100), each with
// its helper; the source's provider writes the bytes (a zero inside) under kType and Unicode text.
class DragDropHelperTest : public Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        MakeWindows(100);
    }

    void TearDown() override
    {
        sourceHelper.reset();
        targetHelper.reset();
        CGuiTest::TearDown();
    }

    void MakeWindows(int size)
    {
        constexpr std::uint32_t kShownPopup = Platform::Style::Popup | Platform::Style::Visible;
        windowS = MakeWindow(kShownPopup, Platform::kNoWindow, 0, 0, size, size);
        windowT = MakeWindow(kShownPopup, Platform::kNoWindow, 2 * size, 0, size, size);
        ASSERT_NE(windowS, Platform::kNoWindow);
        sourceHelper = std::make_unique<CWin32DragDropHelper>();
        targetHelper = std::make_unique<CWin32DragDropHelper>();
        sourceHelper->SetWindow(windowS);
        targetHelper->SetWindow(windowT);
        source.AddDataProvider(&provider);
        sourceHelper->AddDragSource(&source);
    }

    static void Pump()
    {
        Platform::CMessage message;
        while (Platform::PeekMessage(message, Platform::kNoWindow, 0, 0, Platform::Peek::Remove))
            Platform::DispatchMessage(message);
    }

    // The left button goes down at the screen point, and the helper sees the press at the
    // client point.
    bool Press(int screenX, int screenY, Core::C2DPoint client)
    {
        Platform::Headless::MouseMove(screenX, screenY);
        Platform::Headless::MouseButton(EMouseButton::Left, true);
        Pump();
        return sourceHelper->OnLeftButtonDown(CTestMouseEvent(client));
    }

    // Queues the input of a drag that ends with the button released at the screen point.
    static void QueueDropAt(int screenX, int screenY)
    {
        Platform::Headless::MouseMove(screenX, screenY);
        Platform::Headless::MouseButton(EMouseButton::Left, false);
    }

    Platform::WindowHandle windowS = Platform::kNoWindow;
    Platform::WindowHandle windowT = Platform::kNoWindow;
    const std::string bytes{"pay\0load", 8};
    CTestProvider provider{{kType, Win32::GetUnicodeTextFormatName()}, bytes};
    CRecordingSource source;
    std::unique_ptr<CWin32DragDropHelper> sourceHelper;
    std::unique_ptr<CWin32DragDropHelper> targetHelper;
};

TEST_F(DragDropHelperTest, TheDragStartsOnlyOutsideTheDragRectangle)
{
    ASSERT_EQ(GetSystemMetric(Platform::Sm::CxDrag), 4);
    EXPECT_TRUE(Press(10, 10, {10, 10}));
    QueueDropAt(10, 10);

    EXPECT_FALSE(sourceHelper->OnMouseMove(CTestMouseEvent({12, 10})));
    EXPECT_FALSE(sourceHelper->OnMouseMove(CTestMouseEvent({10, 8})));
    EXPECT_FALSE(source.IsDragging());
    EXPECT_EQ(sourceHelper->GetPendingSource(), &source);

    EXPECT_TRUE(sourceHelper->OnMouseMove(CTestMouseEvent({13, 10})));
    // Dropped where nothing takes drops.
    EXPECT_EQ(source.ends, (std::vector<std::int32_t>{kDragDropNone}));
    EXPECT_EQ(sourceHelper->GetPendingSource(), nullptr);
    EXPECT_FALSE(sourceHelper->OnMouseMove(CTestMouseEvent({20, 10})));
}

TEST_F(DragDropHelperTest, APressNeedsTheLeftButtonAndASourceThere)
{
    EXPECT_FALSE(sourceHelper->OnLeftButtonDown(CTestMouseEvent({10, 10}, false)));
    source.SetEnabled(false);
    EXPECT_FALSE(sourceHelper->OnLeftButtonDown(CTestMouseEvent({10, 10})));
    source.SetEnabled(true);
    EXPECT_TRUE(sourceHelper->OnLeftButtonDown(CTestMouseEvent({10, 10})));
    // The move must still have the button down.
    EXPECT_FALSE(sourceHelper->OnMouseMove(CTestMouseEvent({30, 10}, false)));
    sourceHelper->OnLeftButtonUp();
    EXPECT_FALSE(sourceHelper->OnMouseMove(CTestMouseEvent({30, 10})));
    // A source removed while pending is never reached again.
    EXPECT_TRUE(sourceHelper->OnLeftButtonDown(CTestMouseEvent({10, 10})));
    EXPECT_TRUE(sourceHelper->RemoveDragSource(&source));
    EXPECT_FALSE(sourceHelper->OnMouseMove(CTestMouseEvent({30, 10})));
    EXPECT_FALSE(sourceHelper->RemoveDragSource(&source));
}

TEST_F(DragDropHelperTest, ASourceAllowingNothingKeepsThePressPending)
{
    source.SetAllowedOperations(0);
    EXPECT_TRUE(Press(10, 10, {10, 10}));
    EXPECT_FALSE(sourceHelper->OnMouseMove(CTestMouseEvent({20, 10})));
    EXPECT_EQ(sourceHelper->GetPendingSource(), &source);
    EXPECT_TRUE(source.ends.empty());

    source.SetAllowedOperations(kDragDropCopy);
    QueueDropAt(10, 10);
    EXPECT_TRUE(sourceHelper->OnMouseMove(CTestMouseEvent({21, 10})));
    EXPECT_EQ(source.ends.size(), 1u);
}

TEST_F(DragDropHelperTest, TheLastTargetRemovedRevokesTheWindow)
{
    // Whether the window has a drop target, asked of the window system with a target of its own.
    CWin32DragDropHelper probeOwner;
    auto* probe = new CWin32DragDropHelper::CWin32DropTarget(probeOwner);
    const auto isRegistered = [&]
    {
        if (Platform::RegisterDragDrop(windowT, probe) == Platform::Hr::AlreadyRegistered)
            return true;
        Platform::RevokeDragDrop(windowT);
        return false;
    };
    std::vector<std::string> log;
    CLoggingTarget first("first", log);
    CLoggingTarget second("second", log);

    EXPECT_FALSE(isRegistered());
    EXPECT_TRUE(targetHelper->AddDropTarget(&first));
    EXPECT_TRUE(targetHelper->AddDropTarget(&second));
    EXPECT_TRUE(isRegistered());
    EXPECT_TRUE(targetHelper->RemoveDropTarget(&first));
    EXPECT_TRUE(isRegistered());
    EXPECT_FALSE(targetHelper->RemoveDropTarget(&first));
    EXPECT_TRUE(targetHelper->RemoveDropTarget(&second));
    EXPECT_FALSE(isRegistered());
    EXPECT_FALSE(targetHelper->IsRegisteredAsDropTarget());
    EXPECT_TRUE(targetHelper->AddDropTarget(&first));
    EXPECT_TRUE(isRegistered());

    // The registration follows the window.
    targetHelper->SetWindow(Platform::kNoWindow);
    EXPECT_FALSE(isRegistered());
    targetHelper->SetWindow(windowT);
    EXPECT_TRUE(isRegistered());
    targetHelper->RemoveDropTarget(&first);

    // A window with a drop target of someone else's keeps it.
    ASSERT_EQ(Platform::RegisterDragDrop(windowT, probe), Platform::Hr::Ok);
    EXPECT_TRUE(targetHelper->AddDropTarget(&first));
    EXPECT_FALSE(targetHelper->IsRegisteredAsDropTarget());
    EXPECT_TRUE(targetHelper->RemoveDropTarget(&first));
    EXPECT_EQ(Platform::RevokeDragDrop(windowT), Platform::Hr::Ok);
    EXPECT_EQ(probe->Release(), 0u);
}

TEST_F(DragDropHelperTest, TheLaterOfTwoTargetsAcceptingEveryPointGetsEveryCall)
{
    std::vector<std::string> log;
    CLoggingTarget earlier("earlier", log);
    CLoggingTarget later("later", log);
    targetHelper->AddDropTarget(&earlier);
    targetHelper->AddDropTarget(&later);

    EXPECT_TRUE(Press(10, 10, {10, 10}));
    Platform::Headless::MouseMove(250, 50);
    Platform::Headless::MouseMove(260, 50);
    QueueDropAt(260, 50);
    ASSERT_TRUE(sourceHelper->OnMouseMove(CTestMouseEvent({15, 10})));

    EXPECT_EQ(log,
              (std::vector<std::string>{"later DragEnter 3", "later DragOver 3", "later DragOver 3",
                                        "later QueryDrop 3", "later Drop 1"}));
    EXPECT_EQ(source.ends, (std::vector<std::int32_t>{kDragDropCopy}));
    ASSERT_FALSE(source.feedback.empty());
    for (std::int32_t shown : source.feedback)
        EXPECT_EQ(shown, kDragDropCopy);
    targetHelper->RemoveDropTarget(&earlier);
    targetHelper->RemoveDropTarget(&later);
}

TEST_F(DragDropHelperTest, ACopyOnlySourceAllowsCopyEverywhere)
{
    std::vector<std::string> log;
    CLoggingTarget logging("T", log);
    CDragDropTargetBase target;
    CTestReceiver typed(kType);
    target.AddDataReceiver(&typed, kDragDropAllOperations);
    targetHelper->AddDropTarget(&logging);
    source.SetAllowedOperations(kDragDropCopy);

    EXPECT_TRUE(Press(10, 10, {10, 10}));
    Platform::Headless::MouseMove(250, 50);
    QueueDropAt(260, 60);
    ASSERT_TRUE(sourceHelper->OnMouseMove(CTestMouseEvent({15, 10})));

    ASSERT_EQ(log.size(), 4u);
    for (const std::string& call : log)
        EXPECT_EQ(call.back(), '1') << call;
    EXPECT_EQ(source.ends, (std::vector<std::int32_t>{kDragDropCopy}));

    // A target that reads every operation chooses copy, the only one allowed.
    targetHelper->RemoveDropTarget(&logging);
    targetHelper->AddDropTarget(&target);
    EXPECT_TRUE(Press(10, 10, {10, 10}));
    Platform::Headless::MouseMove(250, 50);
    QueueDropAt(260, 60);
    ASSERT_TRUE(sourceHelper->OnMouseMove(CTestMouseEvent({15, 10})));
    EXPECT_EQ(typed.received, bytes);
    EXPECT_EQ(source.ends, (std::vector<std::int32_t>{kDragDropCopy, kDragDropCopy}));
    targetHelper->RemoveDropTarget(&target);
}

// A drag from S to T over a target whose receivers read kType and Unicode text.
TEST_F(DragDropHelperTest, ARealDragDeliversTheProvidersBytesAndMoves)
{
    CTestReceiver typed(kType);
    CTestReceiver text(Win32::GetUnicodeTextFormatName());
    CDragDropTargetBase target;
    target.AddDataReceiver(&typed, kDragDropCopy | kDragDropMove);
    target.AddDataReceiver(&text, kDragDropCopy | kDragDropMove);
    targetHelper->AddDropTarget(&target);
    CCountCommand moveCommand;
    source.AddMoveCommand(&moveCommand);

    EXPECT_TRUE(Press(10, 10, {10, 10}));
    Platform::Headless::MouseMove(230, 20);
    QueueDropAt(250, 50);
    ASSERT_TRUE(sourceHelper->OnMouseMove(CTestMouseEvent({15, 10})));

    EXPECT_EQ(typed.received, bytes);
    EXPECT_EQ(text.received, bytes);
    EXPECT_EQ(source.ends, (std::vector<std::int32_t>{kDragDropMove}));
    EXPECT_EQ(moveCommand.count, 1);
    EXPECT_FALSE(target.IsDropping());
    EXPECT_FALSE(source.IsDragging());
    targetHelper->RemoveDropTarget(&target);
}

// A drop the window's drop target receives while the target under the point offers nothing: the
// drop query answers none, and the drop that follows hands the data to no receiver.
TEST_F(DragDropHelperTest, ADropAfterARefusedQueryHandsNothingOver)
{
    CTestReceiver linked(kType);
    CDragDropTargetBase target;
    target.AddDataReceiver(&linked, kDragDropLink);
    targetHelper->AddDropTarget(&target);
    auto* data = new CWin32DragDropHelper::Win32DragDataObject(source);
    auto* dropTarget = new CWin32DragDropHelper::CWin32DropTarget(*targetHelper);

    std::uint32_t effect = kDragDropCopy | kDragDropMove;
    EXPECT_EQ(dropTarget->Drop(data, 0, Platform::CPoint{250, 50}, &effect), Platform::Hr::Ok);

    EXPECT_EQ(effect, 0u);
    EXPECT_EQ(linked.receiveCount, 0);
    EXPECT_FALSE(target.IsDropping());
    EXPECT_EQ(dropTarget->Release(), 0u);
    EXPECT_EQ(data->Release(), 0u) << "the drop target kept a reference";
    targetHelper->RemoveDropTarget(&target);
}

// Drags from S over T that end with nothing done: cancelled with Escape, or dropped on a target
// whose receiver reads the data but takes it by link only, which the drag does not allow.
TEST_F(DragDropHelperTest, DragsThatEndWithNothingDoneMoveNoData)
{
    const struct
    {
        const char* name;
        std::int32_t receiverOperations;
        bool isEscaped;
    } kCases[] = {
        {"escape", kDragDropCopy, true},
        {"nothing offered", kDragDropLink, false},
    };
    CCountCommand moveCommand;
    source.AddMoveCommand(&moveCommand);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CTestReceiver typed(kType);
        CDragDropTargetBase target;
        target.AddDataReceiver(&typed, c.receiverOperations);
        targetHelper->AddDropTarget(&target);
        source.ends.clear();

        EXPECT_TRUE(Press(10, 10, {10, 10}));
        Platform::Headless::MouseMove(250, 50);
        if (c.isEscaped)
        {
            Platform::Headless::Key(Platform::Vk::Escape, 0x01, true);
            Platform::Headless::Key(Platform::Vk::Escape, 0x01, false);
        }
        QueueDropAt(250, 50);
        ASSERT_TRUE(sourceHelper->OnMouseMove(CTestMouseEvent({15, 10})));

        EXPECT_EQ(source.ends, (std::vector<std::int32_t>{kDragDropNone}));
        EXPECT_EQ(typed.receiveCount, 0);
        EXPECT_EQ(moveCommand.count, 0);
        EXPECT_FALSE(target.IsDropping());
        targetHelper->RemoveDropTarget(&target);
    }
}

// On a 144-DPI monitor, a 20 x 10 picture is drawn 30 x 15 with the pointer where it was in it.
TEST_F(DragDropHelperTest, ThePictureIsTheSourcesDrawerAtTheWindowsScale)
{
    sourceHelper.reset();
    targetHelper.reset();
    UseOneMonitorAt144Dpi();
    Platform::SetThreadDpiAwarenessContext(Platform::DpiContext::PerMonitorAware);
    MakeWindows(150);
    Graphics::CColorDrawer picture(Core::CColor{0x10, 0x80, 0xF0, 0xFF}, true);
    picture.SetSize({20, 10});
    source.SetDragImage(&picture);
    Platform::CKeptDragImage kept;
    while (Platform::TakeKeptDragImage(kept))
    {
    }

    EXPECT_TRUE(Press(15, 15, {10, 10}));
    QueueDropAt(15, 15);
    ASSERT_TRUE(sourceHelper->OnMouseMove(CTestMouseEvent({13, 10})));

    ASSERT_TRUE(Platform::TakeKeptDragImage(kept));
    EXPECT_EQ(kept.size, (Platform::CSize{30, 15}));
    EXPECT_EQ(kept.offset, (Platform::CPoint{20, 15}));
    ASSERT_EQ(kept.bitsPerPixel, 32);
    ASSERT_EQ(kept.pixels.size(), static_cast<std::size_t>(kept.rowBytes) * 15);
    for (const Platform::CPoint pixel : {Platform::CPoint{0, 0}, Platform::CPoint{29, 14}})
    {
        const std::uint8_t* bgra = &kept.pixels[pixel.y * kept.rowBytes + pixel.x * 4];
        EXPECT_EQ((std::vector<int>{bgra[0], bgra[1], bgra[2], bgra[3]}),
                  (std::vector<int>{0xF0, 0x80, 0x10, 0xFF}))
            << pixel.x << "," << pixel.y;
    }
}

TEST_F(DragDropHelperTest, WithoutAPictureTheWindowIsShown)
{
    Platform::CKeptDragImage kept;
    while (Platform::TakeKeptDragImage(kept))
    {
    }
    EXPECT_TRUE(Press(10, 10, {10, 10}));
    QueueDropAt(10, 10);
    ASSERT_TRUE(sourceHelper->OnMouseMove(CTestMouseEvent({15, 12})));
    ASSERT_TRUE(Platform::TakeKeptDragImage(kept));
    EXPECT_EQ(kept.window, windowS);
    EXPECT_EQ(kept.windowPoint, (Platform::CPoint{15, 12}));
    EXPECT_TRUE(kept.pixels.empty());
}

} // namespace
} // namespace Mirren::GUI

// Open commands queued at the builder's place: windowed siblings inside a light parent end up in
// document order once the list runs; a window opens with its level's owner; without a place
// nothing is queued.
#include "Mirren/AppEngine/OpenCommandQueueing.h"

#include "Mirren/AppEngine/SkinWidgetLevels.h"
#include "Mirren/AppEngine/WidgetOpenList.h"
#include "Mirren/GUI/LightWidgetAdapter.h"
#include "Platform/Styles.h"
#include "tests/Mirren/AppEngine/WindowStackTestSupport.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// Queues open commands through the levels object, runs the list and checks the native windows that
// come out. The queueing functions read the parent from the current level, so a base must be set
// before anything can be queued. Opening waits for Execute, and the adapters and the popup stay
// owned by the test, so they have to outlive that call.
std::unique_ptr<GUI::CLightWidgetAdapter> MakeQueuedAdapter(uint8_t shade)
{
    return std::make_unique<GUI::CLightWidgetAdapter>(
        new GUI::LightWidgets::CGraphicsLightWidget(
            new Graphics::CColorDrawer(Core::CColor(shade, shade, shade), true), 1),
        1);
}

TEST(OpenCommandQueueingTest, WindowedSiblingsInALightParentStackInDocumentOrder)
{
    Corvex::Testing::CLightWidgetHarness harness({200, 100});
    CSkinWidgetLevels levels;
    levels.SetBase({&harness.GetWindow(), &harness.GetAdapter(), &harness.GetRoot(), nullptr},
                   CSkinZOrderAnchors());
    levels.PushAnchors(CSkinZOrderAnchors());
    auto first = MakeQueuedAdapter(10);
    auto second = MakeQueuedAdapter(20);
    auto third = MakeQueuedAdapter(30);
    // Built with false and switched by SetOpen(true) further down, so the state between queueing
    // and opening can be checked first.
    CWidgetOpenList list(false);

    // Each element queues its widget, pushes its level and pops it at its end.
    for (GUI::CLightWidgetAdapter* widget : {first.get(), second.get(), third.get()})
    {
        QueueOpenWidgetCommand(&list, levels, widget);
        CSkinZOrderAnchors anchors = levels.GetCurrentAnchors();
        // Works on a copy: the pushed level starts without a previous sibling of its own, while
        // the parent level keeps the anchors that place the next element.
        anchors.lastWidget = nullptr;
        anchors.lastLightWidget = nullptr;
        levels.Push({&harness.GetWindow(), widget, nullptr, nullptr}, anchors);
        levels.Pop();
    }
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_FALSE(first->IsCreated()) << "queued, not opened";

    list.SetOpen(true);
    EXPECT_TRUE(list.Execute());
    // Whole vectors are compared, so a missing, extra or swapped child window fails as well.
    EXPECT_EQ(Testing::StackedChildWindows(harness.GetAdapter().GetNativeHandle()),
              (std::vector<Platform::WindowHandle>{
                  first->GetNativeHandle(), second->GetNativeHandle(), third->GetNativeHandle()}));
    for (auto* widget : {first.get(), second.get(), third.get()})
        widget->Destroy();
}

TEST(OpenCommandQueueingTest, AWindowOpensWithItsLevelsOwnerAndNoPlaceQueuesNothing)
{
    Corvex::Testing::CLightWidgetHarness harness({200, 100});
    CSkinWidgetLevels levels;
    CWidgetOpenList list;
    Corvex::Testing::CLightWidgetHostWindow popup;
    auto widget = MakeQueuedAdapter(10);

    // No base has been set on the levels yet, so neither the widget nor the window finds a parent.
    QueueOpenWidgetCommand(&list, levels, widget.get());
    QueueOpenWindowCommand(&list, levels, &popup);
    EXPECT_EQ(list.GetCount(), 0u) << "no window, widget or light parent";
    // A null list has to be tolerated; there is nothing to count here, the call just has to
    // return.
    QueueOpenWidgetCommand(nullptr, levels, widget.get());

    // A base with only a window, no adapter and no light root, is enough to queue a window
    // command.
    levels.SetBase({&harness.GetWindow(), nullptr, nullptr, nullptr}, CSkinZOrderAnchors());
    QueueOpenWindowCommand(&list, levels, &popup);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_TRUE(list.Execute());
    ASSERT_TRUE(popup.IsCreated());
    EXPECT_EQ(Platform::GetParent(popup.GetNativeHandle()), harness.GetWindow().GetNativeHandle());
    popup.Destroy();
}

} // namespace
} // namespace Mirren::AppEngine

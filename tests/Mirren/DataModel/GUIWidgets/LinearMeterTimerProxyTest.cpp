// Meters of a parameter that another thread writes, bound through its timer proxy: the meter
// follows at each refresh of the proxy on the host window's timers, and a refresh with the
// drawing that follows it allocates nothing.
#include "Mirren/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"
#include "Mirren/DataModel/GUIWidgets/GUIImageParamMeter.h"

#include "Mirren/DataModel/ConstCaptureParamTimerProxy.h"
#include "Mirren/DataModel/MTCaptureParam.h"
#include "Mirren/System/CriticalSection.h"
#include "tests/Mirren/DataModel/GUIWidgets/WidgetTestImages.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/AllocationCounting.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DSize;
using Core::CColor;
using Corvex::Testing::CLightWidgetHarness;
using WidgetTesting::CSolidTestImage;

// The parameter, its writer thread and its proxy on the harness window's timers.
class LinearMeterTimerProxyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.IsShown());
        source.GetWritableInfo().SetMax(1.0);
    }

    // Writes the value on a thread of its own, as an audio or model thread does, and waits for
    // it to end.
    void WriteOnAnotherThread(double value)
    {
        std::thread writer([this, value] {
            source.BeginCapture();
            source.SetValue(value);
            source.EndCapture();
        });
        writer.join();
    }

    CLightWidgetHarness harness{{160, 60}};
    System::CCriticalSection sourceLock;
    Objects::CMTCaptureParam source{&sourceLock};
    Objects::CConstCaptureParamTimerProxy proxy{&source, &harness.GetTimerProvider(),
        &sourceLock};
};

std::unique_ptr<CGUIImageParamLinearMeter> MakeProxyLinearMeter(
    Objects::CConstCaptureParamTimerProxy& proxy)
{
    auto meter = std::make_unique<CGUIImageParamLinearMeter>();
    meter->GetViewer().Connect(&proxy);
    CGUIImageParamLinearMeterGraphics& drawer = meter->GetDrawer();
    CMultiBitmapLinearDrawer& bar = drawer.GetBar();
    bar.SetHorizontal(true);
    bar.SetMarginBefore(4);
    bar.SetMarginAfter(4);
    EXPECT_TRUE(bar.GetNormalImages().SetImage(1,
        new CSolidTestImage({128, 8}, CColor(0, 60, 200)), nullptr));
    EXPECT_TRUE(bar.GetSelectedImages().SetImage(1,
        new CSolidTestImage({128, 8}, CColor(230, 120, 0)), nullptr));
    EXPECT_TRUE(drawer.GetThumb().GetImages().SetImage(1,
        new CSolidTestImage({9, 12}, CColor(250, 250, 250)), nullptr));
    bar.FitToImages();
    drawer.GetThumb().FitSizeToImages();
    drawer.SetSize(drawer.GetPreferredSize());
    return meter;
}

TEST_F(LinearMeterTimerProxyTest, TheMetersFollowTheParameterAtEachRefreshOfTheProxy)
{
    auto linear = MakeProxyLinearMeter(proxy);
    CGUIImageParamMeter image;
    image.GetViewer().Connect(&proxy);
    image.GetDrawer().SetImagesCount(11);
    harness.AddWidget(*linear, {10, 10}, false);
    harness.AddWidget(image, {10, 40}, false);
    for (const double value : {0.3, 0.8, 0.0})
    {
        SCOPED_TRACE(value);
        const double before = linear->GetViewer().GetPosition();
        WriteOnAnotherThread(value);
        // Nothing reaches the GUI thread before the proxy's timer ticks.
        harness.AdvanceClock(Objects::CConstCaptureParamTimerProxy::kDefaultRefreshTimeMs - 1);
        EXPECT_EQ(linear->GetViewer().GetPosition(), before);
        harness.AdvanceClock(1);
        EXPECT_DOUBLE_EQ(linear->GetViewer().GetPosition(), value);
        EXPECT_FLOAT_EQ(linear->GetDrawer().GetBar().GetPosition(), static_cast<float>(value));
        EXPECT_EQ(image.GetDrawer().GetFrameIndex(), static_cast<int>(value * 10 + 0.5));
    }
    harness.RemoveWidget(image);
    harness.RemoveWidget(*linear);
}

TEST_F(LinearMeterTimerProxyTest, ARefreshAndTheDrawingThatFollowsAllocateNothing)
{
    auto meter = MakeProxyLinearMeter(proxy);
    CGUIImageParamLinearMeterGraphics& drawer = meter->GetDrawer();
    const C2DSize size = drawer.GetSize();
    Graphics::Testing::CImageTarget target(size.width, size.height);
    // Running: a first refresh and drawing have been through.
    WriteOnAnotherThread(0.25);
    proxy.Update();
    drawer.Draw(*target.surface);
    {
        // The counter counts: this executable replaces the allocation operators.
        Mirren::Testing::CAllocationCounter probe;
        int* volatile block = new int(1);
        delete block;
        ASSERT_GT(probe.Stop(), 0);
    }
    for (const double value : {0.7, 0.1})
    {
        SCOPED_TRACE(value);
        WriteOnAnotherThread(value);
        Mirren::Testing::CAllocationCounter counter;
        proxy.Update();
        drawer.Refresh();
        drawer.Draw(*target.surface);
        EXPECT_EQ(counter.Stop(), 0);
        EXPECT_FLOAT_EQ(drawer.GetBar().GetPosition(), static_cast<float>(value));
    }
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets

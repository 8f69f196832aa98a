// The capture bracket: one event at the start and one at the end of a gesture, with the flag
// already changed when the listeners run.
#include "Mirren/Core/Capture.h"

#include "Mirren/Core/Command.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Mirren::Core::CCapture;
using Mirren::Core::ICommand;
using Mirren::Core::IConstCapture;

// Records what IsCaptured answered each time its event fired.
class CCaptureReader : public ICommand
{
public:
    explicit CCaptureReader(const IConstCapture& capture) : capture(capture) {}
    void Execute() override { readings.push_back(capture.IsCaptured()); }

    std::vector<bool> readings;

private:
    const IConstCapture& capture;
};

TEST(CaptureTest, GestureNotifiesOnceAtEachEndWithTheNewState)
{
    CCapture capture;
    CCaptureReader begin(capture);
    CCaptureReader end(capture);
    capture.GetBeginCaptureEvent().AddListener(begin);
    capture.GetEndCaptureEvent().AddListener(end);
    EXPECT_FALSE(capture.IsCaptured());

    capture.BeginCapture();
    capture.BeginCapture(); // gestures do not nest
    EXPECT_TRUE(capture.IsCaptured());
    capture.EndCapture();
    EXPECT_FALSE(capture.IsCaptured());

    EXPECT_EQ(begin.readings, std::vector<bool>{true});
    EXPECT_EQ(end.readings, std::vector<bool>{false});
}

TEST(CaptureTest, EndWithoutGestureNotifiesNobody)
{
    CCapture capture;
    CCaptureReader begin(capture);
    CCaptureReader end(capture);
    capture.GetBeginCaptureEvent().AddListener(begin);
    capture.GetEndCaptureEvent().AddListener(end);
    capture.EndCapture();
    EXPECT_TRUE(begin.readings.empty());
    EXPECT_TRUE(end.readings.empty());
    EXPECT_FALSE(capture.IsCaptured());
}

} // namespace

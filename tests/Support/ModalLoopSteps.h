// Steps that a test runs from inside a window's modal loop on the headless desktop: one step at
// each wait of the loop, then a check that the steps ended the loop.
#pragma once

#include "Platform/Headless/Desktop.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace Corvex::Testing
{

// One step, given the window's native window.
using CModalStep = std::function<void(Platform::WindowHandle)>;

// Queues step next of steps for the loop's next wait; after the last one a window still open
// fails the test and is destroyed. Steps left over once isOver is set do nothing. Window offers
// IsCreated, GetNativeHandle and Destroy.
template<typename Window>
void QueueModalSteps(Window& window, std::vector<CModalStep> steps, std::size_t next,
    std::shared_ptr<bool> isOver)
{
    Platform::Headless::WhenIdle(
        [&window, steps, next, isOver]()
        {
            if (*isOver)
                return;
            if (next == steps.size())
            {
                if (window.IsCreated())
                {
                    ADD_FAILURE() << "the window is still open after the last step";
                    window.Destroy();
                }
            }
            else
            {
                steps[next](window.GetNativeHandle());
                QueueModalSteps(window, steps, next + 1, isOver);
            }
            // The loop waits on after an idle step: a message wakes it to see what the step did.
            Platform::PostMessage(Platform::kNoWindow, Platform::Msg::Null, 0, 0);
        });
}

// Runs run (which enters the modal loop) with the steps queued; what run answers.
template<typename Window, typename Run>
auto RunWithModalSteps(Window& window, const std::vector<CModalStep>& steps, Run run)
{
    auto isOver = std::make_shared<bool>(false);
    QueueModalSteps(window, steps, 0, isOver);
    auto result = run();
    *isOver = true;
    return result;
}

} // namespace Corvex::Testing

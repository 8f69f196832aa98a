// A function run as a command, for tests that hand work to a thread, a timer or an event, and
// the two ways the tests run functions on other threads with it.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/MessageLoopThread.h"
#include "Mirren/System/ThreadInvoker.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace Mirren::DataModel::Testing
{

class CFunctionCommand final : public Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> function) : function(std::move(function)) {}
    void Execute() override { function(); }

private:
    std::function<void()> function;
};

// Runs function on the thread and returns once it has run there. Commands posted to that thread
// before run first, so a call with an empty function waits until they have run.
inline void RunOn(System::IThreadInvoker& thread, std::function<void()> function = [] {})
{
    CFunctionCommand command(std::move(function));
    ASSERT_TRUE(thread.InvokeAndWait(&command, false));
}

// Runs function once on a thread of its own and, until it has returned, step over and over on
// the calling thread; returns once function has returned.
inline void RunWhileRepeating(std::function<void()> function, const std::function<void()>& step)
{
    System::CEvent done(false);
    CFunctionCommand command([&function, &done] {
        function();
        done.Set();
    });
    // Declared last: stopped before anything its command uses goes away.
    System::CMessageLoopThread thread;
    ASSERT_TRUE(thread.IsRunning());

    ASSERT_TRUE(thread.Post(&command, false));
    while (!done.Wait(0))
        step();
}

} // namespace Mirren::DataModel::Testing

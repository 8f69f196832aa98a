// Two real message-loop threads, the source's and the proxy's, and the probes with which the
// thread-proxy tests watch where and how often things happen.
#pragma once

#include "FunctionCommand.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureObjectMTProxy.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/MessageLoopThread.h"
#include "Mirren/System/ServingThreadInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace Mirren::DataModel::Testing
{

using ParamProxy = TCaptureObjectMTProxy<TICaptureObject<double, Objects::IConstParamInfo>,
                                         TIConstCaptureObject<double, Objects::IConstParamInfo>,
                                         Objects::CParamInfo>;
using ConstParamProxy =
    TConstCaptureObjectMTProxy<TIConstCaptureObject<double, Objects::IConstParamInfo>,
                               Objects::CParamInfo>;

// Long enough never to end a wait that a correct implementation ends by itself.
inline constexpr auto kWaitTimeout = std::chrono::seconds(10);

// A message-loop thread reached through a serving invoker.
class CLoop
{
public:
    CLoop() : invoker(&loop) {}

    // Runs the function on the loop's thread and returns once it has run. Posted, not invoked:
    // a synchronous call may be served early by a thread that waits, whereas a posted command
    // runs after everything posted before it, which makes this a barrier.
    void Run(const std::function<void()>& function)
    {
        std::promise<void> done;
        std::future<void> ran = done.get_future();
        Post([&function, &done] {
            function();
            done.set_value();
        });
        ASSERT_EQ(ran.wait_for(kWaitTimeout), std::future_status::ready);
    }

    // Starts the function on the loop's thread without waiting.
    void Post(std::function<void()> function)
    {
        ASSERT_TRUE(invoker.Post(new CFunctionCommand(std::move(function)), true));
    }

    [[nodiscard]] std::thread::id GetThreadId()
    {
        std::thread::id id;
        Run([&id] { id = std::this_thread::get_id(); });
        return id;
    }

    System::IThreadInvoker& GetInvoker() { return invoker; }

private:
    System::CMessageLoopThread loop;
    System::CServingThreadInvoker invoker;
};

// Counts its runs and remembers the threads it ran on.
class CThreadRecorder final : public Core::ICommand
{
public:
    void Execute() override
    {
        ++count;
        threads.push_back(std::this_thread::get_id());
        if (onRun)
            onRun();
    }

    int count = 0;
    std::vector<std::thread::id> threads;
    std::function<void()> onRun;
};

// A parameter from 0 to 1 that counts the reads of its value and remembers the threads on which
// its value-changed event was reached.
class CWatchedParam final : public Objects::CCaptureParam
{
public:
    explicit CWatchedParam(double value)
    {
        GetWritableInfo().SetMax(1.0);
        SetValue(value);
    }

    [[nodiscard]] double GetValue() const override
    {
        ++reads;
        return Objects::CCaptureParam::GetValue();
    }

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override
    {
        eventThreads.push_back(std::this_thread::get_id());
        return Objects::CCaptureParam::GetValueChangedEvent();
    }

    mutable std::atomic<int> reads{0};
    std::vector<std::thread::id> eventThreads;
};

} // namespace Mirren::DataModel::Testing

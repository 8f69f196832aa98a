// Doubles of the plug-in slots' tests: the GUI thread's invoker, and a hosted plug-in's editor.
#pragma once

#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/System/ThreadInvoker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Mirren::Audio::PluginHost::SlotTesting
{

// The GUI thread's invoker: the thread that made it is its thread; posts from anywhere queue
// until the test runs them there, and each post's thread is kept.
class CSlotGUIInvoker final : public System::IThreadInvoker
{
public:
    CSlotGUIInvoker() = default;
    CSlotGUIInvoker(const CSlotGUIInvoker&) = delete;
    CSlotGUIInvoker& operator=(const CSlotGUIInvoker&) = delete;
    ~CSlotGUIInvoker() override { DiscardAll(); }

    bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override
    {
        command->Execute();
        if (takeOwnership)
            delete command;
        return true;
    }
    bool Post(Core::ICommand* command, bool takeOwnership) override
    {
        {
            const std::lock_guard<std::mutex> guard(mutex);
            queue.emplace_back(command, takeOwnership);
            postingThreads.push_back(std::this_thread::get_id());
        }
        posted.notify_all();
        return true;
    }
    [[nodiscard]] bool IsInvokerThread() const override
    {
        return std::this_thread::get_id() == guiThread;
    }
    // Runs what is queued, work queued meanwhile included.
    void RunAll()
    {
        for (;;)
        {
            std::pair<Core::ICommand*, bool> next;
            {
                const std::lock_guard<std::mutex> guard(mutex);
                if (queue.empty())
                    return;
                next = queue.front();
                queue.pop_front();
            }
            next.first->Execute();
            if (next.second)
                delete next.first;
        }
    }
    // Deletes what is queued without running it.
    void DiscardAll()
    {
        const std::lock_guard<std::mutex> guard(mutex);
        for (const auto& [command, isOwned] : queue)
            if (isOwned)
                delete command;
        queue.clear();
    }
    [[nodiscard]] size_t GetQueuedCount()
    {
        const std::lock_guard<std::mutex> guard(mutex);
        return queue.size();
    }
    // How many posts came from thread.
    [[nodiscard]] size_t CountPostsFrom(std::thread::id thread)
    {
        const std::lock_guard<std::mutex> guard(mutex);
        return static_cast<size_t>(
            std::count(postingThreads.begin(), postingThreads.end(), thread));
    }
    // Waits up to timeout until count commands are queued; false when they were not.
    bool WaitForQueuedCount(size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> guard(mutex);
        return posted.wait_for(guard, timeout, [&] { return queue.size() >= count; });
    }
    // Runs what is queued, waiting up to timeout for a post first; false when none came.
    bool WaitAndRunAll(std::chrono::milliseconds timeout)
    {
        {
            std::unique_lock<std::mutex> guard(mutex);
            if (!posted.wait_for(guard, timeout, [this] { return !queue.empty(); }))
                return false;
        }
        RunAll();
        return true;
    }

private:
    const std::thread::id guiThread = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::pair<Core::ICommand*, bool>> queue;
    std::vector<std::thread::id> postingThreads;
};

// An editor that counts its openings and closings.
class CSlotTestEditor final : public Plugin::IPluginEditor
{
public:
    explicit CSlotTestEditor(Core::C2DSize size = {300, 200}) : size(size) {}
    [[nodiscard]] Core::C2DSize GetSize() const override { return size; }
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
    bool Open(Platform::WindowHandle) override
    {
        ++opens;
        return true;
    }
    void Close() override { ++closes; }
    bool SetScale(double) override { return false; }
    void Idle() override {}
    Core::C2DSize size;
    Core::CEventProvider sizeEvents;
    int opens = 0;
    int closes = 0;
};

} // namespace Mirren::Audio::PluginHost::SlotTesting

// A host's component handler that writes down every edit call, on which thread, and a stand-in
// for the processor's notifier whose main thread the test chooses.
#pragma once

#include "Mirren/Audio/Plugin/ThreadUpdateNotifier.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{

// Turns the calls a plug-in makes to its host into short text lines that a test can compare with
// an expected list. The edit, restart and dirty calls go through Record, which stores the line and
// its calling thread under one lock, so calls may come from several threads. Take hands out the
// lines gathered so far, and AllFrom checks the threads. The notifier beside it answers from
// fields a test can set, and only counts the updates it is told of.
class CEditRecorder : public Steinberg::Vst::IComponentHandler,
                      public Steinberg::Vst::IComponentHandler2
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        // The cast selects the second base's part of the object; a plain this would hand out the
        // first base's address. Other ids, even IComponentHandler's own, get null and
        // kNoInterface.
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Vst::IComponentHandler2::iid) &&
            offersHandler2)
        {
            *obj = static_cast<Steinberg::Vst::IComponentHandler2*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The count never changes and deletes nothing, so the owner must keep the recorder until the
    // plug-in has let go of it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override
    {
        Record("begin " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override
    {
        // std::to_string writes six decimals: 0.75 for id 1 becomes "perform 1 0.750000".
        Record("perform " + std::to_string(id) + " " + std::to_string(value));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override
    {
        Record("end " + std::to_string(id));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override
    {
        Record("restart " + std::to_string(flags));
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override
    {
        Record(state != 0 ? "dirty" : "clean");
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API startGroupEdit() override { return Steinberg::kNotImplemented; }
    Steinberg::tresult PLUGIN_API finishGroupEdit() override { return Steinberg::kNotImplemented; }

    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> taken;
        // The swap empties calls, so the next Take returns only later ones; threads stays as it
        // is.
        taken.swap(calls);
        return taken;
    }
    // Whether every call so far came from the given thread.
    bool AllFrom(std::thread::id thread)
    {
        // Calls already taken still count here, and with none recorded the answer is true.
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::thread::id& caller : threads)
        {
            if (caller != thread)
                return false;
        }
        return true;
    }

    // When false, the recorder acts as a host without IComponentHandler2.
    bool offersHandler2 = true;

private:
    void Record(std::string call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(std::move(call));
        threads.push_back(std::this_thread::get_id());
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
};

// The main thread is the thread that built it.
class CMainThreadNotifier : public Mirren::Audio::Plugin::IThreadUpdateNotifier
{
public:
    [[nodiscard]] bool IsMainThread() const override
    {
        return std::this_thread::get_id() == mainThread;
    }
    void SetUpdatePending() override { pendingCount.fetch_add(1); }
    [[nodiscard]] bool IsReplacingValues() const override { return isReplacingValues.load(); }

    // Not atomic, so change it only while no other thread may call IsMainThread.
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> pendingCount{0};
    std::atomic<bool> isReplacingValues{false};
};

} // namespace MirrenExt::VST3Plugin::Testing

// An edit controller of the tests: a table of parameters with linear plain ranges, texts made
// from plain values, refusals on demand, a record of every setParamNormalized with the thread
// that made it, and a count of the calls made on one thread chosen by the test. Any thread may
// call it.
#pragma once

#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamsAdapter.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::VST3Host::Testing
{

struct SControllerParameter
{
    Steinberg::Vst::ParamID id = 0;
    int32_t stepCount = 0;
    int32_t flags = 0;
    std::u16string title;
    std::u16string units;
    double minimum = 0.0;
    double maximum = 1.0;
    double defaultNormalized = 0.0;
    double normalized = 0.0;
    // getParameterInfo refuses this parameter.
    bool isInfoRefused = false;
    // getParamStringByValue refuses it.
    bool isTextRefused = false;
    int32_t unitId = 0;
};

struct SNormalizedWrite
{
    Steinberg::Vst::ParamID id;
    double normalized;
    std::thread::id thread;
};

class CControllerDouble : public Steinberg::Vst::IEditController
{
public:
    explicit CControllerDouble(const std::vector<SControllerParameter>& parameters);
    virtual ~CControllerDouble();

    // The writes made so far, and forgetting them.
    [[nodiscard]] std::vector<SNormalizedWrite> TakeWrites();
    // Answers every setParamNormalized with performEdit of the same id to the collection, as a
    // plug-in that reports every change does.
    void EchoEditsTo(CVST3HostParamsAdapter* collection) { echoTarget = collection; }
    [[nodiscard]] int GetReferenceCount() const { return referenceCount.load(); }
    // Counts from now on every call of the controller's interface made on thread (a thread that
    // must never call it); without allocating or locking, so that it may be set there.
    void CountCallsFrom(std::thread::id thread) noexcept { countedThread.store(thread); }
    [[nodiscard]] int GetCountedCalls() const noexcept { return countedCalls.load(); }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue normalized,
                                                        Steinberg::Vst::String128 text) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(
        Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* text,
        Steinberg::Vst::ParamValue& normalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(
        Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(
        Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plain) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API setComponentHandler(
        Steinberg::Vst::IComponentHandler* handler) override;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

private:
    struct SEntry
    {
        SControllerParameter parameter;
        std::atomic<double> normalized;
    };

    [[nodiscard]] SEntry* Find(Steinberg::Vst::ParamID id);
    void CountCall() noexcept;

    std::unique_ptr<SEntry[]> entries;
    int count;
    std::atomic<int> referenceCount{1};
    std::mutex writesMutex;
    std::vector<SNormalizedWrite> writes;
    CVST3HostParamsAdapter* echoTarget = nullptr;
    std::atomic<std::thread::id> countedThread{};
    std::atomic<int> countedCalls{0};
};

} // namespace Mirren::Audio::VST3Host::Testing

// The edit controller of the single-component plug-in: the parameter list the host sees (the
// plug-in's own parameters, one program parameter and the MIDI parameters), the MIDI mapping,
// the units and the program list, working directly on the instance's internals.
#pragma once

#include "Mirren/Core/Command.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Mirren::Containers
{
template<class T>
class IConstValueVector;
} // namespace Mirren::Containers

namespace Mirren::Audio::Plugin
{
class CAudioPluginInternalsBase;
class IThreadUpdateNotifier;
} // namespace Mirren::Audio::Plugin

namespace Steinberg::Vst
{
class IParameterChanges;
} // namespace Steinberg::Vst

namespace MirrenExt::VST3Plugin
{

class CVST3MainThreadInvoker;
class CVST3ParamAdapter;
class CVST3ParamsAdapter;
class CConstVST3ParamsAdapter;

// Created by the processor component with one reference and handed to a host that asks the
// component for IEditController. The host calls it on its main thread; every operation catches
// everything. The component outlives the controller's use of it; it detaches the adapters
// (DetachAdapters) and then destroys them (ReleaseAdapters) before it releases the controller.
class CVST3Controller final : public Steinberg::Vst::IEditController,
                              public Steinberg::Vst::IMidiMapping,
                              public Steinberg::Vst::IUnitInfo
{
public:
    static constexpr int32_t kMIDIChannels = 16;
    // Control change numbers 0..127, then channel pressure (128) and pitch bend (129).
    static constexpr int32_t kControllersPerChannel = 130;
    static constexpr int32_t kControllerParams = kMIDIChannels * kControllersPerChannel;
    // The program parameter, the program change parameters and the controller parameters.
    static constexpr int32_t kExtraParams = 1 + kMIDIChannels + kControllerParams;
    // After them, last in the list, the hidden read-only parameter through which the blocks
    // call the host's main thread (GetMainThreadCallId).
    static constexpr int32_t kMainThreadCallParams = 1;
    // The host reads every value again for changed read-outs at most this often.
    static constexpr int64_t kOutputsRereadPeriodMs = 250;
    // The ASCII letters f a c t.
    static constexpr Steinberg::Vst::ProgramListID kFactoryListId = 0x66616374;
    static constexpr int32_t kUnitsCount = 1 + kMIDIChannels;
    // The plain scale of the program parameter, and of the program change parameters.
    static constexpr double kProgramSteps = 127.0;

    // Not RT. internals and notifier must outlive the controller; refreshLatency (borrowed, may
    // be null) runs before output values are pushed to the host; component (borrowed, may be
    // null) is the owning processor, kept for the editor view, and mainThreadQueue (borrowed,
    // may be null) its main-thread queue, which the view serves from its frame's run loop;
    // hostCalled (borrowed, may be null) runs after every value the host sets
    // (setParamNormalized), a call every host makes on its main thread, the output changes of
    // the blocks included, with or without an editor.
    CVST3Controller(Mirren::Audio::Plugin::CAudioPluginInternalsBase& internals,
                    Mirren::Audio::Plugin::IThreadUpdateNotifier& notifier,
                    Mirren::Core::ICommand* refreshLatency, Steinberg::FUnknown* component,
                    CVST3MainThreadInvoker* mainThreadQueue = nullptr,
                    Mirren::Core::ICommand* hostCalled = nullptr);
    CVST3Controller(const CVST3Controller&) = delete;
    CVST3Controller& operator=(const CVST3Controller&) = delete;

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // IEditController
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized)
        override;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(
        Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(
        Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler)
        override;
    // A new editor view (one reference, the caller's) for "editor" when the internals have a
    // GUI; null otherwise.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // IMidiMapping: kResultFalse for a channel outside 0..15 or a number outside 0..129.
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(
        Steinberg::int32 busIndex, Steinberg::int16 channel, Steinberg::Vst::CtrlNumber midiCCNumber,
        Steinberg::Vst::ParamID& id) override;

    // IUnitInfo: the indexed queries refuse an index that does not exist.
    Steinberg::int32 PLUGIN_API getUnitCount() override;
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                              Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override;
    Steinberg::tresult PLUGIN_API getProgramListInfo(Steinberg::int32 listIndex,
                                                     Steinberg::Vst::ProgramListInfo& info)
        override;
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId,
                                                 Steinberg::int32 programIndex,
                                                 Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId,
                                                 Steinberg::int32 programIndex,
                                                 Steinberg::Vst::CString attributeId,
                                                 Steinberg::Vst::String128 attributeValue) override;
    Steinberg::tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID listId,
                                                       Steinberg::int32 programIndex) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId,
                                                      Steinberg::int32 programIndex,
                                                      Steinberg::int16 midiPitch,
                                                      Steinberg::Vst::String128 name) override;
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override;
    Steinberg::tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type,
                                               Steinberg::Vst::BusDirection dir,
                                               Steinberg::int32 busIndex, Steinberg::int32 channel,
                                               Steinberg::Vst::UnitID& unitId) override;
    Steinberg::tresult PLUGIN_API setUnitProgramData(Steinberg::int32 listOrUnitId,
                                                     Steinberg::int32 programIndex,
                                                     Steinberg::IBStream* data) override;

    // The processor's side, on the host's main thread unless said otherwise.
    [[nodiscard]] CVST3ParamsAdapter& GetInputAdapters() noexcept { return *inputAdapters; }
    [[nodiscard]] CConstVST3ParamsAdapter& GetOutputAdapters() noexcept { return *outputAdapters; }
    [[nodiscard]] int32_t GetProgramChangeBaseId() const noexcept { return programChangeBaseId; }
    [[nodiscard]] int32_t GetControllerBaseId() const noexcept { return controllerBaseId; }
    // RT: the id of the parameter the blocks report as an output change while work waits for
    // the host's main thread: hosts hand the output changes to the edit controller
    // (setParamNormalized) on that thread, where the work is then done. Each report is another
    // value than the last, so that a host that hands on only changed values hands on every one.
    [[nodiscard]] int32_t GetMainThreadCallId() const noexcept { return mainThreadCallId; }
    // RT. The host wrote value to a read-out, which keeps what it measures: a value the host's
    // copy does not already hold is owed to it again (the next block's output changes) and the
    // host is asked to read every value again.
    void RefuseHostValue(CVST3ParamAdapter& output, double value) noexcept;
    // RT: the value of input parameter 0, "Bypass", is above 0.5.
    [[nodiscard]] bool IsBypassed() const noexcept;
    // Asks the host to restart for a latency change (kLatencyChanged) or for new parameter
    // titles (kParamTitlesChanged); nothing without a component handler.
    void RestartForLatency();
    void RestartForTitles();
    // RT: the core's output values after a block that published them. An output in a gesture
    // takes the value as a change of the plug-in, which the host hears of on its main thread;
    // any other only takes it, and the host reads it.
    void TakeOutputValues(const Mirren::Containers::IConstValueVector<double>& values) noexcept;
    // RT: every value of the plug-in's own parameters that the host's copy lacks, as the
    // block's output changes (CVST3ParamAdapters::ReportOwedValues).
    void ReportOwedValues(Steinberg::Vst::IParameterChanges& outputs) noexcept;
    // Delivers what the parameters owe the host (CVST3ParamAdapters::RefreshHost), and asks
    // the host to read every value again (kParamValuesChanged) after values were replaced as
    // a whole. Main thread.
    void RefreshParams();
    // Any thread, not RT: a read-out changed in a block since the host last read every value,
    // and the last reading is kOutputsRereadPeriodMs old. A host that keeps its own copy of the
    // values takes the blocks' output changes for the edit controller only, and reads the
    // read-outs only when asked to read every value (kParamValuesChanged).
    [[nodiscard]] bool IsOutputsRereadDue() const noexcept;
    // Main thread: asks the host to read every value again when a read-out changed since the
    // last reading.
    void RereadOutputs();
    // Clears the handler and notifier of every adapter, and forgets hostCalled: the processor's
    // destructor calls it before the internals go.
    void DetachAdapters() noexcept;
    // Destroys the adapters, which borrow the internals' descriptions: the processor's
    // destructor calls it once the internals have let go of them, so that a host still holding
    // the controller keeps no adapter past the descriptions; its handler change and terminate
    // still succeed afterwards.
    void ReleaseAdapters() noexcept;

private:
    ~CVST3Controller();
    void FillParameterInfo(int32_t index, Steinberg::Vst::ParameterInfo& info) const;
    void FillExtraParameterInfo(int32_t extra, Steinberg::Vst::ParameterInfo& info) const;
    [[nodiscard]] int32_t GetOwnParamsCount() const;
    // The adapter of one of the plug-in's own parameters; null for any other id.
    [[nodiscard]] CVST3ParamAdapter* FindOwnAdapter(Steinberg::Vst::ParamID id) const;
    void OnOutputsRefreshed();
    void OnDirty();
    // Main thread: the host is asked to read every value again (kParamValuesChanged), the
    // read-outs included.
    void RestartForValues();

    std::atomic<int32_t> refCount{1};
    Steinberg::FUnknown* component = nullptr;
    CVST3MainThreadInvoker* mainThreadQueue = nullptr;
    Steinberg::Vst::IComponentHandler* componentHandler = nullptr;
    Steinberg::Vst::IComponentHandler2* componentHandler2 = nullptr;
    // The last normalised values of the MIDI parameters; not part of the plug-in state.
    std::array<double, kControllerParams> controllerValues{};
    std::array<double, kMIDIChannels> programChangeValues{};
    int32_t programChangeBaseId = 0;
    int32_t controllerBaseId = 0;
    int32_t mainThreadCallId = 0;
    // The value the host last handed on for the main-thread call parameter.
    std::atomic<double> mainThreadCallValue{0.0};
    // A read-out changed since the host last read every value; when it last did, in
    // milliseconds of the steady clock (a period before the construction at first).
    std::atomic<bool> isOutputsRereadOwed{false};
    std::atomic<int64_t> lastValuesRereadMs{0};
    Mirren::Audio::Plugin::IThreadUpdateNotifier& notifier;
    Mirren::Audio::Plugin::CAudioPluginInternalsBase& internals;
    std::unique_ptr<CVST3ParamsAdapter> inputAdapters;
    std::unique_ptr<CConstVST3ParamsAdapter> outputAdapters;
    Mirren::Core::TCommand<CVST3Controller> outputsRefreshCommand{
        this, &CVST3Controller::OnOutputsRefreshed};
    Mirren::Core::TCommand<CVST3Controller> dirtyCommand{this, &CVST3Controller::OnDirty};
    Mirren::Core::ICommand* refreshLatencyCommand = nullptr;
    Mirren::Core::ICommand* hostCalledCommand = nullptr;
};

} // namespace MirrenExt::VST3Plugin

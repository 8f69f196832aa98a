// The plug-in runtime around one core filter: the "Bypass" parameter added to the core's, the
// core's inputs and outputs as values other threads read and write safely, the MIDI controller
// settings, the CPU meter and the timers on the process's shared message-loop thread. Every
// format adapter builds exactly one per plug-in instance.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/ConnectNotify.h"
#include "Mirren/Audio/Plugin/CpuMeter.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/Plugin/SharedMessageLoopThread.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/System/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Mirren::Math

namespace Mirren::DataModel
{
class CObjectInfo;
class IConstObjectInfo;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
class CParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class CStringInfo;
class CCurveInfo;
class CSurfaceInfo;
class CCustomPropertyInfo;
class IDynamicPropertyValue;
class CMTCaptureParam;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::DSP
{
class CFilterPropertiesVariations;
class CFilterProductInfo;
class COutputDataSync;
template<class Element, class IConstElement>
class TFilterInfos;
} // namespace Mirren::Audio::DSP

namespace Mirren::Audio::Plugin
{

class IAudioPluginStaticSettings;
class CMIDIController;
class CPluginCpuMeter;
template<typename T, typename IConstInfo, typename CInfo>
class TMTRefCountCaptureObjectFactories;
template<typename IConstInfo, typename CInfo>
class TConstMTCaptureObjectFactories;

namespace Internals
{
namespace Objects = DataModel::Objects;
using InputStrings =
    TMTRefCountCaptureObjectFactories<const char*, Objects::IConstStringInfo, Objects::CStringInfo>;
using InputCurves =
    TMTRefCountCaptureObjectFactories<const Math::IFunction&, Objects::IConstCurveInfo,
                                      Objects::CCurveInfo>;
using InputSurfaces =
    TMTRefCountCaptureObjectFactories<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo,
                                      Objects::CSurfaceInfo>;
using InputCustomProperties =
    TMTRefCountCaptureObjectFactories<const Objects::IDynamicPropertyValue&,
                                      Objects::IConstCustomPropertyInfo,
                                      Objects::CCustomPropertyInfo>;
using OutputStrings =
    TConstMTCaptureObjectFactories<Objects::IConstStringInfo, Objects::CStringInfo>;
using OutputCurves = TConstMTCaptureObjectFactories<Objects::IConstCurveInfo, Objects::CCurveInfo>;
using OutputSurfaces =
    TConstMTCaptureObjectFactories<Objects::IConstSurfaceInfo, Objects::CSurfaceInfo>;
using OutputCustomProperties =
    TConstMTCaptureObjectFactories<Objects::IConstCustomPropertyInfo, Objects::CCustomPropertyInfo>;
} // namespace Internals

// Locks, taken in this order when nested: inputsLock, outputsLock. The audio thread only tries
// them and skips its step when one is busy. Construction and destruction run on the thread that
// creates the plug-in; the timers then call into the internals on the shared message-loop
// thread.
class CAudioPluginInternalsBase : public virtual ICpuMeter, public virtual IConnectNotify
{
public:
    using IConstParamInfos = Containers::IConstVector<DataModel::Objects::IConstParamInfo>;

    // Not RT. Takes over params.core (which must not be null); staticSettings must outlive the
    // internals. formatName may be null (empty); a longer name than 255 bytes is cut.
    CAudioPluginInternalsBase(const CAudioPluginInternalsParams& params,
                              IAudioPluginStaticSettings& staticSettings, const char* formatName);
    CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
    CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;
    // Runs the teardown unless an adapter already did.
    ~CAudioPluginInternalsBase() override;

    // Not RT. Stops the timers, detaches the listeners and destroys the core filter; runs once,
    // later calls do nothing. Adapters call it first thing in their own destructors, so that
    // nothing reaches them while they are being destroyed.
    void TearDown();
    [[nodiscard]] bool IsTornDown() const noexcept { return isTornDown; }

    // Index 0 is "Bypass"; the core's parameter i is parameter i + 1.
    [[nodiscard]] const IConstParamInfos& GetInputParamsInfo() const noexcept;
    [[nodiscard]] const IConstParamInfos& GetOutputParamsInfo() const noexcept;
    [[nodiscard]] const char* GetFormatName() const noexcept { return formatName.c_str(); }
    [[nodiscard]] const IPackageInfo& GetPackageInfo() const noexcept { return packageInfo; }
    // Null when the record gave none.
    [[nodiscard]] const DSP::CFilterProductInfo* GetProductInfo() const noexcept;
    // With the default preset mode decided.
    [[nodiscard]] const CAudioPluginOptions& GetOptions() const noexcept { return options; }
    [[nodiscard]] CMIDIController& GetMIDIController() noexcept { return *midiController; }
    // The description under which the MIDI controller settings are stored: "MIDIController",
    // not locked when presets load.
    [[nodiscard]] const DataModel::IConstObjectInfo& GetMIDIControllerInfo() const noexcept;
    // -1 for none.
    [[nodiscard]] int GetMIDIProgramChangeChannel() const noexcept;
    // Whether the MIDI controller's input (output) settings follow the global defaults when
    // those change; both do at first. Any thread.
    void SetMIDIInputDefault(bool isFollowing) noexcept { midiInputDefault.store(isFollowing); }
    [[nodiscard]] bool IsMIDIInputDefault() const noexcept { return midiInputDefault.load(); }
    void SetMIDIOutputDefault(bool isFollowing) noexcept { midiOutputDefault.store(isFollowing); }
    [[nodiscard]] bool IsMIDIOutputDefault() const noexcept { return midiOutputDefault.load(); }
    [[nodiscard]] IAudioPluginStaticSettings& GetStaticSettings() noexcept
    {
        return staticSettings;
    }
    // Null after the teardown.
    [[nodiscard]] DSP::IFilter* GetCore() const noexcept { return core.get(); }
    [[nodiscard]] DSP::COutputDataSync& GetOutputDataSync() noexcept { return *outputDataSync; }
    // Notified when a published input changes and when the I/O configuration choice does.
    [[nodiscard]] Core::IEventProvider& GetStateChangedEvent() noexcept { return stateChanged; }

    // The core's inputs as thread-safe values: any thread writes them, the audio thread picks
    // the changes up (CollectInputChanges).
    [[nodiscard]] Internals::InputStrings& GetInputStrings() noexcept { return *inputStrings; }
    [[nodiscard]] Internals::InputCurves& GetInputCurves() noexcept { return *inputCurves; }
    [[nodiscard]] Internals::InputSurfaces& GetInputSurfaces() noexcept { return *inputSurfaces; }
    [[nodiscard]] Internals::InputCustomProperties& GetInputCustomProperties() noexcept
    {
        return *inputCustomProperties;
    }
    // Copies of the core's outputs for other threads (UpdateOutputs fills them).
    [[nodiscard]] Internals::OutputStrings& GetOutputStrings() noexcept { return *outputStrings; }
    [[nodiscard]] Internals::OutputCurves& GetOutputCurves() noexcept { return *outputCurves; }
    [[nodiscard]] Internals::OutputSurfaces& GetOutputSurfaces() noexcept
    {
        return *outputSurfaces;
    }
    [[nodiscard]] Internals::OutputCustomProperties& GetOutputCustomProperties() noexcept
    {
        return *outputCustomProperties;
    }
    // The core's second output parameter group, one value per parameter.
    [[nodiscard]] int GetPrivateOutputParamsCount() const noexcept;
    [[nodiscard]] DataModel::Objects::CMTCaptureParam& GetPrivateOutputParam(int index) noexcept;
    // The lock that guards the input values as a group: a writer that must change several at
    // once holds it, and the audio thread then takes none of them.
    [[nodiscard]] Core::ILock& GetInputsLock() noexcept { return inputsLock; }
    [[nodiscard]] Core::ILock& GetOutputsLock() noexcept { return outputsLock; }
    // The input values handed to the core, block-start and block-end sets.
    [[nodiscard]] DSP::CFilterPropertiesVariations& GetPropertiesVariations() noexcept;

    // RT: writes the input values changed since the last call into the next set of
    // GetPropertiesVariations, flagged. False, leaving the changes for the next call, when
    // another thread holds the inputs lock.
    [[nodiscard]] bool CollectInputChanges() noexcept;
    // RT: lets the core publish its outputs unless a reader holds the outputs lock (false: the
    // core publishes with a later block). What it published is copied by UpdateOutputs, which
    // the 50 ms timer on the shared thread runs while an update is pending, so the copies'
    // listeners run there unless a caller of UpdateOutputs got there first.
    [[nodiscard]] bool DispatchOutputUpdate() noexcept;
    // Not RT (copies values). Copies the private output parameters and every flagged output
    // into its copy, then notifies the copies that changed, outside the lock. Without wait,
    // false (copying nothing) when the outputs lock is busy; the outputs then stay flagged and
    // the update pending.
    bool UpdateOutputs(bool wait);
    [[nodiscard]] bool IsOutputUpdatePending() const noexcept { return outputUpdatePending.load(); }
    // Not RT. Frees the replaced input values that nobody holds any more; the 100 ms timer runs
    // it.
    void RunInputsHousekeeping();

    // CPU meter. RT: BeginProcessTiming, EndProcessTiming.
    void BeginProcessTiming() noexcept;
    void EndProcessTiming(int32_t samplesCount, double sampleRate) noexcept;
    [[nodiscard]] double GetDSPLoad() const override;
    [[nodiscard]] double GetMaxDSPLoad() const override;
    void SetConnected(bool isConnected) override;

    // The shared thread's loop while the internals hold a reference to it, else null.
    [[nodiscard]] System::CMessageLoop* GetMessageLoop() const noexcept
    {
        return messageLoopThread.Get();
    }
    [[nodiscard]] bool HasHousekeepingTimer() const noexcept { return hasHousekeepingTimer; }

private:
    void BuildOwnParams();
    void BuildValueFactories();
    void BuildPrivateOutputParams();
    void ConnectDefaultSettings();
    void ApplyDefaultSettings();
    void StartTimers();
    void ConnectStateChanged(bool connect);
    void OnStateChanged();
    void OnInputCCSettingsChanged();
    void OnOutputCCSettingsChanged();
    void OnOutputRefreshRateChanged();
    void OnMidiOutForInputParamsChanged();
    void OnIdle();
    [[nodiscard]] bool HasPublishedInputs() const;
    template<class Factories, class Values>
    void CollectKind(Factories& factories, Values& values, int kind) noexcept;

    std::unique_ptr<DSP::IFilter> core;
    std::unique_ptr<
        DSP::TFilterInfos<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>>
        ownParamsInfo;
    std::unique_ptr<IConstParamInfos> inputParamsInfo;
    const IConstParamInfos* outputParamsInfo = nullptr;
    Core::CCharString formatName;
    std::unique_ptr<DSP::CFilterProductInfo> productInfo;
    std::unique_ptr<CMIDIController> midiController;
    std::unique_ptr<DataModel::CObjectInfo> midiControllerInfo;
    std::atomic<bool> midiInputDefault{true};
    std::atomic<bool> midiOutputDefault{true};
    std::atomic<int> midiProgramChangeChannel{-1};
    IAudioPluginStaticSettings& staticSettings;
    std::unique_ptr<DSP::CFilterPropertiesVariations> propertiesVariations;
    std::atomic<bool> outputUpdatePending{false};
    CPackageInfo packageInfo{"", "", ""};
    System::CCriticalSection inputsLock;
    System::CCriticalSection outputsLock;
    std::unique_ptr<Internals::InputCurves> inputCurves;
    std::unique_ptr<Internals::InputStrings> inputStrings;
    std::unique_ptr<Internals::InputSurfaces> inputSurfaces;
    std::unique_ptr<Internals::InputCustomProperties> inputCustomProperties;
    std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> privateOutputParams;
    std::unique_ptr<Internals::OutputCurves> outputCurves;
    std::unique_ptr<Internals::OutputStrings> outputStrings;
    std::unique_ptr<Internals::OutputSurfaces> outputSurfaces;
    std::unique_ptr<Internals::OutputCustomProperties> outputCustomProperties;
    std::unique_ptr<DSP::COutputDataSync> outputDataSync;
    CAudioPluginOptions options;
    std::unique_ptr<CPluginCpuMeter> cpuMeter;
    CSharedMessageLoopThread messageLoopThread;
    Core::TCommand<CAudioPluginInternalsBase> housekeepingCommand{
        this, &CAudioPluginInternalsBase::RunInputsHousekeeping};
    Core::TCommand<CAudioPluginInternalsBase> idleCommand{this, &CAudioPluginInternalsBase::OnIdle};
    Core::TCommand<CAudioPluginInternalsBase> stateChangedCommand{
        this, &CAudioPluginInternalsBase::OnStateChanged};
    std::vector<std::unique_ptr<Core::TCommand<CAudioPluginInternalsBase>>> settingsListeners;
    Core::CEventProvider stateChanged;
    bool hasHousekeepingTimer = false;
    bool hasIdleTimer = false;
    bool isTornDown = false;
};

} // namespace Mirren::Audio::Plugin

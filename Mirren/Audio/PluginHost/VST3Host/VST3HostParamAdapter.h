// One parameter of a hosted VST3 plug-in as a model parameter in its plain range: read, written,
// described, shown as text and followed like any parameter of the framework.
#pragma once

#include "Mirren/Audio/PluginHost/HostedParamInfo.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/System/MTEventProvider.h"

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>
#include <cstdint>

namespace Mirren::Audio::Plugin
{
class IThreadUpdateNotifier;
}

namespace Mirren::Audio::VST3Host
{

using HostedParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

// Parameter `index` of an edit controller (borrowed; the collection holds the reference). The
// controller is called directly only on the notifier's main thread, or from any thread while no
// notifier is connected: elsewhere a write leaves its normalized value in the value slot, marked
// pending, for CVST3HostParamsAdapter::PublishPendingValues on the main thread, as do the values
// the plug-in's processor reports (SetValueFromProcessor) on every thread. Gestures stay on
// the framework's side. Reads and writes may come from any thread; after Detach every operation
// that needs the controller does nothing (reads give 0.0, texts are empty).
class CVST3HostParamAdapter : public virtual HostedParam
{
public:
    // Maps plain values to positions through the plug-in's own normalization.
    class CVST3PositionMapper : public DataModel::Objects::IParamPositionMapper
    {
    public:
        explicit CVST3PositionMapper(const CVST3HostParamAdapter* owner) : owner(owner) {}

        [[nodiscard]] double ValueToPosition(double value) const override;
        [[nodiscard]] double PositionToValue(double position) const override;
        [[nodiscard]] DataModel::Objects::IParamPositionMapper* Clone() const override;

    private:
        const CVST3HostParamAdapter* owner;
    };

    // The description: the texts read once from the controller, the type from the step count,
    // the range and the conversions through the controller.
    class CVST3ParamInfoAdapter : public PluginHost::CHostedParamInfo
    {
    public:
        explicit CVST3ParamInfoAdapter(const CVST3HostParamAdapter* owner)
            : owner(owner), positionMapper(owner)
        {
        }
        CVST3ParamInfoAdapter(const CVST3ParamInfoAdapter&) = delete;
        CVST3ParamInfoAdapter& operator=(const CVST3ParamInfoAdapter&) = delete;
        ~CVST3ParamInfoAdapter() override;

        // Step count 1: boolean; 2 or more: integer; otherwise real.
        [[nodiscard]] DataModel::Objects::ParamType GetType() const override;
        [[nodiscard]] const DataModel::Objects::IParamPositionMapper*
        GetPositionMapper() const override
        {
            return &positionMapper;
        }
        // The plain values of the normalized 0, default and 1; 0.0 without a controller.
        [[nodiscard]] double GetMin() const override;
        [[nodiscard]] double GetDefault() const override;
        [[nodiscard]] double GetMax() const override;

        // The controller's text for the plain value; when it has none, the value formatted by
        // type; "" without a controller.
        void ValueToText(double value, char** text) const override;
        // The controller's reading as a plain value; false without a controller or when the
        // controller cannot read the text.
        [[nodiscard]] bool TextToValue(const char* text, double* value) const override;
        // A description for the same parameter, without texts.
        [[nodiscard]] DataModel::Objects::IParamValueToText* Clone() const override;

        void SetTexts(const char* newName, const char* newUnit);

    private:
        const CVST3HostParamAdapter* owner;
        CVST3PositionMapper positionMapper;
    };

    CVST3HostParamAdapter();
    CVST3HostParamAdapter(const CVST3HostParamAdapter&) = delete;
    CVST3HostParamAdapter& operator=(const CVST3HostParamAdapter&) = delete;
    ~CVST3HostParamAdapter() override;

    // Not RT: reads the parameter's record and texts from the controller. A record the
    // controller refuses leaves the id kNoParamId, which no controller parameter has.
    void Setup(Steinberg::Vst::IEditController* controller, int32_t index,
               std::atomic<double>* valueSlot);
    void SetUpdateNotifier(Plugin::IThreadUpdateNotifier* notifier) noexcept
    {
        updateNotifier = notifier;
    }
    // Forgets the controller, the value slot and the notifier.
    void Detach() noexcept;

    // The write of SetValue without the equality test and without notification.
    void SetParameterValue(double value);
    // A change that the plug-in made: listeners hear of it unless this adapter is writing to the
    // controller or notifying on any thread at the moment (the plug-in's echo of that write).
    void NotifyValueChangedFromPlugin();
    // RT: a value the plug-in's processor reported in a block. The value slot takes it, marked
    // pending for PublishPendingValue, and listeners hear of it now; the controller, which
    // belongs to the main thread, is not called. Nothing happens when the slot holds it already
    // or after Detach.
    void SetValueFromProcessor(double normalized) noexcept;
    // Gives a pending value to the controller; on the main thread only.
    void PublishPendingValue();
    // Whether the value slot holds a write that the controller has not been given yet.
    [[nodiscard]] bool IsWritePending() const noexcept { return pendingWrites.load() != 0; }

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    // The controller's current value as a plain value, or the value slot's while a write waits
    // for the main thread; 0.0 without a controller.
    [[nodiscard]] double GetValue() const override;
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override { return isInGesture.load() == 1; }
    [[nodiscard]] const DataModel::Objects::IConstParamInfo& GetInfo() const override
    {
        return info;
    }
    [[nodiscard]] const DataModel::Objects::IConstParamInfo& GetConstInfo() const override
    {
        return info;
    }
    // The value's text followed by the unit.
    [[nodiscard]] const char* GetValueAsText() const override;
    // A plain value: written to the controller (or left pending) and notified once, unless the
    // controller already holds it.
    void SetValue(double value) override;
    void BeginCapture() override;
    void EndCapture() override;
    // Read by the description, limited to its range, then set.
    void SetValueFromText(const char* text) override;

    [[nodiscard]] Steinberg::Vst::ParamID GetParameterID() const noexcept { return parameter.id; }
    [[nodiscard]] Steinberg::Vst::IEditController* GetController() const noexcept
    {
        return controller;
    }

private:
    // Stores the normalized value and gives it to the controller now or marks it pending.
    void WriteNormalized(double normalized);
    void NotifyUnlessBusy();

    int32_t index = 0;
    Steinberg::Vst::ParameterInfo parameter{};
    Steinberg::Vst::IEditController* controller = nullptr;
    System::CMTEventProvider valueChanged;
    System::CMTEventProvider beginCapture;
    System::CMTEventProvider endCapture;
    std::atomic<int32_t> isInGesture{0};
    // Above 0 while a write to the controller or a notification of this adapter runs.
    std::atomic<int32_t> notificationCount{0};
    CVST3ParamInfoAdapter info;
    // This parameter's entry in the collection's value array.
    std::atomic<double>* valueSlot = nullptr;
    Plugin::IThreadUpdateNotifier* updateNotifier = nullptr;
    // Counts the writes left for the main thread since the controller last received the value
    // slot; 0 when there are none. A publish clears it only when no write came in meanwhile.
    std::atomic<uint64_t> pendingWrites{0};
};

} // namespace Mirren::Audio::VST3Host

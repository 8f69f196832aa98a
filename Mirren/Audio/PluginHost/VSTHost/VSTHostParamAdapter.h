// One parameter of a hosted VST2 plug-in as a model parameter: read, written, described, shown as
// text and followed like any parameter of the framework.
#pragma once

#include "Mirren/Audio/PluginHost/HostedParamInfo.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTInterface.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/LinearPositionMapper.h"
#include "Mirren/System/MTEventProvider.h"

#include <atomic>
#include <cstdint>

namespace Mirren::Audio::VSTHost
{

using HostedParam = DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>;

// Parameter `index` of an effect, in the plug-in's own 0..1 range. The plug-in's own edits
// arrive through the host callback, which calls the Notify functions; the framework's writes
// and gestures go to the plug-in and come back the same way, so that listeners hear of every
// change by one road. The effect and the host callback are borrowed. Takes no lock: any thread
// may read and write (the event providers lock their lists), and notifications run on the
// thread that called the host callback.
class CVSTHostParamAdapter : public virtual HostedParam
{
public:
    // The description: name and unit read from the plug-in, range 0..1, and the conversions
    // between values and texts, the plug-in's own when it offers the display extension,
    // percentages otherwise. It belongs to its parameter adapter; a clone only borrows it.
    class CVSTParamInfoAdapter : public PluginHost::CHostedParamInfo
    {
    public:
        explicit CVSTParamInfoAdapter(const CVSTHostParamAdapter* owner);
        CVSTParamInfoAdapter(const CVSTParamInfoAdapter&) = delete;
        CVSTParamInfoAdapter& operator=(const CVSTParamInfoAdapter&) = delete;
        ~CVSTParamInfoAdapter() override;

        [[nodiscard]] DataModel::Objects::ParamType GetType() const override;
        [[nodiscard]] const DataModel::Objects::IParamPositionMapper*
        GetPositionMapper() const override
        {
            return &positionMapper;
        }
        [[nodiscard]] double GetMin() const override { return 0.0; }
        [[nodiscard]] double GetDefault() const override { return 0.0; }
        [[nodiscard]] double GetMax() const override { return 1.0; }

        // The plug-in's text for the value with the display extension, else the value as a
        // whole percentage ("50" for 0.5); "" without an effect.
        void ValueToText(double value, char** text) const override;
        // The plug-in's reading with the display extension, else the text as a percentage
        // (while the plug-in has not answered the extension); false when neither reads it.
        [[nodiscard]] bool TextToValue(const char* text, double* value) const override;
        // A description for the same parameter without texts and without the extension.
        [[nodiscard]] DataModel::Objects::IParamValueToText* Clone() const override;

        // Reads name and unit again; nothing without an effect.
        void Refresh();
        void SetDisplayExtension(bool hasDisplayExtension) noexcept
        {
            hasExtension = hasDisplayExtension;
        }
        [[nodiscard]] bool HasDisplayExtension() const noexcept { return hasExtension; }

    private:
        void FormatPercentage(double value, char** text) const;

        bool hasExtension = false;
        const CVSTHostParamAdapter* owner;
        DataModel::Objects::CLinearPositionMapper positionMapper;
        // Whether texts are read as percentages: until the plug-in answers the extension.
        bool isPercentText = true;
    };

    CVSTHostParamAdapter();
    CVSTHostParamAdapter(const CVSTHostParamAdapter&) = delete;
    CVSTHostParamAdapter& operator=(const CVSTHostParamAdapter&) = delete;
    ~CVSTHostParamAdapter() override;

    // Not RT: reads the parameter's texts from the plug-in.
    void Setup(AEffect* effect, audioMasterCallback hostCallback, int32_t index);
    // Whether the plug-in answers the vendor display extension; a change reads the texts again.
    void SetDisplayExtension(bool hasDisplayExtension);

    // From the host callback, on the plug-in's thread: a gesture began or ended, or the value
    // changed (listeners read it with GetValue).
    void NotifyBeginEdit();
    void NotifyEndEdit();
    void NotifyValueChanged();
    // The plug-in's setParameter alone: nothing is sent back and nobody is notified.
    void SetParameterSilently(double value) noexcept;

    [[nodiscard]] Core::IEventProvider& GetValueChangedEvent() override { return valueChanged; }
    // 0.0 without an effect.
    [[nodiscard]] double GetValue() const override;
    [[nodiscard]] Core::IEventProvider& GetBeginCaptureEvent() override { return beginCapture; }
    [[nodiscard]] Core::IEventProvider& GetEndCaptureEvent() override { return endCapture; }
    [[nodiscard]] bool IsCaptured() const override { return isInGesture; }
    [[nodiscard]] const DataModel::Objects::IConstParamInfo& GetInfo() const override
    {
        return info;
    }
    [[nodiscard]] const DataModel::Objects::IConstParamInfo& GetConstInfo() const override
    {
        return info;
    }
    // The plug-in's display text followed by its label, or the percentage when the plug-in
    // shows nothing.
    [[nodiscard]] const char* GetValueAsText() const override;
    // Writes to the plug-in and reports the change through the host callback; a value that the
    // plug-in already holds (as a float) sends nothing.
    void SetValue(double value) override;
    // A gesture is announced to the host callback once: a second begin or an end without a
    // gesture does nothing.
    void BeginCapture() override;
    void EndCapture() override;
    // The plug-in's own parsing first, else a percentage limited to 0..1; a text that is no
    // number changes nothing.
    void SetValueFromText(const char* text) override;

    [[nodiscard]] int32_t GetIndex() const noexcept { return index; }

private:
    // The effect's dispatcher, or 0 without an effect.
    intptr_t Dispatch(int32_t opcode, int32_t dispatchIndex, intptr_t value, void* pointer,
                      float option) const;
    void CallHost(int32_t opcode, float option) const;

    friend class CVSTParamInfoAdapter;

    int32_t index = 0;
    AEffect* effect = nullptr;
    System::CMTEventProvider valueChanged;
    System::CMTEventProvider beginCapture;
    System::CMTEventProvider endCapture;
    // Set and cleared from the framework's and the plug-in's threads.
    std::atomic<bool> isInGesture{false};
    audioMasterCallback hostCallback = nullptr;
    CVSTParamInfoAdapter info;
    // The plug-in's label as it wrote it, cleaned only as part of a value text.
    Core::CCharString displayLabel;
};

} // namespace Mirren::Audio::VSTHost

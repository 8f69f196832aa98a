// A hosted VST3 parameter: the framework's reads, writes and texts turned into the edit
// controller's calls, with writes from other threads than the main one left for its timer.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamAdapter.h"

#include "Mirren/Audio/Plugin/ThreadUpdateNotifier.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/ParamValue.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostText.h"
#include "Mirren/System/UTF8.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace Mirren::Audio::VST3Host
{

namespace
{

using Steinberg::kResultOk;

Core::CCharString ReadControllerText(const Steinberg::Vst::TChar* text)
{
    return Core::CCharString(ReadVST3Text(text).c_str());
}

} // namespace

double CVST3HostParamAdapter::CVST3PositionMapper::ValueToPosition(double value) const
{
    Steinberg::Vst::IEditController* controller = owner->GetController();
    return controller == nullptr
               ? 0.0
               : controller->plainParamToNormalized(owner->GetParameterID(), value);
}

double CVST3HostParamAdapter::CVST3PositionMapper::PositionToValue(double position) const
{
    Steinberg::Vst::IEditController* controller = owner->GetController();
    return controller == nullptr
               ? 0.0
               : controller->normalizedParamToPlain(owner->GetParameterID(), position);
}

DataModel::Objects::IParamPositionMapper*
CVST3HostParamAdapter::CVST3PositionMapper::Clone() const
{
    return new CVST3PositionMapper(owner);
}

CVST3HostParamAdapter::CVST3ParamInfoAdapter::~CVST3ParamInfoAdapter() = default;

DataModel::Objects::ParamType CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetType() const
{
    const int32_t stepCount = owner->parameter.stepCount;
    if (stepCount == 1)
        return DataModel::Objects::kParamTypeBoolean;
    if (stepCount >= 2)
        return DataModel::Objects::kParamTypeInteger;
    return DataModel::Objects::kParamTypeReal;
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMin() const
{
    return positionMapper.PositionToValue(0.0);
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetDefault() const
{
    return positionMapper.PositionToValue(owner->parameter.defaultNormalizedValue);
}

double CVST3HostParamAdapter::CVST3ParamInfoAdapter::GetMax() const
{
    return positionMapper.PositionToValue(1.0);
}

void CVST3HostParamAdapter::CVST3ParamInfoAdapter::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    Steinberg::Vst::IEditController* controller = owner->controller;
    if (controller == nullptr)
    {
        *text = Core::CCharString().Duplicate();
        return;
    }
    const Steinberg::Vst::ParamID id = owner->parameter.id;
    Steinberg::Vst::String128 buffer{};
    if (controller->getParamStringByValue(id, controller->plainParamToNormalized(id, value),
                                          buffer) == kResultOk)
    {
        *text = ReadControllerText(buffer).Duplicate();
        return;
    }
    Core::FormatValueByType(value, text, GetType());
}

bool CVST3HostParamAdapter::CVST3ParamInfoAdapter::TextToValue(const char* text,
                                                              double* value) const
{
    Steinberg::Vst::IEditController* controller = owner->controller;
    if (controller == nullptr || text == nullptr || value == nullptr)
        return false;
    const Steinberg::Vst::ParamID id = owner->parameter.id;
    std::u16string wide = System::UTF8ToUTF16(text);
    Steinberg::Vst::ParamValue normalized = 0.0;
    if (controller->getParamValueByString(id, wide.data(), normalized) != kResultOk)
        return false;
    *value = controller->normalizedParamToPlain(id, normalized);
    return true;
}

DataModel::Objects::IParamValueToText* CVST3HostParamAdapter::CVST3ParamInfoAdapter::Clone() const
{
    return new CVST3ParamInfoAdapter(owner);
}

void CVST3HostParamAdapter::CVST3ParamInfoAdapter::SetTexts(const char* newName,
                                                           const char* newUnit)
{
    name = newName;
    unit = newUnit;
    comment = newName;
}

CVST3HostParamAdapter::CVST3HostParamAdapter() : info(this)
{
}

CVST3HostParamAdapter::~CVST3HostParamAdapter() = default;

void CVST3HostParamAdapter::Setup(Steinberg::Vst::IEditController* newController,
                                  int32_t newIndex, std::atomic<double>* newValueSlot)
{
    controller = newController;
    index = newIndex;
    valueSlot = newValueSlot;
    parameter = Steinberg::Vst::ParameterInfo{};
    // A refused record must not leave id 0, which may be another parameter's.
    if (controller == nullptr || controller->getParameterInfo(index, parameter) != kResultOk)
    {
        parameter = Steinberg::Vst::ParameterInfo{};
        parameter.id = Steinberg::Vst::kNoParamId;
    }
    info.SetTexts(ReadControllerText(parameter.title).c_str(),
                  ReadControllerText(parameter.units).c_str());
}

void CVST3HostParamAdapter::Detach() noexcept
{
    valueSlot = nullptr;
    controller = nullptr;
    updateNotifier = nullptr;
}

double CVST3HostParamAdapter::GetValue() const
{
    if (controller == nullptr)
        return 0.0;
    const Steinberg::Vst::ParamID id = parameter.id;
    // A value waiting for the main thread is newer than the controller's.
    const double normalized = IsWritePending() && valueSlot != nullptr
                                  ? valueSlot->load()
                                  : controller->getParamNormalized(id);
    return controller->normalizedParamToPlain(id, normalized);
}

const char* CVST3HostParamAdapter::GetValueAsText() const
{
    char* valueText = nullptr;
    info.ValueToText(GetValue(), &valueText);
    Core::CCharString text;
    text.Adopt(valueText);
    if (*info.GetUnit() != 0)
    {
        text.Append(" ");
        text.Append(info.GetUnit());
    }
    return text.Detach();
}

void CVST3HostParamAdapter::WriteNormalized(double normalized)
{
    if (valueSlot != nullptr)
        valueSlot->store(normalized);
    ++notificationCount;
    if (updateNotifier == nullptr || updateNotifier->IsMainThread())
    {
        pendingWrites = 0;
        controller->setParamNormalized(parameter.id, normalized);
    }
    else
    {
        // After the slot's store: a publish that sees this count reads this value or a later one.
        ++pendingWrites;
        updateNotifier->SetUpdatePending();
    }
    --notificationCount;
}

void CVST3HostParamAdapter::NotifyUnlessBusy()
{
    if (notificationCount.fetch_add(1) == 0)
        valueChanged.Notify();
    --notificationCount;
}

void CVST3HostParamAdapter::SetValue(double value)
{
    if (controller == nullptr)
        return;
    const Steinberg::Vst::ParamID id = parameter.id;
    const double normalized = controller->plainParamToNormalized(id, value);
    // While a write waits for the main thread, the controller does not hold the value the
    // framework gave last: compare with that one, so that a return to the controller's value
    // is not lost behind the pending one.
    const double current = IsWritePending() && valueSlot != nullptr
                               ? valueSlot->load()
                               : controller->getParamNormalized(id);
    if (normalized == current)
        return;
    WriteNormalized(normalized);
    NotifyUnlessBusy();
}

void CVST3HostParamAdapter::SetParameterValue(double value)
{
    if (controller == nullptr)
        return;
    WriteNormalized(controller->plainParamToNormalized(parameter.id, value));
}

void CVST3HostParamAdapter::SetValueFromProcessor(double normalized) noexcept
{
    if (valueSlot == nullptr || valueSlot->load() == normalized)
        return;
    valueSlot->store(normalized);
    // After the slot's store, as for the writes of other threads.
    ++pendingWrites;
    if (updateNotifier != nullptr)
        updateNotifier->SetUpdatePending();
    NotifyUnlessBusy();
}

void CVST3HostParamAdapter::NotifyValueChangedFromPlugin()
{
    NotifyUnlessBusy();
}

void CVST3HostParamAdapter::PublishPendingValue()
{
    if (controller == nullptr || valueSlot == nullptr)
        return;
    uint64_t published = pendingWrites.load();
    if (published == 0)
        return;
    // The plug-in's echo of this write is no new change: the write was notified when it was
    // made.
    ++notificationCount;
    controller->setParamNormalized(parameter.id, valueSlot->load());
    --notificationCount;
    // The write stays pending while it runs, so that writes made meanwhile compare with the
    // slot, and afterwards when one of them came in: the next publish gives that one.
    pendingWrites.compare_exchange_strong(published, 0);
}

void CVST3HostParamAdapter::BeginCapture()
{
    if (isInGesture.exchange(1) == 0)
        beginCapture.Notify();
}

void CVST3HostParamAdapter::EndCapture()
{
    if (isInGesture.exchange(0) == 1)
        endCapture.Notify();
}

void CVST3HostParamAdapter::SetValueFromText(const char* text)
{
    double value = 0.0;
    if (!info.TextToValue(text, &value))
        return;
    // A plug-in may map its normalized range downwards.
    const double first = info.GetMin();
    const double last = info.GetMax();
    SetValue(std::clamp(value, std::min(first, last), std::max(first, last)));
}

} // namespace Mirren::Audio::VST3Host

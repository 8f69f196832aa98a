/*
 * Watches the parameters of the plug-in in one slot and turns their events, raised on any thread,
 * into ordered OnParameterTouched calls. Execute switches learning on or off, and StartLearning
 * then makes a learner per parameter while holding a shared reference to the plug-in. With a
 * working tick, an event stamps its learner from a shared counter and DeliverTouches collects the
 * stamps; otherwise the learner posts work to the invoker. StopLearning undoes this when learning
 * is switched off, the slot changes or the action is unbound.
 */
#include "Mirren/Audio/PluginHost/PluginParamLearning.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/EngineObjects.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/LoadPluginActionSettings.h"
#include "Mirren/Audio/PluginHost/SlotActionAttributes.h"
#include "Mirren/Audio/PluginHost/SlotParameterMapping.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/MetadataKeys.h"
#include "Mirren/DataModel/MetadataReaders.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/System/ThreadInvoker.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr const char* kLearningTypeWord = "object";
// A parameter entry of a hosted parameter's metadata: the parameter is one of the product's own
// macro controls.
constexpr const char* kMacroMetadataKey = "is_macro";

// The stamps are taken on the raising thread, the audio thread included.
static_assert(std::atomic<uint64_t>::is_always_lock_free);

// A parameter entry of metadata whose value is not 0; the entry's handle is released at once.
bool IsMetadataFlagSet(const Runtime::INamedObjectsFactory* metadata, const char* key)
{
    const std::optional<double> value = DataModel::ReadMetadataNumber(metadata, key);
    return value.has_value() && *value != 0.0;
}

} // namespace

// ---- the learner ----

CPluginParamLearningAction::CParamLearner::CParamLearner(
    System::IThreadInvoker* invoker, HostedParameter* parameter, CPluginParamLearningAction& owner,
    int32_t index, std::shared_ptr<std::atomic<uint64_t>> touchClock)
    : CParameterListener(invoker, parameter, CListenLater()), owner(owner), index(index),
      touchClock(std::move(touchClock))
{
    // Listening starts only here, not in the base constructor: an event may arrive on another
    // thread at once, and React needs the clock, the stamp and the posted flag to be constructed.
    Listen();
}

void CPluginParamLearningAction::CParamLearner::React()
{
    if (!IsActive())
        return;
    if (touchClock != nullptr)
    {
        // The added 1 makes the first stamp 1, which keeps 0 free to mean no touch. A later event
        // overwrites the stamp, so only the latest touch counts.
        touch.store(touchClock->fetch_add(1) + 1);
        return;
    }
    // Events raised while a work waits add nothing: it reports the same touch. A post the
    // invoker refuses (it is shutting down, and the skin with it) leaves the learner mute.
    if (!isWorkPosted.exchange(true))
        CParameterListener::OnValueChanged();
}

// Work posted before the learner was stopped still arrives: it is dropped then.
void CPluginParamLearningAction::CParamLearner::ValueChangedOnInvoker()
{
    // Cleared before the owner is told, so that an event raised during the call posts new work
    // instead of being lost.
    isWorkPosted.store(false);
    if (IsActive())
        owner.OnParameterTouched(index);
}

// ---- the action ----

CPluginParamLearningAction::CPluginParamLearningAction(
    const Containers::IConstNamedAttributes& attributes)
    : pluginPropertyId(ReadSlotActionText(attributes, "plugin_property_id")),
      learningStatusParamId(ReadSlotActionText(attributes, "learning_status_param_id")),
      slotIndex(attributes.GetIntValue("plugin_param_mapping_index", -1)),
      touchClock(std::make_shared<std::atomic<uint64_t>>(0)),
      slotChanged(this, &CPluginParamLearningAction::OnSlotChanged),
      touchPoll(this, &CPluginParamLearningAction::DeliverTouches)
{
}

CPluginParamLearningAction::~CPluginParamLearningAction()
{
    // Not Unbind: the derived part is gone by now, and ForgetOwnObjects is pure virtual here.
    // Derived destructors call Unbind themselves.
    ReleaseCommon();
}

bool CPluginParamLearningAction::Bind(AppEngine::IAppModelConnect* connector)
{
    if (connector == nullptr)
        return false;
    // A repeated Bind must not add the slot listener twice or keep objects of the previous
    // connector. A null connector returns before this and leaves the present binding as it is.
    Unbind();
    invoker = connector->GetThreadInvoker();
    touchTick.Bind(connector->GetTimerProvider(), invoker);
    slotProperty = AppEngine::FindConnectedObject<SlotProperty>(
        *connector, pluginPropertyId.c_str(), GetLog(), kLearningTypeWord);
    if (slotProperty != nullptr)
        slotProperty->GetValueChangedEvent().AddListener(slotChanged);
    // A number found here replaces the -1 for good, so later binds do not derive it again.
    if (slotIndex == -1)
        slotIndex = SlotIndexFromPropertyId(pluginPropertyId);
    guiBeginCapture = AppEngine::FindConnectedObject<DataModel::Objects::IConstAction>(
        *connector, AppEngine::kGuiBeginCaptureId, GetLog(), kLearningTypeWord);
    guiEndCapture = AppEngine::FindConnectedObject<DataModel::Objects::IConstAction>(
        *connector, AppEngine::kGuiEndCaptureId, GetLog(), kLearningTypeWord);
    // Called before the result is put together: inside the return expression, an earlier miss
    // would skip the lookup and its messages.
    const bool hasOwnObjects = BindOwnObjects(*connector);
    if (!learningStatusParamId.IsEmpty())
        learningStatus = FindWritableParam(*connector, learningStatusParamId);
    // The status parameter does not count towards the result. On false, whatever was found stays
    // bound until Unbind.
    return slotProperty != nullptr && guiBeginCapture != nullptr && guiEndCapture != nullptr &&
           hasOwnObjects;
}

void CPluginParamLearningAction::Unbind()
{
    // The own objects go first, so a touch that arrives before the learners are stopped finds null
    // pointers and writes nothing.
    ForgetOwnObjects();
    ReleaseCommon();
}

void CPluginParamLearningAction::ReleaseCommon()
{
    if (slotProperty != nullptr)
        slotProperty->GetValueChangedEvent().RemoveListener(slotChanged);
    slotProperty = nullptr;
    guiBeginCapture = nullptr;
    guiEndCapture = nullptr;
    learningStatus = nullptr;
    isLearning = false;
    // Must come before the tick is unbound, since it stops the poll that the tick runs.
    StopLearning();
    touchTick.Unbind();
    invoker = nullptr;
}

HostedParameter*
CPluginParamLearningAction::FindWritableParam(AppEngine::IAppModelConnect& connector,
                                              const Core::CCharString& id)
{
    return AppEngine::FindConnectedObject<HostedParameter>(connector, id.c_str(), GetLog(),
                                                           kLearningTypeWord);
}

DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>*
CPluginParamLearningAction::FindReadOnlyParam(AppEngine::IAppModelConnect& connector,
                                              const Core::CCharString& id)
{
    return AppEngine::FindConnectedObject<
        DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>>(
        connector, id.c_str(), GetLog(), kLearningTypeWord);
}

DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                           DataModel::Objects::IConstCustomPropertyInfo>*
CPluginParamLearningAction::FindWritableProperty(AppEngine::IAppModelConnect& connector,
                                                 const Core::CCharString& id)
{
    return AppEngine::FindConnectedObject<
        DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                   DataModel::Objects::IConstCustomPropertyInfo>>(
        connector, id.c_str(), GetLog(), kLearningTypeWord);
}

void CPluginParamLearningAction::RunGuiBeginCapture()
{
    // Null after a Bind that did not find the action; touches are then handled without the global
    // gesture.
    if (guiBeginCapture != nullptr)
        guiBeginCapture->Execute();
}

void CPluginParamLearningAction::RunGuiEndCapture()
{
    if (guiEndCapture != nullptr)
        guiEndCapture->Execute();
}

void CPluginParamLearningAction::Execute()
{
    if (slotProperty == nullptr)
        return;
    isLearning = !isLearning;
    if (learningStatus != nullptr)
        SetInGesture(*learningStatus, isLearning ? learningStatus->GetInfo().GetMax()
                                                 : learningStatus->GetInfo().GetMin());
    // Without a hosted plug-in in the slot, only the flag and the status change. OnSlotChanged
    // makes the learners once a plug-in arrives.
    if (slotProperty->GetValue().GetInterface(IAudioPluginPropertyValue::kInterfaceId) == nullptr)
        return;
    if (isLearning)
        StartLearning();
    else
        StopLearning();
}

void CPluginParamLearningAction::OnSlotChanged()
{
    if (slotProperty == nullptr)
        return;
    // The learners watch the old plug-in's parameters. StartLearning also returns at once while
    // heldPlugin is set, so the stop has to come first.
    StopLearning();
    if (isLearning)
        StartLearning();
}

void CPluginParamLearningAction::StartLearning()
{
    if (heldPlugin != nullptr || slotProperty == nullptr || slotIndex == -1)
        return;
    const auto* const value = static_cast<const CAudioPluginPropertyValue*>(
        slotProperty->GetValue().GetInterface(CAudioPluginPropertyValue::kClassId));
    if (value == nullptr || value->GetPluginReference() == nullptr)
        return;
    // The shared reference keeps the plug-in alive while learners point at its parameters. It also
    // marks learning as started, even if the plug-in turns out to have no parameters.
    heldPlugin = value->GetPluginReference();
    Plugin::IAudioProcessor* const processor = heldPlugin->GetAudioProcessor();
    Plugin::IAudioProcessor::Parameters* const parameters =
        processor != nullptr ? processor->GetParameters() : nullptr;
    if (parameters == nullptr)
        return;
    const bool isSelfPlugin =
        IsMetadataFlagSet(slotProperty->GetInfo().GetMetadata(), DataModel::kMetadataSelfPlugin);
    const int count = parameters->GetCount();
    // Positions match parameter indices, so skipped parameters leave a gap: of four parameters
    // with a skipped macro at 1, the entries are 0, null, 2 and 3.
    learners.resize(static_cast<size_t>(count));
    for (int index = 0; index < count; ++index)
    {
        HostedParameter& parameter = parameters->GetAt(index);
        if (isSelfPlugin && IsMetadataFlagSet(parameter.GetInfo().GetMetadata(), kMacroMetadataKey))
            continue;
        // The clock is passed only when the tick can run; a null clock makes the learner post its
        // events instead.
        learners[static_cast<size_t>(index)] = std::make_unique<CParamLearner>(
            invoker, &parameter, *this, index, touchTick.CanTick() ? touchClock : nullptr);
    }
    // Keeps whether the poll really started, so that StopLearning stops only a running one.
    if (!isPolling)
        isPolling = touchTick.Start(kTouchPollPeriodMs, &touchPoll);
}

void CPluginParamLearningAction::StopLearning()
{
    if (isPolling)
        touchTick.Stop(&touchPoll, false);
    isPolling = false;
    ++learnersGeneration;
    for (std::unique_ptr<CParamLearner>& learner : learners)
    {
        if (learner == nullptr)
            continue;
        // Detaching ends new events, and deactivating turns work already posted into nothing. The
        // learner is handed over rather than deleted here, because this can run inside its own
        // ValueChangedOnInvoker when a touch switches learning off.
        learner->Detach();
        learner->SetActive(false);
        CParameterListener::ReleaseOnInvoker(std::move(learner));
    }
    learners.clear();
    // Released last, after every learner has let go of the plug-in's parameters.
    heldPlugin.reset();
}

void CPluginParamLearningAction::DeliverTouches()
{
    // The touches are copied out before any is delivered, since OnParameterTouched may stop
    // learning and clear the learners.
    std::vector<std::pair<uint64_t, int32_t>> touched;
    for (const std::unique_ptr<CParamLearner>& learner : learners)
    {
        if (learner == nullptr)
            continue;
        const uint64_t stamp = learner->TakeTouch();
        if (stamp != 0)
            touched.emplace_back(stamp, learner->GetIndex());
    }
    // Pairs sort by stamp first. If parameter 5 is touched, then 2, then 5 again, the stamps left
    // are 3 for 5 and 2 for 2, so 2 is delivered before 5, each once.
    std::sort(touched.begin(), touched.end());
    const uint64_t generation = learnersGeneration;
    for (const auto& [stamp, index] : touched)
    {
        // A touch that stopped learning (or moved it to another plug-in) ends the walk.
        if (learnersGeneration != generation)
            return;
        OnParameterTouched(index);
    }
}

} // namespace Mirren::Audio::PluginHost

// What the skin actions that learn hosted parameters by touch share: a toggle that, while on,
// watches every parameter of the plug-in in a slot and hands each touched one, by its index, to
// the action on the GUI thread.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/Audio/PluginHost/HostedEventTick.h"
#include "Mirren/Audio/PluginHost/ParameterListener.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin
{
class IAudioPlugin;
} // namespace Mirren::Audio::Plugin

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TIConstCaptureObject;
} // namespace Mirren::DataModel

namespace Mirren::DataModel::Objects
{
class IConstAction;
class IConstCustomPropertyInfo;
class IConstParamInfo;
class IDynamicPropertyValue;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::PluginHost
{

// Attributes of both actions: "plugin_property_id" (the slot), "plugin_param_mapping_index"
// (the slot's index; a leading decimal number, else "true" 1 and "false" 0; when absent or -1,
// the number left in the property id once every "dsp.input_property" is taken out) and
// "learning_status_param_id" (optional: set to its maximum while learning, its minimum when
// not). The engine's "gui.BeginCapture" and "gui.EndCapture" bracket each touch's writes.
//
// Bound, run and unbound on the GUI thread. The hosted parameters raise their events on any
// thread, the audio thread included: there a learner only stamps itself (lock-free, no
// allocation), and a timer of the skin's timer provider (without one, of a ticking thread of the
// action's own, see CHostedEventTick) hands the stamped parameters to the action on the GUI
// thread, in the order of their latest touch. Without a thread invoker either, each event runs
// its work on the raising thread.
class CPluginParamLearningAction : public AppEngine::CBaseCustomAction
{
public:
    using SlotProperty =
        DataModel::TIConstCaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                        DataModel::Objects::IConstCustomPropertyInfo>;

    // The watcher of one parameter of the slot's plug-in while learning.
    class CParamLearner final : public CParameterListener
    {
    public:
        // touchClock null (no tick can run, as without an invoker): an event hands one work to
        // invoker, unless one is waiting there already, and the work tells owner. Otherwise an
        // event only stamps the learner from the shared clock.
        CParamLearner(System::IThreadInvoker* invoker, HostedParameter* parameter,
                      CPluginParamLearningAction& owner, int32_t index,
                      std::shared_ptr<std::atomic<uint64_t>> touchClock);

        [[nodiscard]] int32_t GetIndex() const noexcept { return index; }
        // GUI thread: the stamp of the latest touch not taken yet (a later touch has a larger
        // one), 0 for none; the learner is unstamped afterwards.
        [[nodiscard]] uint64_t TakeTouch() noexcept { return touch.exchange(0); }

    protected:
        // RT: the raising thread's reactions; stamp only, or post without a clock.
        void OnBeginCapture() override { React(); }
        void OnValueChanged() override { React(); }
        void OnEndCapture() override { React(); }
        // The posted work, for the three events alike.
        void ValueChangedOnInvoker() override;

    private:
        void React();

        CPluginParamLearningAction& owner;
        const int32_t index;
        const std::shared_ptr<std::atomic<uint64_t>> touchClock;
        std::atomic<uint64_t> touch{0};
        // Without a clock: a work is waiting on the invoker's thread.
        std::atomic<bool> isWorkPosted{false};
    };

    // How often the stamped touches are taken while learning.
    static constexpr int kTouchPollPeriodMs = 20;

    CPluginParamLearningAction(const CPluginParamLearningAction&) = delete;
    CPluginParamLearningAction& operator=(const CPluginParamLearningAction&) = delete;
    ~CPluginParamLearningAction() override;

    // Takes the invoker and the timer provider, then looks up (with messages) the slot property,
    // "gui.BeginCapture", "gui.EndCapture", the status parameter and the action's own objects.
    // Whether the slot property, both engine actions and what the action needs were found.
    bool Bind(AppEngine::IAppModelConnect* connector) final;
    // Drops the listener and every object, switches learning off and forgets the invoker.
    void Unbind() final;
    // The toggle: learning on or off. Nothing without a bound slot property. The status
    // parameter follows; learners are made or dropped only when the slot holds a hosted
    // plug-in value, and only when the slot index is known.
    void Execute() final;

    [[nodiscard]] bool IsLearning() const noexcept { return isLearning; }
    [[nodiscard]] int32_t GetSlotIndex() const noexcept { return slotIndex; }
    // One entry per parameter of the slot's plug-in while learning; null for a parameter that
    // cannot be learned.
    [[nodiscard]] const std::vector<std::unique_ptr<CParamLearner>>& GetLearners() const noexcept
    {
        return learners;
    }
    // GUI thread: hands the stamped touches to the action; the timer runs it.
    void DeliverTouches();

protected:
    explicit CPluginParamLearningAction(const Containers::IConstNamedAttributes& attributes);

    // The action's own lookups, with messages; whether what it needs was found.
    virtual bool BindOwnObjects(AppEngine::IAppModelConnect& connector) = 0;
    virtual void ForgetOwnObjects() = 0;
    // GUI thread: parameter index of the slot's plug-in was touched while learning.
    virtual void OnParameterTouched(int32_t index) = 0;

    // Runs the engine's action when it is bound.
    void RunGuiBeginCapture();
    void RunGuiEndCapture();
    // The lookups with messages of the actions' own objects; null when missing.
    [[nodiscard]] HostedParameter* FindWritableParam(AppEngine::IAppModelConnect& connector,
                                                     const Core::CCharString& id);
    [[nodiscard]] DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>*
    FindReadOnlyParam(AppEngine::IAppModelConnect& connector, const Core::CCharString& id);
    [[nodiscard]] DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                             DataModel::Objects::IConstCustomPropertyInfo>*
    FindWritableProperty(AppEngine::IAppModelConnect& connector, const Core::CCharString& id);

private:
    void OnSlotChanged();
    void StartLearning();
    void StopLearning();
    void ReleaseCommon();

    const Core::CCharString pluginPropertyId;
    const Core::CCharString learningStatusParamId;
    int32_t slotIndex;
    SlotProperty* slotProperty = nullptr;
    DataModel::Objects::IConstAction* guiBeginCapture = nullptr;
    DataModel::Objects::IConstAction* guiEndCapture = nullptr;
    HostedParameter* learningStatus = nullptr;
    System::IThreadInvoker* invoker = nullptr;
    // The turn that delivers the stamped touches while learning.
    CHostedEventTick touchTick;
    bool isLearning = false;
    bool isPolling = false;
    // Moves on every stop, so that a delivery walk notices learners dropped under it.
    uint64_t learnersGeneration = 0;
    std::shared_ptr<Plugin::IAudioPlugin> heldPlugin;
    std::vector<std::unique_ptr<CParamLearner>> learners;
    const std::shared_ptr<std::atomic<uint64_t>> touchClock;
    Core::TCommand<CPluginParamLearningAction> slotChanged;
    Core::TCommand<CPluginParamLearningAction> touchPoll;
};

} // namespace Mirren::Audio::PluginHost

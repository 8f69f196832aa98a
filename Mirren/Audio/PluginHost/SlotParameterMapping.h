// The slot's side of the parameter mapping table: assigning hosted parameters of the slot's
// plug-in to the skin's controls, releasing them, keeping each control's name string and enabled
// flag in step, and the links through which controls follow their hosted parameters.
#pragma once

#include "Mirren/Audio/PluginHost/ParameterListener.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::Containers
{
template<class I>
class IVector;
} // namespace Mirren::Containers

namespace Mirren::Core
{
class ILock;
} // namespace Mirren::Core

namespace Mirren::DataModel::Objects
{
class IConstCustomPropertyInfo;
class IConstStringInfo;
class IDynamicPropertyValue;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::PluginHost
{

class CMappedParameter;
class CParamsMappingTable;

using SkinString = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
using HostedParameters = Containers::IVector<HostedParameter>;
using MappingProperty = DataModel::TICaptureObject<const DataModel::Objects::IDynamicPropertyValue&,
                                                   DataModel::Objects::IConstCustomPropertyInfo>;

// How the user is told that a mapping failed when there is no message string: message boxes of
// the owner's widget (nothing without one).
class IMappingAlerts
{
public:
    virtual void ShowWarning(const char* title, const char* text) = 0;
    virtual void ShowError(const char* title, const char* text) = 0;
    virtual ~IMappingAlerts() {}
};

class CSlotParameterMapping;

// Learn mode's watcher of one hosted parameter: while enabled, any event of the parameter
// assigns it to the next free control.
class CParamLearner : public CParameterListener
{
public:
    CParamLearner(System::IThreadInvoker* invoker, HostedParameter* parameter,
                  CSlotParameterMapping& owner, int32_t index, bool enabled,
                  CListenMode mode = {});

    [[nodiscard]] bool IsEnabled() const noexcept { return enabled; }
    void SetEnabled(bool isEnabled) noexcept { enabled = isEnabled; }

protected:
    void BeginCaptureOnInvoker() override { OnLearnEvent(); }
    void ValueChangedOnInvoker() override { OnLearnEvent(); }
    void EndCaptureOnInvoker() override { OnLearnEvent(); }

private:
    void OnLearnEvent();

    CSlotParameterMapping& owner;
    const int32_t index;
    bool enabled;
};

// Used on the GUI thread. The owner fills the public fields from what it bound; a null pointer
// stands for an unbound id. Each slot owns the targets whose slot index is its own.
class CSlotParameterMapping
{
public:
    CSlotParameterMapping();
    CSlotParameterMapping(const CSlotParameterMapping&) = delete;
    CSlotParameterMapping& operator=(const CSlotParameterMapping&) = delete;
    // Releases the mapped parameters and the learners.
    ~CSlotParameterMapping();

    // p = -1 releases every target of the slot (resetting the name strings of entries it alone
    // named); p >= 0 releases parameter p when it is assigned, or assigns it to the first empty
    // entry (appending one while the table has fewer entries than there are controls) and moves
    // that control to the parameter's position. False when no entry is free. Edits table only.
    bool MapParameter(CParamsMappingTable& table, int32_t p);
    // Links the slot's targets of the first entries (one per control) to their controls; active
    // tells whether the links follow at once. Needs a slot index and parameters.
    void RebuildMappedParameters(const CParamsMappingTable* table, bool active);
    // Deletes the links (on the invoker's thread). With a table (the caller passes an empty one
    // when the mapping property is bound but holds none), clears the enabled flag of every
    // control whose entry is missing or empty.
    void ClearMappedParameters(const CParamsMappingTable* table);
    [[nodiscard]] const std::vector<std::unique_ptr<CMappedParameter>>& GetMappedParameters() const
    {
        return mapped;
    }

    // MapParameter on a copy of the mapping property's table (an empty one when it holds
    // none), written back inside a gesture when it succeeded. False without the property.
    bool ApplyMapping(int32_t p);
    // Releases the slot's targets, then assigns the plug-in's parameters in order until the
    // controls run out, and tells the user when they did.
    void MapAllParameters();
    // A parameter item of the mapping menu (p = -1 resets the slot's assignments): tells the
    // user when every control is assigned already.
    void MapParameterCommand(int32_t p);

    // Learn mode: while it is on, touching an unassigned hosted parameter assigns it.
    void ToggleLearnMode();
    void StartLearning();
    void StopLearning();
    [[nodiscard]] bool IsLearning() const noexcept { return learnMode; }
    [[nodiscard]] const std::vector<std::unique_ptr<CParamLearner>>& GetLearners() const
    {
        return learners;
    }

    // GUI thread: delivers the events the links and learners marked (see
    // CParameterListener::DeliverPending); the owner's tick calls it when isPolled is set.
    void DeliverPending();

    // The owner's state.
    System::IThreadInvoker* invoker = nullptr;
    // Whether the owner's periodic GUI tick calls DeliverPending: the links and learners made
    // afterwards then only mark the events raised off the invoker's thread.
    bool isPolled = false;
    int32_t slotIndex = -1;
    // The loaded plug-in's parameters; null without a plug-in.
    HostedParameters* parameters = nullptr;
    std::vector<HostedParameter*> controls;
    std::vector<SkinString*> nameStrings;
    std::vector<HostedParameter*> enabledFlags;
    SkinString* messageString = nullptr;
    MappingProperty* mappingProperty = nullptr;
    // Taken around the work of a learner.
    Core::ILock* guiLock = nullptr;
    IMappingAlerts* alerts = nullptr;

private:
    friend class CParamLearner;
    void OnLearnEvent(CParamLearner& learner, int32_t index);
    [[nodiscard]] CParamsMappingTable CopyPropertyTable() const;
    void SetLearnerEnabled(HostedParameter* parameter, bool enabled);

    [[nodiscard]] int32_t GetParametersCount() const;
    void ResetNameString(int32_t index) const;
    void MoveControlToParameter(int32_t control, int32_t p) const;

    std::vector<std::unique_ptr<CMappedParameter>> mapped;
    // One per hosted parameter while learning.
    std::vector<std::unique_ptr<CParamLearner>> learners;
    bool learnMode = false;
};

// Sets a skin value inside a gesture, as a user would.
void SetInGesture(SkinString& string, const char* text);
void SetInGesture(HostedParameter& parameter, double value);

} // namespace Mirren::Audio::PluginHost

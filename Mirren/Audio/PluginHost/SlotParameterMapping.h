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

namespace Mirren::DataModel::Objects
{
class IConstStringInfo;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::PluginHost
{

class CMappedParameter;
class CParamsMappingTable;

using SkinString = DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo>;
using HostedParameters = Containers::IVector<HostedParameter>;

// Used on the GUI thread. The owner fills the public fields from what it bound; a null pointer
// stands for an unbound id. Each slot owns the targets whose slot index is its own.
class CSlotParameterMapping
{
public:
    CSlotParameterMapping();
    CSlotParameterMapping(const CSlotParameterMapping&) = delete;
    CSlotParameterMapping& operator=(const CSlotParameterMapping&) = delete;
    // Releases the mapped parameters.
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

    // The owner's state.
    System::IThreadInvoker* invoker = nullptr;
    int32_t slotIndex = -1;
    // The loaded plug-in's parameters; null without a plug-in.
    HostedParameters* parameters = nullptr;
    std::vector<HostedParameter*> controls;
    std::vector<SkinString*> nameStrings;
    std::vector<HostedParameter*> enabledFlags;
    SkinString* messageString = nullptr;

private:
    [[nodiscard]] int32_t GetParametersCount() const;
    void ResetNameString(int32_t index) const;
    void MoveControlToParameter(int32_t control, int32_t p) const;

    std::vector<std::unique_ptr<CMappedParameter>> mapped;
};

// Sets a skin value inside a gesture, as a user would.
void SetInGesture(SkinString& string, const char* text);
void SetInGesture(HostedParameter& parameter, double value);

} // namespace Mirren::Audio::PluginHost

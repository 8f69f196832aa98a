// The boolean sub-object "<id>.<state>" through which skins read and switch a state of a model
// object: its enabled state, its reverse flag, a link's mode, a recording's pause.
#pragma once

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/DataModel/CaptureValueWrapperCreation.h"
#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::AppEngine
{

// Registers stateId with the factory's model as a boolean over object's getter and setter (owned
// by the model), described by the sub-object attributes of name, the value texts (0 first) and
// the current state as default. changed notifies its changes; null gives the wrapper an event of
// its own. True when the read and the registration succeeded.
template<typename Wrapper>
bool RegisterFlagSubObject(CSkinModelFactory& factory, const char* stateId,
                           const Containers::IConstNamedAttributes& attributes, const char* name,
                           const char* texts, typename Wrapper::TargetType& object,
                           typename Wrapper::Getter getter, typename Wrapper::Setter setter,
                           Core::IEventProvider* changed)
{
    DataModel::Objects::CParamInfo info(DataModel::Objects::kParamTypeReal, 0.0, 0.0, 0.0, stateId);
    const bool isRead = factory.ReadFlagInfo(info, attributes, name, texts, (object.*getter)());
    auto* const wrapper = DataModel::CreateCaptureValueWrapper<Wrapper>(&object, info, getter,
                                                                        setter, changed, nullptr);
    return factory.GetModel()->AddParam(stateId, wrapper, factory.GetRequiredIds(), true) && isRead;
}

} // namespace Mirren::AppEngine

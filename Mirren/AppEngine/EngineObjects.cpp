// The engine objects of a top-level skin model: value and action wrappers over the model's
// enabled state and over the GUI's capture.
#include "Mirren/AppEngine/EngineObjects.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/CoreUtilities/EventProviderMux.h"
#include "Mirren/DataModel/ActionWrapper.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ModelObjectWrappers.h"

namespace Mirren::AppEngine
{
namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeBoolean;
using CCaptureAction = DataModel::Objects::TActionWrapper<Core::ICapture>;

// Makes a two-state parameter whose reads call IsEnabled and whose writes call SetEnabled on the
// model itself, so it keeps no separate state that could drift from the model's.
bool RegisterAlive(ISkinModel& model)
{
    // The range is 0 to 1 and the default is 1, so the parameter's default state is enabled.
    const CParamInfo info(kParamTypeBoolean, 0.0, 1.0, 1.0, kAliveId, nullptr, nullptr,
                          new DataModel::Objects::CEnumToText(DataModel::kModelAliveTexts, 0,
                                                              false));
    Core::IEnable* const enable = &model;
    // The enabled-changed event lets the parameter follow changes made by other callers, not just
    // those written through it.
    return model.AddParam(kAliveId,
                          DataModel::CreateCaptureValueWrapper<DataModel::CEnabledWrapper>(
                              enable, info, &Core::IConstEnable::IsEnabled,
                              &Core::IEnable::SetEnabled, &model.GetEnabledChangedEvent(),
                              nullptr),
                          &model.GetRequiredIds(), true);
}

// Makes a read-only parameter over the capture state: the value comes from IsCaptured and the
// change notice from two events joined into one.
bool RegisterCapturing(ISkinModel& model, Core::ICapture& guiCapture)
{
    // IsCaptured changes at the begin and at the end of a gesture, while the wrapper takes a
    // single event. With only one of the two joined, listeners would miss the other change.
    auto* const mux = new CoreUtilities::CEventProviderMux(&guiCapture.GetBeginCaptureEvent(),
                                                           &guiCapture.GetEndCaptureEvent());
    // Taken before the parameter reading through it, so that it is destroyed after it.
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CoreUtilities::CEventProviderMux>(mux));
    const CParamInfo info(kParamTypeBoolean, 0.0, 1.0, 0.0, "User Capture", nullptr,
                          "Reflects the state of GUI user capture");
    // Going through the const interface leaves the wrapper with a getter and no setter, which
    // matches its registration by AddConstParam.
    Core::IConstCapture* const state = &guiCapture;
    return model.AddConstParam(
        kGuiCapturingId,
        DataModel::CreateConstCaptureValueWrapper<DataModel::CCaptureStateWrapper>(
            state, info, &Core::IConstCapture::IsCaptured, mux, nullptr),
        &model.GetRequiredIds(), true);
}

// Whether a "gui." object is to be made under id.
[[nodiscard]] bool IsGuiIdWanted(ISkinModel& model, const char* id)
{
    // A taken id answers false here, so the caller skips it and its result stays as it was,
    // instead of turning false through a refused registration.
    return model.GetRequiredIds().IsExposed(id) && model.GetObjects().GetObject(id) == nullptr;
}

} // namespace

bool RegisterEngineObjects(ISkinModel& model, Core::ICapture* guiCapture, bool hasParentModel)
{
    if (hasParentModel)
        return true;
    bool result = true;
    // No test for a taken id is made here, unlike for the "gui." ids, so a clash reaches AddParam
    // and shows in the result.
    if (model.GetRequiredIds().IsExposed(kAliveId))
        result = RegisterAlive(model) && result;
    // This comes after "alive", which needs no GUI, and before the code that uses guiCapture. The
    // dereference for RegisterCapturing relies on it.
    if (guiCapture == nullptr)
        return result;
    // Each registration is the left operand of &&, so an earlier failure does not stop it: if
    // "alive" fails, this action is still added and the function returns false.
    if (IsGuiIdWanted(model, kGuiBeginCaptureId))
        result = model.AddConstAction(kGuiBeginCaptureId,
                                      new CCaptureAction(guiCapture, &Core::ICapture::BeginCapture),
                                      &model.GetRequiredIds(), true) &&
                 result;
    // Each id is tested on its own, so a skin that refers only to "gui.EndCapture" gets that
    // action without the other two objects.
    if (IsGuiIdWanted(model, kGuiEndCaptureId))
        result = model.AddConstAction(kGuiEndCaptureId,
                                      new CCaptureAction(guiCapture, &Core::ICapture::EndCapture),
                                      &model.GetRequiredIds(), true) &&
                 result;
    if (IsGuiIdWanted(model, kGuiCapturingId))
        result = RegisterCapturing(model, *guiCapture) && result;
    return result;
}

} // namespace Mirren::AppEngine

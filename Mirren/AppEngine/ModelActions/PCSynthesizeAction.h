// The "PCSynthesize" model action: from a point of an analysis plane (an x and a y parameter, a
// 2-D pad) interpolates every listed parameter from the analysed files around it, so that
// dragging the pad morphs the parameters as one gesture.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/ModelActions/ModelActionFactory.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/Core/Command.h"

#include <cstdint>
#include <vector>

namespace Mirren::AppEngine::ModelActions
{

// Attributes: "property_id" (a custom property holding a PCA value), "x_param_id" and
// "y_param_id" (read), "param_ids" (written, in the order of the analysis' variables),
// "closest_item_param_id" (written: the analysed sample that weighs most at the point),
// "ignore_locked_params" (exactly "true": parameters whose metadata "locked" is not 0 are left
// alone). Ids of "param_ids" that name no parameter are skipped.
//
// From the first start of a gesture on x or y to the last end, every listed parameter is held
// in one capture. Lives on the model's thread.
class CPCSynthesizeAction final : public CBaseCustomAction
{
public:
    explicit CPCSynthesizeAction(const Containers::IConstNamedAttributes& attributes);
    CPCSynthesizeAction(const CPCSynthesizeAction&) = delete;
    CPCSynthesizeAction& operator=(const CPCSynthesizeAction&) = delete;
    ~CPCSynthesizeAction() override;

    // True when the property and both coordinates were found.
    bool Bind(IAppModelConnect* connector) override;
    // Forgets the property, the closest-item parameter and the coordinates with their
    // listeners; the parameter list stays.
    void Unbind() override;
    // Nothing when the point lies on no triangle of the plane or the property holds no PCA
    // value.
    void Execute() override;

private:
    void OnGestureStart();
    void OnGestureEnd();
    void ForgetCoordinate(DataModel::ConstParamObject*& coordinate);
    [[nodiscard]] bool IsLeftAlone(const DataModel::ParamObject& param) const;

    Core::CCharString propertyId;
    Core::CCharString xParamId;
    Core::CCharString yParamId;
    Core::CCharString paramIds;
    Core::CCharString closestItemParamId;
    bool ignoresLocked = false;
    Core::TCommand<CPCSynthesizeAction> startListener{this, &CPCSynthesizeAction::OnGestureStart};
    Core::TCommand<CPCSynthesizeAction> endListener{this, &CPCSynthesizeAction::OnGestureEnd};
    std::int32_t gestureCount = 0;

    ConstPropertyObject* property = nullptr;
    DataModel::ConstParamObject* xParam = nullptr;
    DataModel::ConstParamObject* yParam = nullptr;
    std::vector<DataModel::ParamObject*> params;
    DataModel::ParamObject* closestItemParam = nullptr;
};

// Registered with every model factory as "PCSynthesize".
using CPCSynthesizeActionFactory = TModelActionFactory<CPCSynthesizeAction>;

} // namespace Mirren::AppEngine::ModelActions

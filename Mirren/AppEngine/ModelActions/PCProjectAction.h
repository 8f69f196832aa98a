// The "PCProject" model action: places the current values of a list of parameters on the plane of
// an analysis, so that an x and a y parameter (a 2-D pad) show where they lie among the analysed
// files.
#pragma once

#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/ModelActions/ModelActionFactory.h"
#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"

#include <vector>

namespace Mirren::AppEngine::ModelActions
{

// Attributes: "property_id" (a custom property holding a PCA value), "x_param_id" and
// "y_param_id" (written), "param_ids" (read, in the order of the analysis' variables). An id of
// "param_ids" that names no parameter counts as the position 0. Lives on the model's thread.
class CPCProjectAction final : public CBaseCustomAction
{
public:
    explicit CPCProjectAction(const Containers::IConstNamedAttributes& attributes);

    // True when the property and both coordinates were found.
    bool Bind(IAppModelConnect* connector) override;
    // Forgets the property and the coordinates; the parameter list stays.
    void Unbind() override;
    // Nothing unless the list has as many parameters as the analysis has variables, at least 2.
    void Execute() override;

private:
    Core::CCharString propertyId;
    Core::CCharString xParamId;
    Core::CCharString yParamId;
    Core::CCharString paramIds;

    ConstPropertyObject* property = nullptr;
    DataModel::ParamObject* xParam = nullptr;
    DataModel::ParamObject* yParam = nullptr;
    std::vector<DataModel::ConstParamObject*> params;
};

// Registered with every model factory as "PCProject".
using CPCProjectActionFactory = TModelActionFactory<CPCProjectAction>;

} // namespace Mirren::AppEngine::ModelActions

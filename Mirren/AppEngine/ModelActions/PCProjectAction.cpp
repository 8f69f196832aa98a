// The projection: current positions of the parameters mapped onto the analysis plane.
#include "Mirren/AppEngine/ModelActions/PCProjectAction.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/ModelActions/PCADataPropertyValue.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamPosition.h"

#include <algorithm>

namespace Mirren::AppEngine::ModelActions
{

namespace PCProjectActionFile
{

// Only the room reserved at bind. A longer "param_ids" list still fits, at the cost of a
// reallocation.
constexpr std::size_t kParamListRoom = 10;

const CModelActionRegistration kRegistration("PCProject",
                                             &MakeModelActionFactory<CPCProjectAction>);

// Within 0..1; a position that is not a number is 0.
double ClampToUnit(double position)
{
    // Not a number fails the comparison and so ends at 0 together with the negatives; 1.7 gives 1
    // and 0.3 stays 0.3.
    return position >= 0.0 ? std::min(position, 1.0) : 0.0;
}

} // namespace PCProjectActionFile

CPCProjectAction::CPCProjectAction(const Containers::IConstNamedAttributes& attributes)
    : propertyId(ReadAttributeText(attributes, "property_id")),
      xParamId(ReadAttributeText(attributes, "x_param_id")),
      yParamId(ReadAttributeText(attributes, "y_param_id")),
      paramIds(ReadAttributeText(attributes, "param_ids"))
{
}

bool CPCProjectAction::Bind(IAppModelConnect* connector)
{
    Core::IMessageLog* const log = GetLog();
    property =
        FindConnectedObject<ConstPropertyObject>(*connector, propertyId.c_str(), log, "property");
    xParam = FindParamObject(*connector, xParamId.c_str(), log, "param");
    yParam = FindParamObject(*connector, yParamId.c_str(), log, "param");
    // Unbind leaves the list filled, so a second bind has to empty it first, or its length would
    // no longer match the analysis.
    params.clear();
    params.reserve(PCProjectActionFile::kParamListRoom);
    // An id that is not found still takes its place as a null entry, so that entry i keeps
    // standing for variable i.
    for (const std::string& id : SplitActionList(paramIds.c_str()))
        params.push_back(FindConstParamObject(*connector, id.c_str(), log, "parameter"));
    return property != nullptr && xParam != nullptr && yParam != nullptr;
}

void CPCProjectAction::Unbind()
{
    property = nullptr;
    xParam = nullptr;
    yParam = nullptr;
}

void CPCProjectAction::Execute()
{
    if (property == nullptr || xParam == nullptr || yParam == nullptr)
        return;
    const CPCADataPropertyValue* const value =
        CPCADataPropertyValue::FromPropertyValue(property->GetValue());
    if (value == nullptr)
        return;
    const std::size_t count = params.size();
    // The plane is given one position per variable, so a list of 3 against an analysis of 4 writes
    // nothing and x and y keep their values.
    if (count != static_cast<std::size_t>(value->GetVariablesCount()) || count < 2)
        return;
    std::vector<double> values(count, 0.0);
    for (std::size_t i = 0; i < count; ++i)
    {
        if (const DataModel::ConstParamObject* const param = params[i])
            values[i] = DataModel::Objects::ToPosition(param->GetInfo(), param->GetValue());
    }
    double x = 0.0;
    double y = 0.0;
    if (!value->GetPlane().MapToPlane(values, x, y))
    {
        // Whatever a failed mapping left in x and y is replaced, so the point goes to 0, 0 instead
        // of staying where it was.
        x = 0.0;
        y = 0.0;
    }
    // Each axis is limited by itself: a point at 1.2, 0.4 is shown at 1, 0.4.
    x = PCProjectActionFile::ClampToUnit(x);
    y = PCProjectActionFile::ClampToUnit(y);
    // Both captures are open before either value changes. A listener that counts starts and ends
    // over the two coordinates, as CPCSynthesizeAction does, then goes through 1, 2, 1, 0 and sees
    // one gesture.
    xParam->BeginCapture();
    yParam->BeginCapture();
    xParam->SetValue(DataModel::Objects::ToValue(xParam->GetInfo(), x));
    yParam->SetValue(DataModel::Objects::ToValue(yParam->GetInfo(), y));
    xParam->EndCapture();
    yParam->EndCapture();
}

} // namespace Mirren::AppEngine::ModelActions

// A stand-in for a filter's input descriptions: one list of descriptions per input kind, as a
// filter declares them, for the tests of value sets and their variations.
#pragma once

#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/ConstantFunction.h"

#include <memory>
#include <utility>
#include <vector>

namespace Mirren::Audio::DSP::Testing
{

// Owns the concrete descriptions of type Info and shows them to readers through the const
// interface I, from which Info must derive.
template<class Info, class I>
class CInfos : public virtual Containers::IConstVector<I>
{
public:
    [[nodiscard]] int GetCount() const override { return static_cast<int>(infos.size()); }
    // The index must lie between 0 and GetCount() - 1. The reference lives as long as this list.
    [[nodiscard]] const I& GetAt(int index) const override
    {
        return *infos[static_cast<size_t>(index)];
    }
    // Takes ownership and returns the concrete type, so the caller can finish the description
    // after adding it. The pointer must not be null, as it is dereferenced at once.
    Info& Add(std::unique_ptr<Info> info)
    {
        infos.push_back(std::move(info));
        return *infos.back();
    }

private:
    // Held by pointer so that references given out by Add and GetAt stay valid when the vector
    // grows and moves its elements.
    std::vector<std::unique_ptr<Info>> infos;
};

// Has no base class, yet CFilterProperties::InitializeFrom accepts it just as it accepts a filter,
// so the getter names must stay in step with those of a filter.
class CFakeFilterInputs
{
public:
    // paramDefaults.size() parameters of those defaults, then the other kinds by count.
    CFakeFilterInputs(std::vector<double> paramDefaults, int strings, int curves, int surfaces,
                      int customProperties)
    {
        using namespace DataModel::Objects;
        // Only the default differs between parameters; type and range of -10 to 10 are the same
        // for each.
        for (double value : paramDefaults)
            params.Add(std::make_unique<CParamInfo>(kParamTypeReal, -10.0, 10.0, value));
        // The constructor arguments hide the members of the same name, hence the this-> here and
        // in the loops below.
        for (int index = 0; index < strings; ++index)
            this->strings.Add(std::make_unique<CStringInfo>("text", nullptr, "default"));
        for (int index = 0; index < curves; ++index)
        {
            auto& curve = this->curves.Add(std::make_unique<CCurveInfo>("curve"));
            // Gives each curve its own constant, 0.5 for the first and 1.5 for the second, so that
            // mixed-up curves show.
            curve.SetDefault(Math::CConstantFunction(0.5 + index));
        }
        for (int index = 0; index < surfaces; ++index)
            this->surfaces.Add(std::make_unique<CSurfaceInfo>("surface"));
        for (int index = 0; index < customProperties; ++index)
            this->customProperties.Add(std::make_unique<CCustomPropertyInfo>("custom"));
    }

    // The getters return references into this object, so it must outlive whatever holds on to
    // them.
    const auto& GetInputParamsInfo() const { return params; }
    const auto& GetInputStringsInfo() const { return strings; }
    const auto& GetInputCurvesInfo() const { return curves; }
    const auto& GetInputSurfacesInfo() const { return surfaces; }
    const auto& GetInputCustomPropertiesInfo() const { return customProperties; }

private:
    CInfos<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> params;
    CInfos<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> strings;
    CInfos<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> curves;
    CInfos<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> surfaces;
    CInfos<DataModel::Objects::CCustomPropertyInfo, DataModel::Objects::IConstCustomPropertyInfo>
        customProperties;
};

} // namespace Mirren::Audio::DSP::Testing

// The description collections of a filter's inputs and outputs: one owned copy of every
// parameter, string, curve, surface or custom property description, listed as the vector that
// IFilter hands out.
#pragma once

#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"

#include <memory>
#include <utility>
#include <vector>

namespace Mirren::Audio::DSP
{

namespace FilterInfosDetail
{
// A new owned copy of a description seen through its read-only interface.
[[nodiscard]] std::unique_ptr<DataModel::Objects::CParamInfo>
CopyInfo(const DataModel::Objects::IConstParamInfo& source);
[[nodiscard]] std::unique_ptr<DataModel::Objects::CStringInfo>
CopyInfo(const DataModel::Objects::IConstStringInfo& source);
[[nodiscard]] std::unique_ptr<DataModel::Objects::CCurveInfo>
CopyInfo(const DataModel::Objects::IConstCurveInfo& source);
[[nodiscard]] std::unique_ptr<DataModel::Objects::CSurfaceInfo>
CopyInfo(const DataModel::Objects::IConstSurfaceInfo& source);
[[nodiscard]] std::unique_ptr<DataModel::Objects::CCustomPropertyInfo>
CopyInfo(const DataModel::Objects::IConstCustomPropertyInfo& source);
} // namespace FilterInfosDetail

// Each description is its own heap object, so references handed out stay valid while the
// collection keeps its count. Filled by the filter's constructor and left alone afterwards;
// not locked.
template<class Info, class IConstInfo>
class TFilterInfos : public virtual Containers::IConstVector<IConstInfo>
{
public:
    TFilterInfos() = default;
    TFilterInfos(const TFilterInfos& other) { CopyFrom(other); }
    TFilterInfos& operator=(const TFilterInfos& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    ~TFilterInfos() override = default;

    [[nodiscard]] int GetCount() const override { return static_cast<int>(infos.size()); }
    // index is the caller's to keep in [0, GetCount()).
    [[nodiscard]] const IConstInfo& GetAt(int index) const override
    {
        return *infos[static_cast<size_t>(index)];
    }
    [[nodiscard]] Info& GetInfo(int index) { return *infos[static_cast<size_t>(index)]; }

    // Not RT: room for count descriptions, so that appending up to there moves nothing.
    void Reserve(int count) { infos.reserve(static_cast<size_t>(count < 0 ? 0 : count)); }
    // Appends an owned copy; returns it for further settings.
    Info& Add(const IConstInfo& info)
    {
        infos.push_back(FilterInfosDetail::CopyInfo(info));
        return *infos.back();
    }
    // Becomes a copy of source, element by element.
    void CopyFrom(const Containers::IConstVector<IConstInfo>& source)
    {
        std::vector<std::unique_ptr<Info>> copies;
        copies.reserve(static_cast<size_t>(source.GetCount()));
        for (int index = 0; index < source.GetCount(); ++index)
            copies.push_back(FilterInfosDetail::CopyInfo(source.GetAt(index)));
        infos = std::move(copies);
    }

private:
    std::vector<std::unique_ptr<Info>> infos;
};

using CParamInfos = TFilterInfos<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
using CStringInfos =
    TFilterInfos<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>;
using CCurveInfos = TFilterInfos<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>;
using CSurfaceInfos =
    TFilterInfos<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>;
using CCustomPropertyInfos = TFilterInfos<DataModel::Objects::CCustomPropertyInfo,
                                          DataModel::Objects::IConstCustomPropertyInfo>;

} // namespace Mirren::Audio::DSP

// Parameter descriptions as the vector the plug-in hands to its settings, for tests.
#pragma once

#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <vector>

namespace Mirren::Audio::Plugin::Testing
{

class CParamInfoList : public Containers::IConstVector<DataModel::Objects::IConstParamInfo>
{
public:
    // count real parameters; parameter i ranges over [-i, i + 1].
    explicit CParamInfoList(int count)
    {
        for (int index = 0; index < count; ++index)
            infos.emplace_back(DataModel::Objects::kParamTypeReal, -index, index + 1.0, 0.0);
    }

    [[nodiscard]] int GetCount() const override { return static_cast<int>(infos.size()); }
    [[nodiscard]] const DataModel::Objects::IConstParamInfo& GetAt(int index) const override
    {
        return infos[static_cast<size_t>(index)];
    }

private:
    std::vector<DataModel::Objects::CParamInfo> infos;
};

} // namespace Mirren::Audio::Plugin::Testing

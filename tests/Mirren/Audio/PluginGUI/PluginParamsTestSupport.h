// A plug-in's parameters as its tests give them: writable inputs over 0..10, each at the value
// of its index, and their read-only face as outputs.
#pragma once

#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsTypes.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin::Testing
{

// Parameters 0 to count - 1 of a plug-in, each over 0..10 at the value of its index.
class CPluginTestParams final : public InputParamValues
{
public:
    explicit CPluginTestParams(int count)
    {
        for (int index = 0; index < count; ++index)
        {
            auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
            param->GetWritableInfo().SetMax(10.0);
            param->SetValue(index);
            params.push_back(std::move(param));
        }
    }
    [[nodiscard]] int GetCount() const override { return static_cast<int>(params.size()); }
    [[nodiscard]] const AppEngine::ISkinModel::Param& GetAt(int index) const override
    {
        return *params[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] AppEngine::ISkinModel::Param& GetAt(int index) override
    {
        return *params[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] DataModel::Objects::CCaptureParam& Param(int index) const
    {
        return *params[static_cast<std::size_t>(index)];
    }

private:
    std::vector<std::unique_ptr<DataModel::Objects::CCaptureParam>> params;
};

// The read-only face of test parameters, as a plug-in's outputs are given.
class CPluginTestOutputs final : public OutputParamValues
{
public:
    explicit CPluginTestOutputs(const CPluginTestParams& params) : params(params) {}
    [[nodiscard]] int GetCount() const override { return params.GetCount(); }
    [[nodiscard]] const AppEngine::ISkinModel::ConstParam& GetAt(int index) const override
    {
        return params.Param(index);
    }

private:
    const CPluginTestParams& params;
};

} // namespace Mirren::Audio::Plugin::Testing

// Registering writable parameters through a skin model whose required-ids set admits only the
// parameters' own ids, against adding the same objects straight to an application objects
// dictionary: the cost of the twenty-odd sub-object names each parameter asks the set about.
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModelExposure.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/DataModel/CaptureDynamicObjectBuilder.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/DataModelPersistencyPolicy.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "bench/Support/RatioReport.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::DataModel::Objects::CCaptureParam;

constexpr int kParams = 10000;
constexpr const char* kThroughModel = "RegisterThroughSkinModel";
constexpr const char* kStraight = "AddToDictionary";

[[nodiscard]] const std::vector<std::string>& Ids()
{
    static const std::vector<std::string> ids = []
    {
        std::vector<std::string> made;
        made.reserve(kParams);
        for (int index = 0; index < kParams; ++index)
            made.push_back("param" + std::to_string(index));
        return made;
    }();
    return ids;
}

void RegisterThroughSkinModel(benchmark::State& state)
{
    Mirren::AppEngine::CSkinModelExposure onlyTheParams(false);
    for (const std::string& id : Ids())
        onlyTheParams.Add(id.c_str());
    Mirren::System::CMutexThreadInvoker invoker;
    Mirren::System::CMessageLoop timers;
    for (auto _ : state)
    {
        Mirren::AppEngine::CSkinModel model(&timers, &invoker, nullptr, nullptr);
        for (const std::string& id : Ids())
        {
            if (!model.AddParam(id.c_str(), new CCaptureParam(), &onlyTheParams, true))
            {
                state.SkipWithError("a parameter was refused");
                return;
            }
        }
        benchmark::DoNotOptimize(model.GetObjects().GetObject("param0"));
    }
}

// The entries the model makes for the parameters themselves, made the same way and added
// straight to a dictionary; the parameters are owned here as the model owns them.
void AddToDictionary(benchmark::State& state)
{
    Mirren::System::CMutexThreadInvoker invoker;
    const Mirren::DataModel::CCaptureDynamicObjectBuilder builder(
        &Mirren::DataModel::CDataModelPersistencyPolicy::GetInstance(), nullptr, &invoker);
    for (auto _ : state)
    {
        std::vector<std::unique_ptr<CCaptureParam>> params;
        params.reserve(kParams);
        Mirren::AppEngine::CAppObjectsDictionary dictionary;
        for (const std::string& id : Ids())
        {
            params.push_back(std::make_unique<CCaptureParam>());
            Mirren::AppEngine::ISkinModel::Param* const face = params.back().get();
            if (!dictionary.AddObject(id.c_str(),
                                      builder.CreateCaptureDynamicObject(face, false, 0), true))
            {
                state.SkipWithError("a parameter was refused");
                return;
            }
        }
        benchmark::DoNotOptimize(dictionary.GetObject("param0"));
    }
}

BENCHMARK(RegisterThroughSkinModel)->Name(kThroughModel)->Unit(benchmark::kMillisecond);
BENCHMARK(AddToDictionary)->Name(kStraight)->Unit(benchmark::kMillisecond);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const double ratio = reporter.GetRatio(kThroughModel, kStraight);
    if (ratio > 0.0)
        std::printf("\n%d writable parameters through the skin model / straight into a "
                    "dictionary: %.2f\n",
                    kParams, ratio);
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}

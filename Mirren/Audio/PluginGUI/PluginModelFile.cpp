// The plug-in model files read through the model factory of the skin engine.
#include "Mirren/Audio/PluginGUI/PluginModelFile.h"

#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/ModelImport.h"
#include "Mirren/System/MessageLoop.h"

namespace Mirren::Audio::Plugin
{

bool LoadPluginModelFile(const char* path, AppEngine::ISkinModel& model,
                         const IPluginGUIConnections&, Core::IMessageLog* log, Core::ICommand*,
                         Core::ICommand*, AppEngine::ISkinModel* sharedObjects,
                         AppEngine::ISkinModel* globalObjects, PluginModelHook hook)
{
    AppEngine::CSkinParser parser(log);
    AppEngine::CSkinModelFactory factory(log, &parser, &model, nullptr);
    if (hook != nullptr)
        hook(&factory, path);
    if (!factory.PreParseModel(path))
        return false;
    // Only what the file refers to; the pre-parse collected those ids.
    const AppEngine::ISkinModelExposure& required = model.GetRequiredIds();
    if (sharedObjects != nullptr)
        static_cast<void>(DataModel::ImportObjects(model, *sharedObjects, &required));
    if (globalObjects != nullptr)
        static_cast<void>(DataModel::ImportObjects(model, *globalObjects, &required));
    return factory.ParseModel(path, false);
}

std::unique_ptr<AppEngine::CSkinModel> BuildStandaloneModel(const char* path,
                                                            System::CMessageLoop& loop,
                                                            PluginModelHook hook)
{
    CoreUtilities::CMemMessageLog log;
    auto model = std::make_unique<AppEngine::CSkinModel>(&loop, &loop, nullptr, &log);
    bool isBuilt = false;
    {
        AppEngine::CSkinParser parser(&log);
        AppEngine::CSkinModelFactory factory(&log, &parser, model.get(), nullptr);
        if (hook != nullptr)
            hook(&factory, path);
        isBuilt = factory.ParseModel(path, true);
    }
    if (!isBuilt || log.GetCount(Core::kMessageTypeError) > 0)
        return nullptr;
    model->SetMessageLog(nullptr);
    model->SetEnabled(true);
    return model;
}

} // namespace Mirren::Audio::Plugin

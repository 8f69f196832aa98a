// The plug-in model files read through the model factory of the skin engine, the instance model
// with the plug-in's own objects.
#include "Mirren/Audio/PluginGUI/PluginModelFile.h"

#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Audio/PluginGUI/PluginSkinConstants.h"
#include "Mirren/Audio/PluginGUI/PluginSkinObjects.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/AppEngine/ModelImport.h"
#include "Mirren/System/MessageLoop.h"

#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

// Hands model the objects of other, whose names the file refers to, under other's name.
void ExposeModelObjects(AppEngine::ISkinModel& model, AppEngine::ISkinModel* other,
                        const AppEngine::ISkinModelExposure& filter)
{
    if (other != nullptr)
        static_cast<void>(
            AppEngine::ExposeObjectCollection(model, other->GetObjects(), other->GetId(), &filter));
}

// Lets every plug-in model of the process reach the plug-in's objects from its model file as
// soon as the module is loaded.
struct CPluginModelFileLoaderRegistration
{
    CPluginModelFileLoaderRegistration() { SetPluginModelFileLoader(&LoadPluginModelFromSkin); }
};
const CPluginModelFileLoaderRegistration loaderRegistration;

} // namespace

bool LoadPluginModelFromSkin(const char* path, AppEngine::ISkinModel& model,
                             const IPluginGUIConnections& connections, Core::IMessageLog* log,
                             Core::ICommand* changeA, Core::ICommand* changeB,
                             AppEngine::ISkinModel* sharedObjects,
                             AppEngine::ISkinModel* globalObjects, PluginModelHook hook)
{
    AppEngine::CSkinParser parser(log);
    AppEngine::CSkinModelFactory factory(log, &parser, &model, nullptr);
    // The factory takes constants one by one.
    Containers::CNamedAttributes constants;
    DefinePluginSkinConstants(connections, constants);
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        constants.CreateNamesIterator());
    for (names->First(); !names->IsDone(); names->Next())
        factory.SetConstant(names->GetCurrent(), constants.GetValue(names->GetCurrent()));
    if (hook != nullptr)
        hook(&factory, path);
    if (!factory.PreParseModel(path))
        return false;
    // Only what the file refers to; the pre-parse collected those ids.
    const AppEngine::ISkinModelExposure& required = model.GetRequiredIds();
    CreatePluginSkinObjects(connections, model, &required, changeA, changeB, nullptr, nullptr,
                            false);
    ExposeModelObjects(model, sharedObjects, required);
    ExposeModelObjects(model, globalObjects, required);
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

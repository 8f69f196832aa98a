// The creator of the WORKER_MODEL element: a second model built from its own file, run on a
// thread of its own, whose objects the skin's model reaches through thread proxies under the
// worker's name. Not RT: parse time only.
#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/ModelFactoryOperations.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/WorkerModelPostBuildCommand.h"
#include "Mirren/AppEngine/WorkerSkinModel.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/AppEngine/ModelImport.h"
#include "Mirren/System/Path.h"

#include <memory>

namespace Mirren::AppEngine
{
namespace WorkerModelElement
{

using Containers::IConstNamedAttributes;

// Gives the worker the models of the skin named in "imported_models", as long as each is found
// and taken in; false at the first that is not.
bool ImportModels(const CSkinModelFactory& factory, CSkinModel& worker,
                  const IConstNamedAttributes& attributes)
{
    const IAppObjectsDictionary* const objects = factory.GetObjects();
    for (const Core::CCharString& id : SplitIdList(attributes.GetValue("imported_models")))
    {
        ISkinModel* const imported =
            objects != nullptr ? objects->GetTypedObject<ISkinModel>(id.c_str(), true) : nullptr;
        if (imported == nullptr ||
            !ImportModel(worker, *imported, &worker.GetRequiredIds()))
            return false;
    }
    return true;
}

// Reads the worker's file into its model with a parser and a factory of its own, confined to
// the folder the skin is read under. True when both passes and the imports succeeded.
bool BuildWorker(CSkinModelFactory& factory, CWorkerSkinModel& worker, const char* path,
                 const IConstNamedAttributes& attributes)
{
    CSkinParser parser(factory.GetMessageLog());
    parser.SetIncludeRoot(factory.GetParser()->GetReadRoot());
    parser.SetRootElementName("MODEL");
    CSkinModelFactory workerFactory(factory.GetMessageLog(), &parser, &worker.GetModel(), nullptr);
    workerFactory.SetWorkerModel(true);
    if (!workerFactory.PreParseModel(path) || !ImportModels(factory, worker.GetModel(), attributes))
        return false;
    return workerFactory.ParseModel(path, true);
}

bool CreateWorkerModel(CSkinModelFactory& factory, const IConstNamedAttributes& attributes)
{
    const char* const source = attributes.GetValue("src");
    CSkinParser* const outerParser = factory.GetParser();
    if (source == nullptr || *source == 0 || outerParser == nullptr)
    {
        if (Core::IMessageLog* const log = factory.GetMessageLog(); log != nullptr)
            log->Log(Core::kMessageTypeError, "cannot create worker model, src field is empty",
                     Core::kMessageLevelEssential);
        return false;
    }
    Core::CCharString path(source);
    System::MakeAbsolutePath(path, outerParser->GetBaseDirectory());
    // An existing file is read only under the skin's folder; a missing one fails the worker's
    // own reading.
    if (outerParser->FileExistsCached(path.c_str()) && !outerParser->IsReadableFile(path.c_str()))
        return true;
    auto worker = std::make_unique<CWorkerSkinModel>();
    (void)worker->Start();
    (void)worker->GetModel().SetMessageLog(factory.GetMessageLog());
    const bool isBuilt = BuildWorker(factory, *worker, path.c_str(), attributes);
    (void)worker->GetModel().SetMessageLog(nullptr);
    // A worker that was not built is destroyed here, with its thread.
    if (!isBuilt)
        return true;
    if (const char* const id = attributes.GetValue("id"); id != nullptr)
        worker->GetModel().SetId(id);
    // From here the model owns the worker, whatever becomes of it: it is never deleted here,
    // even when the model refuses it as a sub-model below.
    CWorkerSkinModel* const held = worker.release();
    ISkinModel& model = *factory.GetModel();
    model.AddDisconnect(held, true);
    // A refused sub-model stays held by the model and is not started (the dictionary reported
    // the refusal).
    if (ImportModel(model, held->GetModel(), &model.GetRequiredIds()))
        factory.AddPostBuildCommand(new CWorkerModelPostBuildCommand(held));
    return true;
}

const CModelElementCreatorRegistration kWorkerModel("WORKER_MODEL", &CreateWorkerModel);

} // namespace WorkerModelElement
} // namespace Mirren::AppEngine

// The model factory's build pipeline, run when the MODEL element ends: the queued work in its
// fixed order of steps, the collections' prototypes, the scripts, and the end of a collection's
// content recording in the full pass.
#include "Mirren/AppEngine/SkinModelFactory.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/AppEngine/ModelState.h"
#include "Mirren/AppEngine/ParsedTemplate.h"
#include "Mirren/AppEngine/PendingSkinCollection.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <string>
#include <utility>

namespace Mirren::AppEngine
{
namespace
{

using CEntries = std::vector<std::pair<std::string, Runtime::IDynamicObject*>>;

// The entries of a dictionary taken before a step walks them, so that what the step adds
// elsewhere cannot disturb the walk.
[[nodiscard]] CEntries TakeEntries(const Runtime::IConstDynamicObjectsDictionary& dictionary)
{
    CEntries entries;
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> names(
        dictionary.CreateNamesIterator());
    if (names == nullptr)
        return entries;
    for (names->First(); !names->IsDone(); names->Next())
        entries.emplace_back(names->GetCurrent(), dictionary.GetObject(names->GetCurrent()));
    return entries;
}

} // namespace

bool CSkinModelFactory::RunAndClear(CCommandList& commands)
{
    bool isSuccessful = true;
    // Every command runs before the first is deleted: a command may rely on what an earlier one
    // of the same list bound.
    for (const auto& command : commands)
        isSuccessful = command->Execute() && isSuccessful;
    commands.clear();
    return isSuccessful;
}

bool CSkinModelFactory::MergeIntoParent()
{
    if (parentModel == nullptr || model == nullptr)
        return true;
    bool isSuccessful = true;
    IAppObjectsDictionary& parentObjects = parentModel->GetObjects();
    for (const auto& [id, object] : TakeEntries(model->GetObjects()))
        isSuccessful = parentObjects.AddObject(id.c_str(), object, false) && isSuccessful;
    return isSuccessful;
}

bool CSkinModelFactory::PreCompileScriptModel(IAppScriptEngine& engine)
{
    Log("Pre-Compiling Script Model...");
    ISkinModel& target = *GetTargetModel();
    CAppObjectsDictionary exposed(nullptr);
    for (const auto& [id, object] : TakeEntries(target.GetObjects()))
    {
        if (exposedIds != nullptr && exposedIds->IsExposed(id.c_str()))
            (void)exposed.AddObject(id.c_str(), object, false);
    }
    const IConstAppObjectsDictionary& exposedObjects = target.GetExposedObjects();
    for (const auto& [id, object] : TakeEntries(exposedObjects))
        (void)exposed.AddObject(id.c_str(), object, false);
    return engine.PreCompileModel(exposed, log);
}

bool CSkinModelFactory::RunCollectionsAndScriptModel()
{
    bool isSuccessful = true;
    Log("Pre-Compiling Collections...");
    for (IPendingSkinCollection* collection : pendingCollections)
        isSuccessful = collection->Precompile() && isSuccessful;
    IAppScriptEngine* const engine = PeekScriptEngine();
    if (engine != nullptr && parentModel == nullptr)
        isSuccessful = PreCompileScriptModel(*engine) && isSuccessful;
    if (!isPrototypeBuild)
    {
        for (IPendingSkinCollection* collection : pendingCollections)
            collection->DisconnectPrecompiledItem();
        for (IPendingSkinCollection* collection : pendingCollections)
            collection->ReleasePrecompiledItem();
    }
    pendingCollections.clear();
    return isSuccessful;
}

bool CSkinModelFactory::StoreObjectsInformation()
{
    Log("Storing objects information...");
    ISkinModel& target = *GetTargetModel();
    for (const auto& [id, object] : TakeEntries(model->GetObjects()))
    {
        if (persistentIds.IsExposed(id.c_str()))
            (void)target.AddPersistentObject(id.c_str(), object, true);
        if (exposedIds != nullptr && exposedIds->IsExposed(id.c_str()))
            (void)target.AddExposedObject(id.c_str(), object);
    }
    IAppScriptEngine* const engine = PeekScriptEngine();
    if (engine == nullptr)
        return true;
    bool isSuccessful = true;
    if (parentModel == nullptr)
    {
        Log("Building Script Model...");
        isSuccessful = engine->BuildScriptModel(target.GetExposedObjects(), 0);
    }
    Log("Compiling Scripts...");
    auto* const loader = dynamic_cast<IScriptLoader*>(engine);
    if (loader != nullptr)
        isSuccessful = loader->CompileScripts(log) && isSuccessful;
    return isSuccessful;
}

void CSkinModelFactory::RunCountCommands(bool isSuccessful)
{
    Log("Setting up collections count...");
    if (!isPrototypeBuild && isSuccessful)
    {
        for (const auto& command : countCommands)
            (void)command->Execute();
    }
    countCommands.clear();
}

bool CSkinModelFactory::BuildModel()
{
    if (model == nullptr)
        return false;
    bool isSuccessful = MergeIntoParent();
    Log("Pre-Linking objects (managing dynamic collections)...");
    isSuccessful = RunAndClear(preLinkCommands) && isSuccessful;
    if (parentModel == nullptr || isPrototypeBuild)
        isSuccessful = RunCollectionsAndScriptModel() && isSuccessful;
    if (!isPrototypeBuild)
        isSuccessful = StoreObjectsInformation() && isSuccessful;
    RunCountCommands(isSuccessful);
    Log("Linking objects...");
    isSuccessful = RunAndClear(linkCommands) && isSuccessful;
    Log("Executing Post Build Commands");
    isSuccessful = RunAndClear(postBuildCommands) && isSuccessful;
    Log("Cleaning...");
    ReleaseBuildState();
    // Values kept from an earlier load of the skin; an entry the skin no longer has is skipped
    // and does not fail the build. A state that keeps nothing (no earlier load kept one) is not
    // applied: as a complete state it would reset every value to its default, those the build
    // set among them (the source of a persistent sub-skin).
    if (modelState != nullptr && !modelState->IsEmpty() && !isPrototypeBuild)
        (void)model->ApplyState(*modelState);
    if (isEnableAfterBuild && !isPrototypeBuild)
        model->SetEnabled(true);
    return isSuccessful;
}

bool CSkinModelFactory::AttachBuilder(IPendingSkinCollection*& pending,
                                      ISkinCollectionItemFactory* builder)
{
    IPendingSkinCollection* const collection = std::exchange(pending, nullptr);
    if (collection != nullptr)
        collection->SetItemFactory(builder);
    else
        delete builder;
    return true;
}

bool CSkinModelFactory::OnRecordedCollectionEnd(IPendingSkinCollection*& pending)
{
    if (parser == nullptr)
        return true;
    const Containers::IConstNamedAttributes* attributes = nullptr;
    IParsedTemplate* const content = parser->StopRecording(&attributes);
    if (content == nullptr)
        return true;
    const CollectionItemFactoryMaker maker = GetCollectionItemFactoryMaker();
    if (maker == nullptr)
    {
        delete content;
        return true;
    }
    ISkinCollectionItemFactory* const builder = maker(
        *GetTargetModel(), content, parser->SaveContext(static_cast<int>(importFlags)), *this);
    return builder == nullptr || AttachBuilder(pending, builder);
}

bool CSkinModelFactory::OnCollectionEnd()
{
    return OnRecordedCollectionEnd(pendingCollection);
}

bool CSkinModelFactory::OnForEachEnd()
{
    return OnRecordedCollectionEnd(pendingForEach);
}

bool CSkinModelFactory::AttachCollectionBuilder(ISkinCollectionItemFactory* builder)
{
    return AttachBuilder(pendingCollection, builder);
}

bool CSkinModelFactory::AttachForEachBuilder(ISkinCollectionItemFactory* builder)
{
    return AttachBuilder(pendingForEach, builder);
}

} // namespace Mirren::AppEngine

// The model factory's operations for element creators: id lists, link ends, object flags,
// queued work, the script engine of the target model and the free names of formulas.
#include "Mirren/AppEngine/SkinModelFactory.h"

#include "Mirren/AppEngine/ModelFactoryOperations.h"
#include "Mirren/AppEngine/PendingSkinCollection.h"
#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/ParametrizedFunction.h"

#include <cstring>

namespace Mirren::AppEngine
{
namespace
{

// Reads the two ends of a link or connection and names the missing one when there is one:
// the first when the second is present, else the second.
bool CheckEnds(const Containers::IConstNamedAttributes& attributes, const char* firstName,
               const char* secondName, Core::CCharString& first, Core::CCharString& second,
               Core::CCharString& problem)
{
    // Both values are read before the check, so the caller gets whichever end is present even when
    // the result is false.
    first.Assign(attributes.GetValue(firstName));
    second.Assign(attributes.GetValue(secondName));
    if (!first.IsEmpty() && !second.IsEmpty())
        return true;
    // With both ends missing the second one is named. For a link without "from" and "to" the text
    // becomes "invalid link, missing to attribute."; with only "from" missing it names "from".
    problem.Append(second.IsEmpty() ? secondName : firstName);
    problem.Append(" attribute.");
    return false;
}

// Takes ownership of the iterator and deletes it after the walk. A null iterator adds no names.
void AddNames(Containers::IConstValueIterator<const char*>* names, ISkinModelExposure& set)
{
    const std::unique_ptr<Containers::IConstValueIterator<const char*>> walk(names);
    if (walk == nullptr)
        return;
    for (walk->First(); !walk->IsDone(); walk->Next())
        set.Add(walk->GetCurrent());
}

} // namespace

void CSkinModelFactory::AddIdList(const char* text, ISkinModelExposure* set)
{
    // A null set means the required ids. A caller that passes a null exposedIds therefore adds its
    // list to the required ids, and with neither set present nothing is collected.
    ISkinModelExposure* const target = set != nullptr ? set : requiredIds;
    if (target == nullptr)
        return;
    for (const Core::CCharString& item : SplitIdList(text))
        target->Add(item.c_str());
}

bool CSkinModelFactory::CheckLink(const Containers::IConstNamedAttributes& attributes,
                                  Core::CCharString& from, Core::CCharString& to)
{
    Core::CCharString problem("invalid link, missing ");
    if (CheckEnds(attributes, "from", "to", from, to, problem))
        return true;
    LogForElement(problem.c_str());
    return false;
}

bool CSkinModelFactory::CheckConnection(const Containers::IConstNamedAttributes& attributes,
                                        Core::CCharString& id1, Core::CCharString& id2)
{
    Core::CCharString problem("invalid connection, missing ");
    if (CheckEnds(attributes, "id1", "id2", id1, id2, problem))
        return true;
    LogForElement(problem.c_str());
    return false;
}

// Persistent ids go to the factory's own set, which StoreObjectsInformation consults after the
// objects exist. Exposed ids are entered only when isPreParsed is false, since the pre-parse
// handlers enter them through AddObjectFlagIds.
void CSkinModelFactory::RegisterObjectFlags(const char* id,
                                            const Containers::IConstNamedAttributes& attributes)
{
    if (attributes.IsTrue("persistent"))
        AddPersistentId(id);
    if (attributes.IsTrue("exposed") && !isPreParsed && exposedIds != nullptr)
        exposedIds->Add(id);
}

void CSkinModelFactory::AddPersistentId(const char* id)
{
    persistentIds.Add(id);
}

void CSkinModelFactory::RequireAttribute(const Containers::IConstNamedAttributes& attributes,
                                         const char* name)
{
    const char* const value = attributes.GetValue(name);
    if (value != nullptr && requiredIds != nullptr)
        requiredIds->Add(value);
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngine()
{
    ISkinModel* const target = GetTargetModel();
    return target != nullptr ? target->GetScriptEngine() : nullptr;
}

// The build steps use this one and skip their script work when it returns null, so null is an
// ordinary result here, also given when there is no target model.
IAppScriptEngine* CSkinModelFactory::PeekScriptEngine() const
{
    const ISkinModel* const target = GetTargetModel();
    return target != nullptr ? target->PeekScriptEngine() : nullptr;
}

// The formula is only borrowed for the call. Callers pass the result of a builder directly, so
// null means that the formula text could not be built.
template<class T>
bool CSkinModelFactory::RequireFormulaNames(const char* id,
                                            const Math::TIParametrizedFunction<T>* formula)
{
    // Checked before requiredIds, so an invalid formula fails its element even when no ids are
    // being collected.
    if (formula == nullptr)
    {
        Core::CCharString message(id);
        message.Append(": cannot create object (invalid formula)");
        Log(message.c_str(), Core::kMessageTypeError);
        return false;
    }
    if (requiredIds == nullptr)
        return true;
    // A formula may use names as values, as functions of one variable or as functions of two. All
    // three kinds refer to objects of the model, so all are required.
    AddNames(formula->GetParameterNames(), *requiredIds);
    AddNames(formula->GetFunctionParameterNames(), *requiredIds);
    AddNames(formula->GetBinaryFunctionParameterNames(), *requiredIds);
    return true;
}

// The template's body is visible only in this source, so other sources link against these three
// instantiations. A formula of another kind needs its own line here.
template bool
CSkinModelFactory::RequireFormulaNames(const char*,
                                       const Math::TIParametrizedFunction<Math::IConstant>*);
template bool
CSkinModelFactory::RequireFormulaNames(const char*,
                                       const Math::TIParametrizedFunction<Math::IFunction>*);
template bool
CSkinModelFactory::RequireFormulaNames(const char*,
                                       const Math::TIParametrizedFunction<Math::IBinaryFunction>*);

// The list takes the command over. BuildModel runs this list first, before the collections are
// precompiled, and deletes the commands once all have run.
void CSkinModelFactory::AddPreLinkCommand(ICommand* command)
{
    preLinkCommands.emplace_back(command);
}

// These run after the objects' information is stored and before linking, and only when the build
// has succeeded so far and is not a prototype build. Otherwise they are dropped without being run,
// and their results never fail the build.
void CSkinModelFactory::AddCountCommand(ICommand* command)
{
    countCommands.emplace_back(command);
}

void CSkinModelFactory::AddLinkCommand(ICommand* command)
{
    linkCommands.emplace_back(command);
}

// Runs after all link commands, so a command here can rely on the bindings they made.
void CSkinModelFactory::AddPostBuildCommand(ICommand* command)
{
    postBuildCommands.emplace_back(command);
}

void CSkinModelFactory::AddPendingCollection(IPendingSkinCollection* collection)
{
    // Null is kept out because RunCollectionsAndScriptModel calls each entry without a check.
    if (collection != nullptr)
        pendingCollections.push_back(collection);
}

// There is one slot per kind, to be filled before the element's end handler runs. AttachBuilder
// empties it when it hands over the builder; a builder that finds the slot empty is deleted.
void CSkinModelFactory::SetPendingCollection(IPendingSkinCollection* collection) noexcept
{
    pendingCollection = collection;
}

void CSkinModelFactory::SetPendingForEach(IPendingSkinCollection* collection) noexcept
{
    pendingForEach = collection;
}

} // namespace Mirren::AppEngine

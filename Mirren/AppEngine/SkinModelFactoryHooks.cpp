// The load-time plug-ins of the model factory: model actions, element creators, the script
// engine factory, the build-time script engines and the collection item builders.
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// The order in which factories enter the model actions; other names follow.
constexpr const char* kModelActionOrder[] = {"PCAnalyze",     "PCSynthesize", "PCProject",
                                             "ScanDirectory", "Sequence",     "LoadURL"};

// One entry per live registration. The name pointer is kept as given, not copied, so the text must
// live as long as the registration. The registration pointer tells entries of the same name apart
// when one of them is removed.
struct CCreatorEntry
{
    const char* name;
    ModelElementCreator creator;
    const CModelElementCreatorRegistration* registration;
};

// Function-local, so that registrations of other sources find them built whatever the order
// of static initialisation.
std::vector<const CModelActionRegistration*>& ModelActions()
{
    static std::vector<const CModelActionRegistration*> registrations;
    return registrations;
}

// Kept in the order of registration, which FindModelElementCreator relies on to let the latest
// entry win.
std::vector<CCreatorEntry>& ElementCreators()
{
    static std::vector<CCreatorEntry> creators;
    return creators;
}

// Each hook is one borrowed pointer that nothing here deletes. Being atomic, it can be swapped and
// the previous value returned in a single step.
std::atomic<IAppScriptEngineFactory*> scriptEngineFactory{nullptr};
std::atomic<BuildTimeScriptEngineMaker> buildTimeScriptEngineMaker{nullptr};
std::atomic<CollectionItemFactoryMaker> collectionItemFactoryMaker{nullptr};

// The rank is the position in kModelActionOrder: "PCAnalyze" gives 0 and "Sequence" 4. A name
// outside the table, or a null one, matches nothing and gets the end position, 6, which sorts it
// after every listed name.
[[nodiscard]] int GetActionRank(const char* typeName)
{
    const auto found =
        std::find_if(std::begin(kModelActionOrder), std::end(kModelActionOrder),
                     [typeName](const char* name)
                     { return typeName != nullptr && std::strcmp(name, typeName) == 0; });
    return static_cast<int>(std::distance(std::begin(kModelActionOrder), found));
}

} // namespace

CModelActionRegistration::CModelActionRegistration(const char* typeName,
                                                   ModelActionFactoryMaker maker)
    : typeName(typeName), maker(maker)
{
    ModelActions().push_back(this);
}

// A static registration can still reach the list here: its constructor was the first or a later
// user of the function-local static, so the list was complete before the registration was and is
// destroyed after it.
CModelActionRegistration::~CModelActionRegistration()
{
    auto& registrations = ModelActions();
    registrations.erase(std::remove(registrations.begin(), registrations.end(), this),
                        registrations.end());
}

void ForEachModelAction(void (*visit)(const CModelActionRegistration&, void*), void* context)
{
    // Sorting a copy leaves the list itself in the order registered, and a visit that registers
    // another action does not disturb the walk.
    std::vector<const CModelActionRegistration*> ordered = ModelActions();
    // The sort must be stable: unlisted names all share rank 6, and only stability keeps them in
    // the order registered.
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const CModelActionRegistration* left, const CModelActionRegistration* right)
        { return GetActionRank(left->GetTypeName()) < GetActionRank(right->GetTypeName()); });
    for (const CModelActionRegistration* registration : ordered)
        visit(*registration, context);
}

CModelElementCreatorRegistration::CModelElementCreatorRegistration(const char* elementName,
                                                                   ModelElementCreator creator)
    : elementName(elementName), creator(creator)
{
    ElementCreators().push_back({elementName, creator, this});
}

CModelElementCreatorRegistration::~CModelElementCreatorRegistration()
{
    auto& creators = ElementCreators();
    // Removal goes by registration, not by name, so an earlier creator of the same element stays.
    creators.erase(std::remove_if(creators.begin(), creators.end(),
                                  [this](const CCreatorEntry& entry)
                                  { return entry.registration == this; }),
                   creators.end());
}

ModelElementCreator FindModelElementCreator(const char* elementName)
{
    if (elementName == nullptr)
        return nullptr;
    const auto& creators = ElementCreators();
    // Walking from the back finds the newest entry first. When that registration ends, the one it
    // covered is found again.
    for (auto entry = creators.rbegin(); entry != creators.rend(); ++entry)
    {
        if (entry->name != nullptr && std::strcmp(entry->name, elementName) == 0)
            return entry->creator;
    }
    return nullptr;
}

// The previous factory is returned so that a caller can put it back when done.
IAppScriptEngineFactory* SetAppScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    return scriptEngineFactory.exchange(factory);
}

IAppScriptEngineFactory* GetAppScriptEngineFactory()
{
    return scriptEngineFactory.load();
}

BuildTimeScriptEngineMaker SetBuildTimeScriptEngineMaker(BuildTimeScriptEngineMaker maker)
{
    return buildTimeScriptEngineMaker.exchange(maker);
}

BuildTimeScriptEngineMaker GetBuildTimeScriptEngineMaker()
{
    return buildTimeScriptEngineMaker.load();
}

CollectionItemFactoryMaker SetCollectionItemFactoryMaker(CollectionItemFactoryMaker maker)
{
    return collectionItemFactoryMaker.exchange(maker);
}

CollectionItemFactoryMaker GetCollectionItemFactoryMaker()
{
    return collectionItemFactoryMaker.load();
}

} // namespace Mirren::AppEngine

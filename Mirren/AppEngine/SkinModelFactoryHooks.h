// What the layers above the model factory plug into it at load time: the model actions that
// every factory enters in its engine registry, the creators of MODEL elements, the script engine
// factory of models without parent, the maker of the skin reader's build-time script engines and
// the maker of collection item builders. The factory links none of them itself; tests register
// their own for the time they live.
#pragma once

namespace Mirren::Containers
{
class IConstNamedAttributes;
} // namespace Mirren::Containers

namespace Mirren::AppEngine
{

class CSkinModelFactory;
struct CSkinParserContext;
class IAppScriptEngineFactory;
class IBuildTimeScriptEngine;
class ICustomActionFactory;
class IParsedTemplate;
class ISkinCollectionItemFactory;
class ISkinModel;

// Registrations are made at load time (one static object in the source that provides the
// action or creator) or by a test on its own thread; they are not locked, and a registration
// must outlive the factories built while it exists.

// Makes a new model action factory, owned by the caller.
using ModelActionFactoryMaker = ICustomActionFactory* (*)();

// Enters a model action for every model factory built while the object lives. Factories enter
// them in this order: "PCAnalyze", "PCSynthesize", "PCProject", "ScanDirectory", "Sequence",
// "LoadURL", then any other name in the order registered.
class CModelActionRegistration
{
public:
    CModelActionRegistration(const char* typeName, ModelActionFactoryMaker maker);
    CModelActionRegistration(const CModelActionRegistration&) = delete;
    CModelActionRegistration& operator=(const CModelActionRegistration&) = delete;
    ~CModelActionRegistration();

    [[nodiscard]] const char* GetTypeName() const noexcept { return typeName; }
    [[nodiscard]] ModelActionFactoryMaker GetMaker() const noexcept { return maker; }

private:
    const char* typeName;
    ModelActionFactoryMaker maker;
};

// Calls visit(registration) for each live registration in the order factories enter them.
void ForEachModelAction(void (*visit)(const CModelActionRegistration&, void*), void* context);

// Reads one MODEL element into the factory's model; false fails the element.
using ModelElementCreator = bool (*)(CSkinModelFactory& factory,
                                     const Containers::IConstNamedAttributes& attributes);

// The creator of one MODEL element for the full passes of factories whose handlers are
// registered while the object lives. A later registration of the same name wins while it lives.
class CModelElementCreatorRegistration
{
public:
    CModelElementCreatorRegistration(const char* elementName, ModelElementCreator creator);
    CModelElementCreatorRegistration(const CModelElementCreatorRegistration&) = delete;
    CModelElementCreatorRegistration& operator=(const CModelElementCreatorRegistration&) = delete;
    ~CModelElementCreatorRegistration();

private:
    const char* elementName;
    ModelElementCreator creator;
};

// The creator registered last for elementName; null when there is none.
[[nodiscard]] ModelElementCreator FindModelElementCreator(const char* elementName);

// The process-wide script engine factory that every model factory hands a model without parent
// (null until the scripting layer sets it). Borrowed; returns the previous one.
IAppScriptEngineFactory* SetAppScriptEngineFactory(IAppScriptEngineFactory* factory);
[[nodiscard]] IAppScriptEngineFactory* GetAppScriptEngineFactory();

// Makes a new build-time script engine, owned by the caller; null when none can be made.
using BuildTimeScriptEngineMaker = IBuildTimeScriptEngine* (*)();
// The process-wide maker of the engine that every skin parser takes when it is made, for
// "build_time_script_include" and VARIABLE's "script" (null until the scripting layer sets it; a
// parser made without one reads no build-time scripts). Borrowed function; returns the previous
// one.
BuildTimeScriptEngineMaker SetBuildTimeScriptEngineMaker(BuildTimeScriptEngineMaker maker);
[[nodiscard]] BuildTimeScriptEngineMaker GetBuildTimeScriptEngineMaker();

// Makes the item builder of a collection from its recorded content: owner is the model the
// items are built into, content (taken) the recording, context (taken, may be null) the reading
// context the items inherit, and source the model factory whose host's action factories the
// builder copies. Null when no builder can be made.
using CollectionItemFactoryMaker = ISkinCollectionItemFactory* (*)(ISkinModel& owner,
                                                                   IParsedTemplate* content,
                                                                   CSkinParserContext* context,
                                                                   CSkinModelFactory& source);
// Borrowed function; returns the previous one. Without a maker a recording is dropped.
CollectionItemFactoryMaker SetCollectionItemFactoryMaker(CollectionItemFactoryMaker maker);
[[nodiscard]] CollectionItemFactoryMaker GetCollectionItemFactoryMaker();

} // namespace Mirren::AppEngine

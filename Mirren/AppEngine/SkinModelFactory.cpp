// The model factory's life, its registries and constants, and its two passes over a model file.
#include "Mirren/AppEngine/SkinModelFactory.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/CustomActionType.h"
#include "Mirren/AppEngine/ModelElementTable.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/AppEngine/SkinParserContext.h"
#include "Mirren/Core/MessageLog.h"

#include <cfloat>
#include <cstdio>

namespace Mirren::AppEngine
{
namespace
{

// Sets a model factory up around a borrowed parser and runs model text through it in up to two
// passes. The constructor picks the target model, gathers constants and action types and binds the
// element handlers. Each pass then resets the parser, binds its own handlers and defines the
// constants as parser variables before it reads. The passes share the target model's required ids
// and the isPreParsed flag: while the flag is unset, the full pass requires every id. Reset and
// the destructor drop work that is still queued.
constexpr const char* kModelElement = "MODEL";
constexpr const char* kFatalParseError = "Fatal error: model parsing failed";

// The largest double printed with "%f" has 309 integer digits.
constexpr int kParamMaxTextBytes = 400;
// 2^53: the largest integer from which every smaller one is a double.
constexpr unsigned long long kParamMaxInt = 1ULL << 53;

// Calls a creator registered for one element.
class CCreatorCommand final : public CSkinParser::IStartCommand
{
public:
    // Holds the factory by reference, so the command must not be executed once that factory is
    // gone.
    CCreatorCommand(CSkinModelFactory& factory, ModelElementCreator creator)
        : factory(factory), creator(creator)
    {
    }

    bool Execute(const Containers::IConstNamedAttributes& attributes) override
    {
        // The creator's result is passed on unchanged, so a creator that returns false reports its
        // element as failed.
        return creator(factory, attributes);
    }

private:
    CSkinModelFactory& factory;
    ModelElementCreator creator;
};

// The full-pass start handlers in the order they are registered; "PERSISTENT_PARAMS" and
// "PERSISTENT_OBJECTS" share one creator.
constexpr const char* kCreatorOrder[] = {"MODEL",
                                         "PARAM_LINK",
                                         "PARAM_TO_STRING_LINK",
                                         "PARAM_MULTI_LINK",
                                         "PARAM_CONNECTION",
                                         "CURVE_LINK",
                                         "SURFACE_LINK",
                                         "CURVE_MULTI_LINK",
                                         "STRING_LINK",
                                         "STRING_MULTI_LINK",
                                         "PARAM_ANIMATED_LINK",
                                         "PROPERTY_LINK",
                                         "PARAM",
                                         "FORMULA_PARAM",
                                         "PARAM_ANIMATOR",
                                         "CURVE",
                                         "FORMULA_CURVE",
                                         "CURVE_FROM_PARAM_OVER_TIME",
                                         "CURVE_VALUE_PARAM",
                                         "SURFACE",
                                         "FORMULA_SURFACE",
                                         "SURFACE_FROM_CURVE_OVER_TIME",
                                         "SURFACE_VALUE_PARAM",
                                         "STRING",
                                         "FUNCTION_INVOKE_ACTION",
                                         "ACTION",
                                         "ACTION_TRIGGER",
                                         "TIMER",
                                         "PROPERTY",
                                         "CONST_PROPERTY_SELECTOR",
                                         "PROPERTY_SELECTOR",
                                         "CONST_STRING_SELECTOR",
                                         "STRING_SELECTOR",
                                         "CONST_PARAM_SELECTOR",
                                         "PARAM_SELECTOR",
                                         "PERSISTENT_PARAMS",
                                         "PERSISTENT_OBJECTS",
                                         "EXPOSED_OBJECTS",
                                         "COLLECTION",
                                         "FOREACH",
                                         "GROUP",
                                         "SCRIPT",
                                         "SCRIPT_OBJECT_CLASS",
                                         "WORKER_MODEL"};

} // namespace

CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                                     ISkinModel* parentModel)
    : log(log), parser(parser), model(model)
{
    // Can run first because the initializer list has already set model, which GetTargetModel falls
    // back to when there is no parent.
    SetParentModel(parentModel);
    if (parentModel == nullptr && model != nullptr)
        (void)model->SetScriptEngineFactory(GetAppScriptEngineFactory());
    CopyParserVariables();
    SetLanguageConstants();
    EnterModelActions();
    // A factory that used this parser before may be gone: none of its handlers may stay bound.
    if (parser != nullptr)
        parser->ResetElementHandlers();
    // Both passes reset the handlers and bind their own, so this set serves a parser that is run
    // before either of them.
    RegisterElementHandlers();
}

CSkinModelFactory::~CSkinModelFactory()
{
    // Covers the pre-link, count and link lists but not the post-build list, which is why that one
    // is cleared separately below.
    ReleaseBuildState();
    // Work queued for a build that never ended must not run against a model being torn down.
    postBuildCommands.clear();
}

// The dictionary and both id sets are switched together, so they belong to one model at all times.
// With a parent P over a model M all three come from P; passing null later returns them to M, and
// with neither model all three are null. Ids already added stay in the sets of the previous
// target.
void CSkinModelFactory::SetParentModel(ISkinModel* newParentModel)
{
    parentModel = newParentModel;
    ISkinModel* const target = GetTargetModel();
    objects = target != nullptr ? &target->GetObjects() : nullptr;
    requiredIds = target != nullptr ? &target->GetRequiredIds() : nullptr;
    exposedIds = target != nullptr ? &target->GetExposedIds() : nullptr;
}

IAppScriptEngineFactory*
CSkinModelFactory::ExchangeScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    ISkinModel* const target = GetTargetModel();
    return target != nullptr ? target->SetScriptEngineFactory(factory) : nullptr;
}

void CSkinModelFactory::CopyParserVariables()
{
    if (parser == nullptr)
        return;
    // This is a snapshot owned by the function: variables the parser gains later reach the
    // constants only through another call.
    const std::unique_ptr<CSkinParserContext> context(parser->SaveContext(kSkinContextVariables));
    Containers::ForEachAttribute(context->variables, [this](const char* name, const char* value)
                                 { constants.SetValue(name, value); });
}

// Runs at the start of each pass, so a constant set between two passes is seen by the next one.
void CSkinModelFactory::PassConstantsToParser()
{
    if (parser == nullptr)
        return;
    Containers::ForEachAttribute(constants, [this](const char* name, const char* value)
                                 { parser->SetVariable(name, value); });
}

void CSkinModelFactory::SetLanguageConstants()
{
    // One buffer serves both numbers. The longer text needs 309 digits, a point, 6 decimals and
    // the terminating zero, 317 bytes in all, so it fits in 400.
    char text[kParamMaxTextBytes];
    (void)std::snprintf(text, sizeof(text), "%f", DBL_MAX);
    SetConstant(ModelElements::kParamMaxConstant, text);
    (void)std::snprintf(text, sizeof(text), "%llu", kParamMaxInt);
    // The text is 9007199254740992. Above it doubles are 2 apart, so the next integer,
    // 9007199254740993, has no double of its own.
    SetConstant(ModelElements::kParamMaxIntConstant, text);
    SetConstant(ModelElements::kLanguageVersionConstant, ModelElements::kLanguageVersion);
}

void CSkinModelFactory::EnterModelActions()
{
    ForEachModelAction(
        [](const CModelActionRegistration& registration, void* context)
        {
            // The lambda captures nothing, so the factory travels through the context pointer
            // given as the last argument.
            auto& factory = *static_cast<CSkinModelFactory*>(context);
            ICustomActionFactory* const action = registration.GetMaker()();
            // A maker that returns null leaves its type out. The omitted fourth argument defaults
            // to the engine's registry, so a type the host registers under the same name still
            // wins in FindActionType.
            if (action != nullptr)
                (void)factory.RegisterCustomActionFactory(registration.GetTypeName(), action, true);
        },
        this);
}

void CSkinModelFactory::SetConstant(const char* name, const char* value)
{
    // Changes only the factory's own table; the parser sees the value after the next
    // PassConstantsToParser.
    constants.SetValue(name, value);
}

const char* CSkinModelFactory::GetConstant(const char* name) const
{
    return constants.GetValue(name);
}

bool CSkinModelFactory::RegisterCustomActionFactory(const char* typeName,
                                                    ICustomActionFactory* factory,
                                                    bool takeOwnership, bool isEngineRegistry)
{
    // The log is handed over before the registry decides, so the factory has received it even when
    // Add returns false.
    if (factory != nullptr)
        (void)factory->SwapStoredPointer(log);
    CActionRegistry& registry = isEngineRegistry ? engineRegistry : applicationRegistry;
    return registry.Add(this, typeName, factory, takeOwnership);
}

bool CSkinModelFactory::RegisterApplicationActionFactory(const char* typeName,
                                                         ICustomActionFactory* factory,
                                                         bool takeOwnership)
{
    // A three-argument call through ICustomAppModel arrives here by way of the forwarder and fills
    // the host's registry. The same call on a CSkinModelFactory takes the default argument and
    // fills the engine's.
    return RegisterCustomActionFactory(typeName, factory, takeOwnership, false);
}

bool CSkinModelFactory::RemoveCustomActionFactory(const char* typeName)
{
    // If the engine's registry holds the same type name, FindActionType falls back to that entry
    // afterwards.
    return applicationRegistry.Remove(typeName);
}

CCustomActionType* CSkinModelFactory::FindActionType(const char* typeName) const
{
    CCustomActionType* const found = applicationRegistry.Find(typeName);
    return found != nullptr ? found : engineRegistry.Find(typeName);
}

void CSkinModelFactory::Log(const char* text, int32_t type) const
{
    if (log != nullptr)
        log->Log(type, text, Core::kMessageLevelEssential);
}

void CSkinModelFactory::LogForElement(const char* text) const
{
    Core::CCharString message(parser != nullptr ? parser->GetCurrentElementName() : nullptr);
    // While a PARAM element is handled, the text "bad range" is logged as "PARAM: bad range".
    message.Append(": ");
    message.Append(text);
    Log(message.c_str(), Core::kMessageTypeError);
}

// Needs a parser; the callers check for null first. The reset keeps the handlers of one pass from
// running in the other.
void CSkinModelFactory::PreparePass()
{
    parser->ResetElementHandlers();
    parser->SetRootElementName(kModelElement);
}

bool CSkinModelFactory::PreParseModel(const char* path)
{
    if (parser == nullptr)
        return false;
    PreparePass();
    Log("Pre-Parsing the model...");
    RegisterPreParseHandlers();
    PassConstantsToParser();
    // A failed pre-pass also clears the flag left by an earlier successful one, so a full pass
    // after it requires every id.
    isPreParsed = parser->ParseFile(path);
    return isPreParsed;
}

bool CSkinModelFactory::ParseModel(const char* path, bool isPreParsingFirst)
{
    if (parser == nullptr)
        return false;
    // A pre-pass that already succeeded is not repeated. The flag does not record a path, so the
    // earlier pre-pass must have read this same file.
    if (isPreParsingFirst && !isPreParsed && !PreParseModel(path))
    {
        Log(kFatalParseError, Core::kMessageTypeError);
        return false;
    }
    return RunFullPass(path, nullptr);
}

bool CSkinModelFactory::ParseModelText(const char* text)
{
    // RunFullPass reads text whenever path is null, so a null text has to be stopped here.
    if (parser == nullptr || text == nullptr)
        return false;
    return RunFullPass(nullptr, text);
}

bool CSkinModelFactory::RunFullPass(const char* path, const char* text)
{
    // The pattern must be in place before parsing, because creators skip objects whose id is not
    // referred to. It goes into the target model's own set, and Reset does not take it out again.
    if (!isPreParsed && requiredIds != nullptr)
        requiredIds->Add("*");
    Log("Parsing the model...");
    PreparePass();
    RegisterElementHandlers();
    PassConstantsToParser();
    const bool isParsed = path != nullptr ? parser->ParseFile(path) : parser->ParseString(text);
    if (!isParsed)
        Log(kFatalParseError, Core::kMessageTypeError);
    return isParsed;
}

void CSkinModelFactory::RegisterElementHandlers()
{
    if (parser == nullptr)
        return;
    parser->SetReportUnhandledElements(true);
    for (const char* name : kCreatorOrder)
    {
        const ModelElementCreator creator = FindModelElementCreator(name);
        // A name without a creator is passed over and gets no start handler. Names that share a
        // creator still get a command each.
        if (creator != nullptr)
            (void)parser->RegisterElementHandler(name, new CCreatorCommand(*this, creator));
        // Compares pointers, not text: name is a copy of an array entry, so this holds for the
        // first entry. "MODEL" must therefore stay first, or BuildModel would be bound to the end
        // of another element.
        if (name == kCreatorOrder[0])
            (void)BindEndHandler(name, this, &CSkinModelFactory::BuildModel);
    }
    (void)BindEndHandler("COLLECTION", this, &CSkinModelFactory::OnCollectionEnd);
    (void)BindEndHandler("FOREACH", this, &CSkinModelFactory::OnForEachEnd);
}

bool CSkinModelFactory::BindStartHandler(const char* elementName, CSkinModelFactory* factory,
                                         StartMember member)
{
    using CCommand =
        Core::TArgReturnCommand<CSkinModelFactory, bool, const Containers::IConstNamedAttributes&>;
    // The command calls the factory passed in, which may differ from this one, while the
    // registration goes to this factory's parser. That parser must not be null.
    return parser->RegisterElementHandler(elementName, new CCommand(factory, member));
}

bool CSkinModelFactory::BindEndHandler(const char* elementName, CSkinModelFactory* factory,
                                       EndMember member)
{
    using CCommand = Core::TReturnCommand<CSkinModelFactory, bool>;
    return parser->RegisterElementEndHandler(elementName, new CCommand(factory, member));
}

void CSkinModelFactory::Reset()
{
    // Also clears isPreParsed, so the next full pass needs a new pre-pass or else requires every
    // id.
    ReleaseBuildState();
    pendingCollections.clear();
    // Pending collections are borrowed, so their pointers are only dropped, never deleted here.
    pendingCollection = nullptr;
    pendingForEach = nullptr;
    recordedAttributes.reset();
    importFlags = 0;
    postBuildCommands.clear();
    modelState = nullptr;
}

bool CSkinModelFactory::ExposeIdAttribute(const Containers::IConstNamedAttributes& attributes)
{
    const char* const id = attributes.GetValue("id");
    // A missing or empty id adds nothing and still counts as success, so such an element does not
    // fail the pre-pass.
    if (requiredIds != nullptr && id != nullptr && *id != 0)
        requiredIds->Add(id);
    return true;
}

void CSkinModelFactory::ReleaseBuildState()
{
    persistentIds.Clear();
    isPreParsed = false;
    scriptUseCounts.clear();
    // The lists own their commands, so clearing them deletes the commands without executing them.
    preLinkCommands.clear();
    countCommands.clear();
    linkCommands.clear();
}

} // namespace Mirren::AppEngine

// The model factory: turns the MODEL section of a skin into a running skin model, in a pre-parse
// pass that collects the ids the skin refers to and a full pass whose element creators build the
// objects, queue their references as deferred bindings and end in the build pipeline.
#pragma once

#include "Mirren/AppEngine/CustomActionFactoryRegistry.h"
#include "Mirren/AppEngine/CustomAppModel.h"
#include "Mirren/AppEngine/SkinModelExposure.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Command.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Mirren::Core
{
class ICapture;
class IEnable;
class IMessageLog;
class IRefreshTime;
} // namespace Mirren::Core

namespace Mirren::Math
{
class IConstant;
class IFunction;
class IBinaryFunction;
template<class T>
class TIParametrizedFunction;
} // namespace Mirren::Math

namespace Mirren::DataModel
{
class IObjectInfo;
class IReverse;
template<typename TSource, typename TTarget>
class TMultipleCaptureObjectLink;
namespace Objects
{
class CCaptureParam;
class CMTSharedMetadata;
class CParamDataToText;
class CParamValueToText;
class IParamInfo;
class IStringInfo;
} // namespace Objects
} // namespace Mirren::DataModel

namespace Mirren::AppEngine
{

class CModelState;
class CSkinParser;
class IAppObjectsDictionary;
class IAppScriptEngine;
class IAppScriptEngineFactory;
class IParsedTemplate;
class IPendingSkinCollection;
class ISkinCollectionItemFactory;

// ICustomAppModel's registration reaches the host's registry through this base, so that the
// factory's own operation of the same name can fill the engine's registry.
class CCustomAppModelForwarder : public virtual ICustomAppModel
{
public:
    bool RegisterCustomActionFactory(const char* typeName, ICustomActionFactory* factory,
                                     bool takeOwnership) final
    {
        return RegisterApplicationActionFactory(typeName, factory, takeOwnership);
    }

protected:
    virtual bool RegisterApplicationActionFactory(const char* typeName,
                                                  ICustomActionFactory* factory,
                                                  bool takeOwnership) = 0;
};

// Serves one model at a time on the model's thread; takes no lock. The log, the parser, the
// model and the parent model are borrowed and outlive it. Objects are found in and registered
// into the target model: the parent model when one is set, else the model.
class CSkinModelFactory : public CCustomAppModelForwarder
{
public:
    using ICommand = Core::TIReturnCommand<bool>;
    using CActionRegistry = TCustomActionFactoryRegistry<CSkinModelFactory>;
    using StartMember = bool (CSkinModelFactory::*)(const Containers::IConstNamedAttributes&);
    using EndMember = bool (CSkinModelFactory::*)();

    // Takes the target model's dictionaries, hands a model without parent the process-wide
    // script engine factory, copies the parser's variables into the constants, sets the three
    // language constants over them, enters the registered model actions and registers the
    // full-pass handlers in place of every handler the parser had (directives excepted).
    CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model,
                      ISkinModel* parentModel);
    CSkinModelFactory(const CSkinModelFactory&) = delete;
    CSkinModelFactory& operator=(const CSkinModelFactory&) = delete;
    // Releases the build state; post-build commands still queued are deleted without running.
    virtual ~CSkinModelFactory();

    // Replaces the target model's script engine factory; returns the previous one.
    virtual IAppScriptEngineFactory* ExchangeScriptEngineFactory(IAppScriptEngineFactory* factory);

    // Into the engine's registry (see TCustomActionFactoryRegistry::Add); ICustomAppModel's
    // operation of the same name fills the host's registry, which is searched first.
    bool RegisterCustomActionFactory(const char* typeName, ICustomActionFactory* factory,
                                     bool takeOwnership, bool isEngineRegistry = true);
    // Withdraws a type the host added: deletes its entry in the host's registry (and the
    // factory when the entry owns it); false when the host's registry has none. The engine's
    // registry is left alone.
    bool RemoveCustomActionFactory(const char* typeName);
    void SetConstant(const char* name, const char* value) override;
    // The constant's value; null when absent.
    [[nodiscard]] const char* GetConstant(const char* name) const;

    // The passes. False when the file could not be read or an element failed; the model keeps
    // what was registered before the failure.
    bool PreParseModel(const char* path);
    bool ParseModel(const char* path, bool isPreParsingFirst);
    // The full pass over model text held in memory (no pre-parse: unless one ran before, every
    // object is required); false when the text is not a model or an element failed.
    bool ParseModelText(const char* text);
    void RegisterPreParseHandlers();
    void RegisterElementHandlers();

    // The build pipeline: the MODEL end handler, also run by collection item builders and the
    // UI builder after their own elements.
    bool BuildModel();
    bool OnCollectionEnd();
    bool OnForEachEnd();
    // Attach builder to the pending COLLECTION or FOREACH (which takes it) and clear the
    // pointer, or delete builder when none is pending. True.
    bool AttachCollectionBuilder(ISkinCollectionItemFactory* builder);
    bool AttachForEachBuilder(ISkinCollectionItemFactory* builder);

    void SetParentModel(ISkinModel* parentModel);
    void SetGuiCapture(Core::ICapture* capture) noexcept { guiCapture = capture; }
    [[nodiscard]] Core::ICapture* GetGuiCapture() const noexcept { return guiCapture; }
    // Copies every variable the parser holds now into the constants.
    void CopyParserVariables();
    // Defines every constant as a parser variable.
    void PassConstantsToParser();

    // Queues (and takes) deferred work; see the build pipeline for when each list runs.
    void AddPreLinkCommand(ICommand* command);
    void AddCountCommand(ICommand* command);
    void AddLinkCommand(ICommand* command);
    void AddPostBuildCommand(ICommand* command);
    // Borrowed until the build has run its collections.
    void AddPendingCollection(IPendingSkinCollection* collection);
    void SetPendingCollection(IPendingSkinCollection* collection) noexcept;
    void SetPendingForEach(IPendingSkinCollection* collection) noexcept;

    // Operations of the element creators.
    // Splits text at ';' into set (null: the required ids), empty items included.
    void AddIdList(const char* text, ISkinModelExposure* set);
    bool CheckLink(const Containers::IConstNamedAttributes& attributes, Core::CCharString& from,
                   Core::CCharString& to);
    bool CheckConnection(const Containers::IConstNamedAttributes& attributes,
                         Core::CCharString& id1, Core::CCharString& id2);
    void RegisterObjectFlags(const char* id, const Containers::IConstNamedAttributes& attributes);
    void AddPersistentId(const char* id);
    void RequireAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);
    [[nodiscard]] uint32_t GetImportFlags() const noexcept { return importFlags; }
    void SetImportFlags(uint32_t flags) noexcept { importFlags = flags; }
    [[nodiscard]] IAppScriptEngine* GetScriptEngine();
    [[nodiscard]] IAppScriptEngine* PeekScriptEngine() const;
    // Adds the free names of formula (parameters, curves, surfaces) to the required ids; null
    // (the text did not parse) logs "<id>: cannot create object (invalid formula)" and fails.
    template<class T>
    bool RequireFormulaNames(const char* id, const Math::TIParametrizedFunction<T>* formula);

    // Sets a multiple link up from its element (trigger condition, capture forwarding, enabled)
    // and queues a required binding per "from" item (sources) and per "to" item (targets);
    // false, with the missing end logged and nothing queued, when either list is empty.
    // Defined in SkinModelFactoryMultiLink.h.
    template<typename TSource, typename TTarget>
    bool SetUpMultipleLink(const Containers::IConstNamedAttributes& attributes,
                           DataModel::TMultipleCaptureObjectLink<TSource, TTarget>& link);

    // The attribute helpers of the element creators (ModelAttributeHelpers.cpp). prefix (null:
    // none) goes before each attribute name; a sub-object name n reads n + "." + the attribute.
    // Each returns true when every read and registration it made succeeded, and never stops
    // early. A range, default or period that is no finite number is ignored with a warning.
    bool ReadObjectInfo(DataModel::IObjectInfo& info,
                        const Containers::IConstNamedAttributes& attributes, const char* prefix);
    bool ReadSubObjectInfo(DataModel::IObjectInfo& info,
                           const Containers::IConstNamedAttributes& attributes, const char* name);
    bool ReadSubParamInfo(DataModel::Objects::IParamInfo& info,
                          const Containers::IConstNamedAttributes& attributes, const char* name);
    bool ReadParamInfo(DataModel::Objects::IParamInfo& info,
                       const Containers::IConstNamedAttributes& attributes, const char* prefix);
    bool ReadValueFormat(DataModel::Objects::CParamValueToText& converter,
                         const Containers::IConstNamedAttributes& attributes, const char* prefix);
    bool ReadDataToText(DataModel::Objects::CParamDataToText& converter,
                        const Containers::IConstNamedAttributes& attributes, const char* prefix);
    bool ReadStringInfo(DataModel::Objects::IStringInfo& info,
                        const Containers::IConstNamedAttributes& attributes, const char* prefix);
    // Apply "<prefix>enabled", the refresh period attribute name (null: "refresh_time_ms") and
    // "<prefix>reverse" to object, and register the state as the parameter "<id>.<attribute>"
    // over it when that id is referenced.
    bool SetupEnabledState(Core::IEnable& object,
                           const Containers::IConstNamedAttributes& attributes, const char* prefix);
    bool SetupRefreshTime(Core::IRefreshTime& object,
                          const Containers::IConstNamedAttributes& attributes, const char* name);
    bool SetupReverse(DataModel::IReverse& object,
                      const Containers::IConstNamedAttributes& attributes, const char* prefix);
    // Describes a state exposed as a boolean sub-object: the attributes of the sub-object name
    // (ReadSubObjectInfo), then the range 0 to 1 with texts (";"-separated, 0 first) and the
    // default isOn. The result of the read.
    bool ReadFlagInfo(DataModel::Objects::IParamInfo& info,
                      const Containers::IConstNamedAttributes& attributes, const char* name,
                      const char* texts, bool isOn);
    // The creators of the stored model values (ModelValueElements.cpp), registered under their
    // element names; each reads one element and registers its object with the model.
    bool CreateParam(const Containers::IConstNamedAttributes& attributes);
    bool CreateString(const Containers::IConstNamedAttributes& attributes);
    bool CreateCurve(const Containers::IConstNamedAttributes& attributes);
    bool CreateSurface(const Containers::IConstNamedAttributes& attributes);
    bool CreateProperty(const Containers::IConstNamedAttributes& attributes);
    bool CreateGroup(const Containers::IConstNamedAttributes& attributes);
    bool CreatePersistentObjects(const Containers::IConstNamedAttributes& attributes);
    // MODEL: ApplyModelAttributes with the scripts on (ModelRootElement.cpp).
    bool CreateModel(const Containers::IConstNamedAttributes& attributes);
    // Applies the MODEL element's own attributes: the scripts-off flag, the model disabled
    // until its owner enables it, the script engine settings, the refresh periods of the
    // objects registered so far ("refresh_time_ms", or "<id>_refresh_time" for one object) and
    // the model's id, then the engine objects ("alive" and, with a GUI capture, the "gui."
    // objects) of a model without parent. True.
    bool ApplyModelAttributes(const Containers::IConstNamedAttributes& attributes,
                              bool isCollectionItem);
    bool CreateExposedObjects(const Containers::IConstNamedAttributes& attributes);
    // Set by MODEL for models whose scripts are not compiled.
    void SetScriptsOff(bool isOff) noexcept { isScriptsOff = isOff; }
    [[nodiscard]] bool IsScriptsOff() const noexcept { return isScriptsOff; }

    // Registers member as the parser's start or end handler of elementName.
    bool BindStartHandler(const char* elementName, CSkinModelFactory* factory, StartMember member);
    bool BindEndHandler(const char* elementName, CSkinModelFactory* factory, EndMember member);

    // The type entry of an ACTION "type": the host's registry first, then the engine's.
    [[nodiscard]] CCustomActionType* FindActionType(const char* typeName) const;
    [[nodiscard]] const CActionRegistry& GetApplicationRegistry() const noexcept
    {
        return applicationRegistry;
    }

    [[nodiscard]] Core::IMessageLog* GetMessageLog() const noexcept { return log; }
    [[nodiscard]] CSkinParser* GetParser() const noexcept { return parser; }
    [[nodiscard]] ISkinModel* GetModel() const noexcept { return model; }
    [[nodiscard]] ISkinModel* GetParentModel() const noexcept { return parentModel; }
    [[nodiscard]] ISkinModel* GetTargetModel() const noexcept
    {
        return parentModel != nullptr ? parentModel : model;
    }
    // The target model's dictionary and id sets.
    [[nodiscard]] IAppObjectsDictionary* GetObjects() const noexcept { return objects; }
    [[nodiscard]] ISkinModelExposure* GetRequiredIds() const noexcept { return requiredIds; }
    [[nodiscard]] ISkinModelExposure* GetExposedIds() const noexcept { return exposedIds; }
    [[nodiscard]] const CSkinModelExposure& GetPersistentIds() const noexcept
    {
        return persistentIds;
    }
    [[nodiscard]] bool IsPreParsed() const noexcept { return isPreParsed; }
    // Forgets what one pass left behind: the pending command lists (deleted unrun), the pending
    // collections, the persistent and script bookkeeping, the pre-parsed flag and the state to
    // restore. Constants, registries, models and the worker-model flag stay.
    void Reset();
    // Set on a factory that builds a worker model (the WORKER_MODEL creator sets it on the
    // worker's own factory): a UI builder over such a factory does no layout, open-list or
    // window work.
    void SetWorkerModel(bool isWorker) noexcept { isWorkerModel = isWorker; }
    [[nodiscard]] bool IsWorkerModel() const noexcept { return isWorkerModel; }
    // The values a host keeps across loads (borrowed, null: none), applied to the model at the
    // end of a build that is not a prototype build, before the model is enabled.
    void SetModelState(CModelState* state) noexcept { modelState = state; }
    [[nodiscard]] CModelState* GetModelState() const noexcept { return modelState; }
    // The pre-pass handler of an element whose own id is referred to: the "id" text goes to the
    // required ids. True.
    bool ExposeIdAttribute(const Containers::IConstNamedAttributes& attributes);
    void SetEnableAfterBuild(bool isEnabled) noexcept { isEnableAfterBuild = isEnabled; }
    void SetPrototypeBuild(bool isPrototype) noexcept { isPrototypeBuild = isPrototype; }
    [[nodiscard]] bool IsPrototypeBuild() const noexcept { return isPrototypeBuild; }
    // Use counts of script files, kept for the SCRIPT element.
    [[nodiscard]] std::map<Core::CCharString, int>& GetScriptUseCounts() noexcept
    {
        return scriptUseCounts;
    }

protected:
    bool RegisterApplicationActionFactory(const char* typeName, ICustomActionFactory* factory,
                                          bool takeOwnership) override;

private:
    using CCommandList = std::vector<std::unique_ptr<ICommand>>;

    // The full pass over the file at path, or over text when path is null.
    bool RunFullPass(const char* path, const char* text);
    void EnterModelActions();
    void SetLanguageConstants();
    // Resets the parser's handlers and its root element name for a pass.
    void PreparePass();
    // Logs a severity 2 progress text, or another severity when given.
    void Log(const char* text, int32_t type = 2) const;
    // Logs "<element>: <text>" with the element being handled.
    void LogForElement(const char* text) const;
    void ReleaseBuildState();

    // Attribute helper parts (ModelAttributeHelpers.cpp).
    // The number read from name, or current when absent or no finite number (warned).
    [[nodiscard]] double ReadFiniteNumber(const Containers::IConstNamedAttributes& attributes,
                                          const char* name, double current) const;
    bool ReadFileLoaders(const Containers::IConstNamedAttributes& attributes, const char* prefix,
                         DataModel::Objects::CMTSharedMetadata& metadata, bool& isModified);
    bool ReadParamTextExposure(DataModel::Objects::IParamInfo& info,
                               const Containers::IConstNamedAttributes& attributes,
                               const char* prefix, const Core::CCharString& enumId,
                               const Core::CCharString& formatId);
    // The element's id when its object is to be made: empty (logged as "Cannot create <kind>, id
    // field is empty.", result false) or unreferenced (result true) give null.
    [[nodiscard]] const char* GetCreatedId(const Containers::IConstNamedAttributes& attributes,
                                           const char* kind, bool& result);
    // Runs script on every value change of param, when the reference model's engine compiles
    // it and the scripts are on.
    void ConnectValueChangedScript(DataModel::Objects::CCaptureParam& param, const char* id,
                                   const char* script);
    // The id of a state's sub-object when it is to be exposed; empty otherwise.
    [[nodiscard]] Core::CCharString GetExposureId(const Containers::IConstNamedAttributes& attributes,
                                                  const char* prefix, const char* state) const;

    // The build steps.
    bool MergeIntoParent();
    bool RunPreLinkCommands();
    bool RunCollectionsAndScriptModel();
    bool PreCompileScriptModel(IAppScriptEngine& engine);
    bool StoreObjectsInformation();
    void RunCountCommands(bool isSuccessful);
    static bool RunAndClear(CCommandList& commands);
    bool OnRecordedCollectionEnd(IPendingSkinCollection*& pending);
    static bool AttachBuilder(IPendingSkinCollection*& pending,
                              ISkinCollectionItemFactory* builder);

    // The pre-parse handlers.
    bool PreParseModelElement(const Containers::IConstNamedAttributes& attributes);
    bool PreParseObject(const Containers::IConstNamedAttributes& attributes);
    bool PreParseLink(const Containers::IConstNamedAttributes& attributes);
    bool PreParseMultiLink(const Containers::IConstNamedAttributes& attributes);
    bool PreParseConnection(const Containers::IConstNamedAttributes& attributes);
    bool PreParseParamSource(const Containers::IConstNamedAttributes& attributes);
    bool PreParseCurveValueParam(const Containers::IConstNamedAttributes& attributes);
    bool PreParseCurveSource(const Containers::IConstNamedAttributes& attributes);
    bool PreParseSurfaceValueParam(const Containers::IConstNamedAttributes& attributes);
    bool PreParseFormulaParam(const Containers::IConstNamedAttributes& attributes);
    bool PreParseFormulaCurve(const Containers::IConstNamedAttributes& attributes);
    bool PreParseFormulaSurface(const Containers::IConstNamedAttributes& attributes);
    bool PreParseAction(const Containers::IConstNamedAttributes& attributes);
    bool PreParseActionTrigger(const Containers::IConstNamedAttributes& attributes);
    bool PreParseFunctionInvoke(const Containers::IConstNamedAttributes& attributes);
    bool PreParseObjectList(const Containers::IConstNamedAttributes& attributes);
    bool PreParseStringList(const Containers::IConstNamedAttributes& attributes);
    bool PreParseExposedObjects(const Containers::IConstNamedAttributes& attributes);
    bool PreParseGroup(const Containers::IConstNamedAttributes& attributes);
    bool PreParseScript(const Containers::IConstNamedAttributes& attributes);
    bool PreParseCollectionStart(const Containers::IConstNamedAttributes& attributes);
    bool PreParseCollectionEnd();
    bool PreParseForEachEnd();
    // The common tail: "persistent" and "exposed" ids.
    bool AddObjectFlagIds(const Containers::IConstNamedAttributes& attributes);
    // Replays the recorded content with the item variables; false when the parse's budget is
    // spent.
    bool ReplayRecording(IParsedTemplate& content, const Containers::IConstNamedAttributes& vars);

    CCommandList preLinkCommands;
    std::vector<IPendingSkinCollection*> pendingCollections;
    CCommandList countCommands;
    CCommandList linkCommands;
    CCommandList postBuildCommands;
    CSkinModelExposure persistentIds{false};
    Core::IMessageLog* log;
    CSkinParser* parser;
    ISkinModel* model;
    ISkinModel* parentModel = nullptr;
    IAppObjectsDictionary* objects = nullptr;
    ISkinModelExposure* requiredIds = nullptr;
    ISkinModelExposure* exposedIds = nullptr;
    bool isPreParsed = false;
    IPendingSkinCollection* pendingForEach = nullptr;
    IPendingSkinCollection* pendingCollection = nullptr;
    uint32_t importFlags = 0;
    Containers::CNamedAttributes constants;
    std::map<Core::CCharString, int> scriptUseCounts;
    CActionRegistry applicationRegistry;
    CActionRegistry engineRegistry;
    bool isEnableAfterBuild = true;
    Core::ICapture* guiCapture = nullptr;
    bool isPrototypeBuild = false;
    bool isScriptsOff = false;
    bool isWorkerModel = false;
    CModelState* modelState = nullptr;
    // The attributes of the COLLECTION or FOREACH whose content the pre-parse records.
    std::unique_ptr<Containers::CNamedAttributes> recordedAttributes;
};

} // namespace Mirren::AppEngine

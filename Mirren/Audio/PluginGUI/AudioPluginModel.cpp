// Loading, unloading and the state of the plug-in model, each step run on the shared
// message-loop thread; and the registration that lets the plug-in internals make one.
#include "Mirren/Audio/PluginGUI/AudioPluginModel.h"

#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/PluginGUI/GlobalModelAutoLoadSaveUtility.h"
#include "Mirren/Audio/PluginGUI/PluginModelFile.h"
#include "Mirren/Audio/PluginGUI/SharedModelRegistry.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/CoreUtilities/DestroyAdapter.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/Runtime/DynamicObject.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/EmptyDataObject.h"
#include "Mirren/Serialization/TypeDeSerializerTester.h"
#include "Mirren/System/MessageLoop.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace Mirren::Audio::Plugin
{

namespace AudioPluginModelFiles
{

// Holds up to three skin models for a plug-in instance: its own, a shared one and a global one.
// SetConnections supplies the data paths and loads global, shared, then instance, because the
// instance loader receives the other two; unloading goes the other way. The shared and global
// models come from a registry keyed by file path and are released there by the same path, while
// the instance model is owned here. Work on the models is passed as a callable to
// RunOnModelThread, which waits for it, and saved plug-in state covers the instance model alone.
constexpr const char* kDefaultEntryName = "model";
constexpr const char* kStateFileExtension = ".xml";

// path must not be null. The error_code overload makes a failing file query return false instead
// of throwing.
bool IsExistingFile(const char* path)
{
    std::error_code error;
    return path[0] != '\0' && std::filesystem::is_regular_file(path, error);
}

// The entry of a model in the plug-in's state: its id, or "model".
const char* EntryNameOf(const AppEngine::ISkinModel& model)
{
    // Serialize and DeSerialize both take the name from here, so they agree: id "Main" gives the
    // entry "Main", an empty id gives "model". State stored under one id is not found under
    // another.
    const char* id = model.GetId();
    return id[0] != '\0' ? id : kDefaultEntryName;
}

// Reads the entry into a probe object and reports whether the stream called it. The read's own
// result is dropped, since only the entry's presence matters; DeSerialize then reads the same
// entry again into the model.
bool HasObjectEntry(Serialization::IReadDataStream& stream, const char* name)
{
    Serialization::CTypeDeSerializerTester tester;
    static_cast<void>(stream.ReadObject(name, tester));
    return tester.WasInvoked();
}

IAudioPluginModel* MakeAudioPluginModel(PluginModelHook hook)
{
    return new CAudioPluginModel(hook);
}

// Makes the plug-in model reachable from the plug-in core as soon as the module is loaded.
struct CAudioPluginModelRegistration
{
    CAudioPluginModelRegistration() { SetAudioPluginModelFactory(&MakeAudioPluginModel); }
};
const CAudioPluginModelRegistration registration;

} // namespace AudioPluginModelFiles

using namespace AudioPluginModelFiles;

// Where the preference texts handed out read: the model while it lives. Shared with the texts,
// which the values that keep them may hold past the model.
class CAudioPluginModel::CPreferences final
{
public:
    explicit CPreferences(const CAudioPluginModel& model) : model(&model) {}

    // Waits for a Read in progress, because both take the lock. Each later Read returns false, and
    // texts still held elsewhere then yield an empty string.
    void Detach()
    {
        const std::lock_guard<std::mutex> guard(lock);
        model = nullptr;
    }
    // The text of the global model's string of that id; false when there is none.
    bool Read(const char* name, Core::CCharString& text) const
    {
        // Held until the text is copied, so Detach cannot return while the model is being read.
        const std::lock_guard<std::mutex> guard(lock);
        const AppEngine::ISkinModel* const global =
            model != nullptr ? model->GetGlobalModel() : nullptr;
        if (global == nullptr || name == nullptr)
            return false;
        const auto* const found =
            global->GetObjects().GetTypedObject<AppEngine::ISkinModel::ConstString>(name, false);
        if (found == nullptr)
            return false;
        // A string that exists with a null value counts as found and reads as empty text.
        const char* const value = found->GetValue();
        text = Core::CCharString(value != nullptr ? value : "");
        return true;
    }

private:
    mutable std::mutex lock;
    // Not owned; guarded by lock and null after Detach.
    const CAudioPluginModel* model;
};


// What custom property values of the plug-in see of it: the instance model, and the global
// model's strings as the plug-in's preferences.
class CAudioPluginModel::CContext final : public Runtime::IDynamicObject,
                                          public IPluginPreferences
{
public:
    // One preference: read anew on every use.
    class CPreferenceText final : public IPreferenceText
    {
    public:
        CPreferenceText(std::shared_ptr<const CPreferences> source, const char* name)
            : source(std::move(source)), name(name)
        {
        }
        [[nodiscard]] Core::CCharString GetText() const override
        {
            Core::CCharString text;
            // Covers both a model that has gone and a string that no longer exists: the holder
            // gets empty text, not an error.
            if (!source->Read(name.c_str(), text))
                return Core::CCharString();
            return text;
        }

    private:
        std::shared_ptr<const CPreferences> source;
        Core::CCharString name;
    };

    // Runs while the model's own constructor is still initialising members, so the reference may
    // only be stored here, not used.
    explicit CContext(CAudioPluginModel& model)
        : model(model), preferences(std::make_shared<CPreferences>(model))
    {
    }
    // The texts share ownership of preferences and can outlive this context, so the link to the
    // model has to be cut here.
    ~CContext() override { preferences->Detach(); }

    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        // Both overloads answer alike; the lookup itself changes nothing in the context.
        return const_cast<CContext*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        if (id == nullptr)
            return nullptr;
        // Each branch casts to the exact interface before the pointer becomes void*, since with
        // several base classes the addresses can differ and the caller casts back to that
        // interface. Without an instance model this yields null.
        if (std::strcmp(id, AppEngine::ISkinModel::kInterfaceId) == 0)
            return static_cast<AppEngine::ISkinModel*>(model.GetModel());
        // Preferences are offered only while a global model is loaded, as their strings come from
        // it.
        if (std::strcmp(id, IPluginPreferences::kInterfaceId) == 0)
            return model.GetGlobalModel() != nullptr ? static_cast<IPluginPreferences*>(this)
                                                     : nullptr;
        if (std::strcmp(id, Runtime::IDynamicObject::kInterfaceId) == 0)
            return static_cast<Runtime::IDynamicObject*>(this);
        return nullptr;
    }
    [[nodiscard]] std::shared_ptr<const IPreferenceText> FindText(const char* name) const override
    {
        Core::CCharString text;
        // This read only tests that the string exists; its text is discarded, and the returned
        // object looks the name up again whenever it is asked.
        if (!preferences->Read(name, text))
            return nullptr;
        return std::make_shared<CPreferenceText>(preferences, name);
    }

private:
    CAudioPluginModel& model;
    std::shared_ptr<CPreferences> preferences;
};

CAudioPluginModel::CAudioPluginModel(PluginModelHook modelHook)
    : customPropertyContext(std::make_unique<CContext>(*this)), hook(modelHook)
{
    // Taken for the whole life of the object, so that RunOnModelThread finds a loop for every load
    // and unload.
    static_cast<void>(messageLoopThread.Acquire());
}

CAudioPluginModel::~CAudioPluginModel()
{
    // The instance model goes first because its loader was given the other two. The thread is
    // released last, since each unload runs on its loop.
    UnloadInstanceModel();
    UnloadSharedModel();
    UnloadGlobalModel();
    messageLoopThread.Release();
}

// Runs work on the loop thread and waits, so callers can capture locals by reference and get
// results back through them. With no loop the work is skipped and those captured variables keep
// their earlier values.
template<typename Work>
void CAudioPluginModel::RunOnModelThread(Work&& work) const
{
    class CWorkCommand final : public Core::ICommand
    {
    public:
        explicit CWorkCommand(Work& work) : work(work) {}
        void Execute() override { work(); }

    private:
        // A reference into the caller's stack, as is the command itself; neither may be used after
        // InvokeAndWait returns.
        Work& work;
    } command(work);
    System::CMessageLoop* loop = messageLoopThread.Get();
    // On the loop's own thread the command runs at once.
    if (loop != nullptr)
        static_cast<void>(loop->InvokeAndWait(&command, false));
}

void CAudioPluginModel::GetModelPath(Core::CCharString& path) const
{
    // Without connections or data paths the path is empty, which IsExistingFile rejects, so the
    // matching load does nothing.
    const IAudioPluginDataPath* paths = hasConnections ? connections.GetDataPaths() : nullptr;
    path = Core::CCharString(paths != nullptr ? paths->GetModelFilePath() : "");
}

void CAudioPluginModel::GetSharedModelPath(Core::CCharString& path) const
{
    const IAudioPluginDataPath* paths = hasConnections ? connections.GetDataPaths() : nullptr;
    path = Core::CCharString(paths != nullptr ? paths->GetSharedModelFilePath() : "");
}

void CAudioPluginModel::GetGlobalModelPath(Core::CCharString& path) const
{
    const IAudioPluginDataPath* paths = hasConnections ? connections.GetDataPaths() : nullptr;
    path = Core::CCharString(paths != nullptr ? paths->GetGlobalModelFilePath() : "");
}

const AppEngine::ISkinModel* CAudioPluginModel::GetModel() const
{
    return instanceModel.get();
}

AppEngine::ISkinModel* CAudioPluginModel::GetModel()
{
    return instanceModel.get();
}

const AppEngine::ISkinModel* CAudioPluginModel::GetSharedModel() const
{
    // A plain pointer: the registry owns the model, and this object gives up its use in
    // UnloadSharedModel.
    return sharedModel;
}

AppEngine::ISkinModel* CAudioPluginModel::GetSharedModel()
{
    return sharedModel;
}

const AppEngine::ISkinModel* CAudioPluginModel::GetGlobalModel() const
{
    return globalModel;
}

AppEngine::ISkinModel* CAudioPluginModel::GetGlobalModel()
{
    return globalModel;
}

void CAudioPluginModel::SetConnections(const IPluginGUIConnections* newConnections)
{
    // Models go before the connections are reset, because the instance model was built with the
    // connections' property factory and its loader received the connections.
    if (newConnections == nullptr)
    {
        UnloadInstanceModel();
        UnloadSharedModel();
        UnloadGlobalModel();
        connections = CGUIConnections();
        hasConnections = false;
        return;
    }
    connections.CopyFrom(newConnections);
    hasConnections = true;
    // Global and shared come first, as the instance loader takes both pointers. On a repeated
    // call, models already loaded here stay as they are, and only the instance model is rebuilt
    // from the new paths.
    LoadGlobalModel();
    LoadSharedModel();
    LoadInstanceModel();
}

void CAudioPluginModel::UnloadInstanceAndSharedModels()
{
    // The global model stays loaded.
    UnloadInstanceModel();
    UnloadSharedModel();
}

// Returns the model registered for path, or builds and registers one; null when building or
// registering fails. Runs inside the load callables on the loop thread, which is why the loop can
// be dereferenced without a check. Each non-null result has to be matched by one registry Release
// with the same path.
AppEngine::CSkinModel* CAudioPluginModel::AcquireStandaloneModel(const char* path, bool isGlobal)
{
    if (AppEngine::CSkinModel* registered = CSharedModelRegistry::Acquire(path))
        return registered;
    System::CMessageLoop* loop = messageLoopThread.Get();
    std::unique_ptr<AppEngine::CSkinModel> built = BuildStandaloneModel(path, *loop, hook);
    if (built == nullptr)
        return nullptr;
    // Done only for a newly built model; one found in the registry was set up by whoever built it.
    if (isGlobal)
        AttachGlobalStateFile(*built, path);
    // Taken before the move below, which leaves built empty.
    AppEngine::CSkinModel* model = built.get();
    // Only this thread registers, so the path is still free.
    return CSharedModelRegistry::Add(path, std::move(built)) ? model : nullptr;
}

// The state file lies in the preferences folder, named after the model's id or, without one,
// after the model file ("global.model.xml"). No preferences folder: no state file.
void CAudioPluginModel::AttachGlobalStateFile(AppEngine::CSkinModel& model,
                                              const char* modelPath) const
{
    const IAudioPluginDataPath* paths = connections.GetDataPaths();
    const std::string folder = paths != nullptr ? paths->GetPreferencesFolderPath() : "";
    if (folder.empty())
        return;
    std::error_code error;
    // A failure here is not reported; loading of the model carries on.
    std::filesystem::create_directories(folder, error);
    const std::string id = model.GetId();
    const std::string name =
        !id.empty() ? id : std::filesystem::path(modelPath).filename().string();
    // Joined without a separator, so folder must end in one: "prefs/" and id "Main" give
    // "prefs/Main.xml".
    const std::string stateFile = folder + name + kStateFileExtension;
    auto* utility = new CGlobalModelAutoLoadSaveUtility(model, stateFile.c_str());
    // Ownership passes to the model, so the utility is not tied to the plug-in instance that
    // happened to build it.
    model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<CGlobalModelAutoLoadSaveUtility>(utility));
}

void CAudioPluginModel::LoadGlobalModel()
{
    Core::CCharString path;
    GetGlobalModelPath(path);
    // A model already loaded is kept, even if the path has changed since.
    if (globalModel != nullptr || !IsExistingFile(path.c_str()))
        return;
    auto load = [&] {
        globalModel = AcquireStandaloneModel(path.c_str(), true);
        // The path is remembered only on success, because UnloadGlobalModel needs the exact
        // registry key that was acquired.
        if (globalModel != nullptr)
            globalPath = path;
    };
    RunOnModelThread(load);
}

void CAudioPluginModel::LoadSharedModel()
{
    Core::CCharString path;
    GetSharedModelPath(path);
    if (sharedModel != nullptr || !IsExistingFile(path.c_str()))
        return;
    auto load = [&] {
        sharedModel = AcquireStandaloneModel(path.c_str(), false);
        if (sharedModel == nullptr)
            return;
        sharedPath = path;
        // Unlike the global model, the shared one reports its changes through this object's
        // forwarders.
        ForwardStandaloneEvents(*sharedModel, true);
    };
    RunOnModelThread(load);
}

void CAudioPluginModel::LoadInstanceModel()
{
    // The old model goes before the new path is even checked, so a missing file or a failed load
    // leaves no instance model.
    UnloadInstanceModel();
    Core::CCharString path;
    GetModelPath(path);
    if (!IsExistingFile(path.c_str()))
        return;
    auto load = [&] {
        System::CMessageLoop* loop = messageLoopThread.Get();
        // Declared before model, so on a failed load the model is destroyed first and never
        // outlives the log it points to.
        CoreUtilities::CMemMessageLog log;
        auto model = std::make_unique<AppEngine::CSkinModel>(
            loop, loop, connections.GetCustomPropertyInitFactory(), &log);
        // An installed loader takes precedence; otherwise the skin loader is used.
        PluginModelFileLoader loader = GetPluginModelFileLoader();
        if (loader == nullptr)
            loader = &LoadPluginModelFromSkin;
        const bool isLoaded = loader(path.c_str(), *model, connections, &log, &stateForward,
                                     &otherForward, sharedModel, globalModel, hook);
        // Logged errors reject the model even when the loader reports success. Nothing has been
        // stored in the members yet, so returning simply drops it.
        if (!isLoaded || log.GetCount(Core::kMessageTypeError) > 0)
            return;
        // The log is local to this callable, so the surviving model must let go of it.
        model->SetMessageLog(nullptr);
        // Enabled before the listeners are attached below, so enabledForward does not receive this
        // first change.
        model->SetEnabled(true);
        ForwardInstanceEvents(*model, true);
        instanceModel = std::move(model);
        instancePath = path;
    };
    RunOnModelThread(load);
}

void CAudioPluginModel::UnloadGlobalModel()
{
    if (globalModel == nullptr)
        return;
    auto unload = [&] {
        // Loading attached no forwarding to the global model; removing none is harmless.
        ForwardStandaloneEvents(*globalModel, false);
        // The pointer is cleared before Release, which may end the model, and the path after it,
        // since Release needs the key.
        globalModel = nullptr;
        CSharedModelRegistry::Release(globalPath.c_str());
        globalPath = Core::CCharString("");
    };
    RunOnModelThread(unload);
}

void CAudioPluginModel::UnloadSharedModel()
{
    if (sharedModel == nullptr)
        return;
    auto unload = [&] {
        // Other holders may keep the model alive after Release, and it would go on calling
        // listeners that belong to this object.
        ForwardStandaloneEvents(*sharedModel, false);
        sharedModel = nullptr;
        CSharedModelRegistry::Release(sharedPath.c_str());
        sharedPath = Core::CCharString("");
    };
    RunOnModelThread(unload);
}

void CAudioPluginModel::UnloadInstanceModel()
{
    if (instanceModel == nullptr)
        return;
    auto unload = [&] {
        // Detached first, so that nothing the model does while being destroyed reaches the
        // forwarders.
        ForwardInstanceEvents(*instanceModel, false);
        instanceModel.reset();
        instancePath = Core::CCharString("");
    };
    RunOnModelThread(unload);
}

void CAudioPluginModel::ForwardStandaloneEvents(AppEngine::ISkinModel& model, bool isForwarding)
{
    if (isForwarding)
    {
        // Persistent changes go to stateForward and tracked ones to otherForward. The removal
        // below must mirror these pairs exactly.
        model.GetPersistentChangeEvent().AddListener(stateForward);
        model.GetTrackedChangeEvent().AddListener(otherForward);
        return;
    }
    model.GetPersistentChangeEvent().RemoveListener(stateForward);
    model.GetTrackedChangeEvent().RemoveListener(otherForward);
}

void CAudioPluginModel::ForwardInstanceEvents(AppEngine::ISkinModel& model, bool isForwarding)
{
    // Adds the enabled event to the two that standalone models forward; only the instance model's
    // enabled state is reported.
    ForwardStandaloneEvents(model, isForwarding);
    if (isForwarding)
        model.GetEnabledChangedEvent().AddListener(enabledForward);
    else
        model.GetEnabledChangedEvent().RemoveListener(enabledForward);
}

bool CAudioPluginModel::IsEnabled() const
{
    // Without an instance model the answer is true; otherwise the callable overwrites it before
    // RunOnModelThread returns.
    bool isEnabled = true;
    if (instanceModel == nullptr)
        return isEnabled;
    auto ask = [&] { isEnabled = instanceModel->IsEnabled(); };
    RunOnModelThread(ask);
    return isEnabled;
}

void CAudioPluginModel::SetEnabled(bool isEnabled)
{
    if (instanceModel == nullptr)
        return;
    auto set = [&] { instanceModel->SetEnabled(isEnabled); };
    RunOnModelThread(set);
}

bool CAudioPluginModel::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Having no model counts as success and writes nothing. The result of WriteObject is dropped
    // too, so this returns true in either case.
    if (instanceModel == nullptr)
        return true;
    auto write = [&] {
        static_cast<void>(stream.WriteObject(EntryNameOf(*instanceModel), *instanceModel));
    };
    RunOnModelThread(write);
    return true;
}

// An entry found under the model's name is read into it. When it is absent, an incremental stream
// leaves the values alone, while a full one resets them. Returns true in all these cases.
bool CAudioPluginModel::DeSerialize(Serialization::IReadDataStream& stream)
{
    if (instanceModel == nullptr)
        return true;
    auto read = [&] {
        const char* name = EntryNameOf(*instanceModel);
        if (HasObjectEntry(stream, name))
        {
            static_cast<void>(stream.ReadObject(name, *instanceModel));
            return;
        }
        if (stream.IsIncremental())
            return;
        // Every value back to its default.
        Serialization::CEmptyDataObject empty(stream.GetAttributes(), false);
        // The empty object carries the stream's attributes, so the model still sees the context in
        // which it is being reset.
        static_cast<void>(instanceModel->DeSerialize(empty));
    };
    RunOnModelThread(read);
    return true;
}

Runtime::IDynamicObject* CAudioPluginModel::GetCustomPropertyContext()
{
    // Either an instance or a global model is enough, as the context serves only those two; a
    // shared model alone gives null.
    if (instanceModel == nullptr && globalModel == nullptr)
        return nullptr;
    return customPropertyContext.get();
}

} // namespace Mirren::Audio::Plugin

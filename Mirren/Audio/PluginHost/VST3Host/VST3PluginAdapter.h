// A hosted VST3 class as a framework plug-in: loaded from its module, its component and
// controller wired together, its processor and programs offered, taken down in the order the
// plug-in expects; and the audio classes of a module one by one.
#pragma once

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/PluginHost/PluginModule.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3Preset.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3PresetFile.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Serialization/Serialize.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace Mirren::System
{
class IThreadInvoker;
} // namespace Mirren::System

namespace Steinberg::Vst
{
class IAudioProcessor;
class IComponent;
class IEditController;
} // namespace Steinberg::Vst

namespace Mirren::Audio::VST3Host
{

class CVST3AudioProcessor;
class CVST3ComponentHandler;
class CVST3EditorAdapter;
class CVST3HostApplication;

// Owns the plug-in's component, controller (may be null), host application and one start of its
// module; built by LoadVST3Plugin. Created, used and destroyed from one thread at a time; the
// processor's own threads are its own. Its state is the component's and the controller's bytes
// with the bypass state.
class CVST3PluginAdapter : public virtual Plugin::IAudioPlugin,
                           public virtual Serialization::ISerializable
{
public:
    // The classes of category "Audio Module Class" of a module, in factory order. Holds the
    // module and its factory from Start to Close or destruction.
    class CVST3ShellIterator
    {
    public:
        explicit CVST3ShellIterator(const char* path);
        CVST3ShellIterator(const CVST3ShellIterator&) = delete;
        CVST3ShellIterator& operator=(const CVST3ShellIterator&) = delete;
        virtual ~CVST3ShellIterator();

        // True when there is no current class.
        [[nodiscard]] virtual bool IsDone() const { return currentIndex == -1; }
        // Releases the factory and ends the module; done. A later Start opens it again.
        virtual void Close();
        // Starts the module when none is open and moves to the first audio class; done at once
        // when the module, its entry or its factory is missing.
        virtual void Start();
        virtual void Next();

        // The current class record, valid while not done.
        [[nodiscard]] const Steinberg::PClassInfo& GetCurrentClass() const noexcept
        {
            return current;
        }
        // The current class's name, cut at its field's end.
        [[nodiscard]] Core::CCharString GetCurrentName() const;

    private:
        Steinberg::PClassInfo current{};
        int32_t currentIndex = -1;
        PluginHost::PluginModule module = nullptr;
        Steinberg::IPluginFactory* factory = nullptr;
        Core::CCharString path;
    };

    // Not RT: takes over the host application and one start of module; takes its own references
    // on component and controller. Connects the two, gives the controller the component's
    // state, builds the processor (guiThread as CVST3AudioProcessor takes it), the component
    // handler, the editor (on the calling thread's run loop, so the adapter is built on the GUI
    // thread) and the program list. No step is fatal.
    CVST3PluginAdapter(Steinberg::Vst::IComponent* component,
                       Steinberg::Vst::IAudioProcessor* audioProcessor,
                       Steinberg::Vst::IEditController* controller,
                       std::unique_ptr<CVST3HostApplication> hostApplication,
                       const Steinberg::FUID& classId, PluginHost::PluginModule module,
                       const DSP::CFilterProductInfo& readInfo, System::IThreadInvoker* guiThread);
    CVST3PluginAdapter(const CVST3PluginAdapter&) = delete;
    CVST3PluginAdapter& operator=(const CVST3PluginAdapter&) = delete;
    // Disconnects, shuts the processor down, detaches the handler, terminates and releases
    // controller and component, then ends the module.
    ~CVST3PluginAdapter() override;

    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return &productInfo;
    }
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override;
    // The controller's view named "editor" (a CVST3EditorAdapter), when it embeds into X
    // windows; else null.
    [[nodiscard]] Plugin::IPluginEditor* GetEditor() override;
    // One preset per program of the root unit's program list.
    [[nodiscard]] Containers::IVector<Plugin::IPreset>* GetFactoryPresets() override
    {
        return &presets;
    }

    // ".vstpreset" files of this class.
    [[nodiscard]] DataModel::IFileLoader* GetPresetFileLoader() override { return &presetFile; }
    [[nodiscard]] DataModel::IFileSaver* GetPresetFileSaver() override { return &presetFile; }
    [[nodiscard]] CVST3PresetFile& GetPresetFile() noexcept { return presetFile; }

    // Writes "version" (1), "bypassed", "chunk" (the component's getState bytes) and, with a
    // controller, "controllerChunk". False when an entry could not be written or the
    // component's getState failed (the controller's entry is still written).
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Applies "bypassed", gives "chunk" to the component's setState and the controller's
    // setComponentState, and "controllerChunk" to the controller's setState; absent or empty
    // entries leave their part unchanged. True when "version", "bypassed" and "chunk" were
    // present or the stream is incremental; the plug-in's own results do not count.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    [[nodiscard]] CVST3AudioProcessor& GetProcessor() noexcept { return *processor; }
    [[nodiscard]] const Steinberg::FUID& GetClassId() const noexcept { return classId; }
    [[nodiscard]] Steinberg::Vst::IComponent* GetComponent() noexcept { return component; }
    // Null for a plug-in without controller.
    [[nodiscard]] Steinberg::Vst::IEditController* GetController() noexcept { return controller; }
    // Null for a plug-in without controller.
    [[nodiscard]] CVST3ComponentHandler* GetComponentHandler() noexcept { return handler; }

private:
    void Connect(bool isConnecting);
    void SendComponentState();
    void SetUpController();
    void CreateEditor();

    DSP::CFilterProductInfo productInfo;
    PluginHost::PluginModule module;
    Steinberg::Vst::IComponent* component;
    Steinberg::Vst::IEditController* controller;
    std::unique_ptr<CVST3AudioProcessor> processor;
    std::unique_ptr<CVST3HostApplication> hostApplication;
    CVST3ComponentHandler* handler = nullptr;
    CVST3EditorAdapter* editor = nullptr;
    CVST3Presets presets;
    Steinberg::FUID classId;
    CVST3PresetFile presetFile;
};

// The kind code of the product information for a class's sub-categories text.
[[nodiscard]] int GetVST3PluginKind(std::string_view subCategories) noexcept;

// Not RT: the product information of class classId from factory: name, vendor (also the
// notice), version and kind from the extended class records, else the name only from the plain
// ones (kind 13); the factory's vendor when the class gives none. Texts are cut at their
// fields' ends.
[[nodiscard]] DSP::CFilterProductInfo ReadVST3ClassInfo(Steinberg::IPluginFactory& factory,
                                                        const Steinberg::FUID& classId);

// Not RT: starts the module at path (UTF-8), creates class classId with its controller and
// returns the adapter that owns them, or null after undoing every step; reason, when given, then
// receives one line naming the module and the cause. A class whose processor cannot be used (its
// buses claim more than a host can give) is refused with that reason. guiThread (borrowed, may
// be null) is where the processor hands parameter values to the controller.
[[nodiscard]] std::unique_ptr<CVST3PluginAdapter> LoadVST3Plugin(
    const char* path, const Steinberg::FUID& classId, Core::CCharString* reason = nullptr,
    System::IThreadInvoker* guiThread = nullptr);

// Not RT: whether the module at path offers class classId; keeps nothing alive.
[[nodiscard]] bool VST3ModuleHasClass(const char* path, const Steinberg::FUID& classId);

} // namespace Mirren::Audio::VST3Host

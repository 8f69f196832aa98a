// A hosted VST3 plug-in's component and controller wired together when the adapter is built, and
// taken apart in the reverse order when it goes.
#include "Mirren/Audio/PluginHost/VST3Host/VST3PluginAdapter.h"

#include "Mirren/Audio/PluginHost/VST3Host/VST3AudioProcessor.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3ComponentHandler.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3EditorAdapter.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostApplication.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostModule.h"

#include "Platform/RunLoop.h"

#include <public.sdk/source/common/memorystream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

namespace Mirren::Audio::VST3Host
{

namespace
{

// Builds a hosted plug-in's working set around its component and optional controller, and takes it
// apart again. The constructor connects the two, passes the component's state to the controller,
// creates the processor and then sets up what depends on it: the component handler, the editor and
// the preset list. The destructor detaches everything that refers to the plug-in's objects before
// it terminates them, and ends the module after releasing them. Without a controller, just the
// component and processor are set up.
constexpr int kKindUnspecified = 13;

// Returns a point that carries the reference added by queryInterface, which the caller must
// release, or null when the object does not offer the interface.
Steinberg::Vst::IConnectionPoint* QueryConnectionPoint(Steinberg::FUnknown* object)
{
    Steinberg::Vst::IConnectionPoint* point = nullptr;
    if (object->queryInterface(Steinberg::Vst::IConnectionPoint::iid,
                               reinterpret_cast<void**>(&point)) != Steinberg::kResultOk)
        return nullptr;
    return point;
}

} // namespace

CVST3PluginAdapter::CVST3PluginAdapter(Steinberg::Vst::IComponent* component,
                                       Steinberg::Vst::IAudioProcessor* audioProcessor,
                                       Steinberg::Vst::IEditController* controller,
                                       std::unique_ptr<CVST3HostApplication> hostApplication,
                                       const Steinberg::FUID& classId,
                                       PluginHost::PluginModule module,
                                       const DSP::CFilterProductInfo& readInfo,
                                       System::IThreadInvoker* guiThread)
    : productInfo("", "", "", "", "", kKindUnspecified), module(module), component(component),
      controller(controller), hostApplication(std::move(hostApplication)), classId(classId),
      presetFile(classId, component, controller)
{
    component->addRef();
    if (controller != nullptr)
    {
        controller->addRef();
        Connect(true);
        SendComponentState();
    }
    // Built after the controller has received the component's state, and before SetUpController,
    // which takes the address of the processor's hosted parameters.
    processor =
        std::make_unique<CVST3AudioProcessor>(audioProcessor, component, controller, guiThread);
    productInfo = readInfo;
    if (controller != nullptr)
        SetUpController();
}

CVST3PluginAdapter::~CVST3PluginAdapter()
{
    // Must run while both objects are alive and not yet terminated, since it queries each for its
    // connection point again.
    if (controller != nullptr)
        Connect(false);
    presetFile.Forget();
    // The processor member itself is destroyed after this body, when the module has already ended,
    // so its work with the plug-in has to stop here.
    processor->Shutdown();
    if (editor != nullptr)
        editor->ReleaseView();
    // The handler points into the processor's parameters and is reference counted, so it may
    // outlive this adapter if someone else still holds it.
    if (handler != nullptr)
        handler->Detach();
    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }
    component->terminate();
    component->release();
    // The adapter's references to controller and component are gone by now, as their release still
    // runs code of the module. The handler and editor released below are the host's own objects.
    EndVST3Module(module);
    if (handler != nullptr)
        handler->release();
    if (editor != nullptr)
        editor->release();
}

Plugin::IAudioProcessor* CVST3PluginAdapter::GetAudioProcessor()
{
    return processor.get();
}

Plugin::IPluginEditor* CVST3PluginAdapter::GetEditor()
{
    return editor;
}

// Connects or disconnects in both directions, and does nothing unless both sides offer a
// connection point. The controller must not be null. Each call queries fresh points and releases
// them, so none is kept between connecting and disconnecting.
void CVST3PluginAdapter::Connect(bool isConnecting)
{
    Steinberg::Vst::IConnectionPoint* const controllerPoint = QueryConnectionPoint(controller);
    if (controllerPoint == nullptr)
        return;
    Steinberg::Vst::IConnectionPoint* const componentPoint = QueryConnectionPoint(component);
    if (componentPoint != nullptr)
    {
        if (isConnecting)
        {
            controllerPoint->connect(componentPoint);
            componentPoint->connect(controllerPoint);
        }
        else
        {
            controllerPoint->disconnect(componentPoint);
            componentPoint->disconnect(controllerPoint);
        }
        componentPoint->release();
    }
    controllerPoint->release();
}

void CVST3PluginAdapter::SendComponentState()
{
    Steinberg::MemoryStream stream;
    if (component->getState(&stream) != Steinberg::kResultOk)
        return;
    Steinberg::int64 position = 0;
    // getState leaves the stream positioned after the bytes it wrote; without the rewind the
    // controller would start reading at the end.
    if (stream.seek(0, Steinberg::IBStream::kIBSeekSet, &position) != Steinberg::kResultOk)
        return;
    controller->setComponentState(&stream);
}

void CVST3PluginAdapter::SetUpController()
{
    // The new object's first reference belongs to this adapter and is given up in the destructor.
    handler = new CVST3ComponentHandler(&processor->GetHostedParameters());
    controller->setComponentHandler(handler);
    Steinberg::Vst::IEditController2* controller2 = nullptr;
    if (controller->queryInterface(Steinberg::Vst::IEditController2::iid,
                                   reinterpret_cast<void**>(&controller2)) ==
            Steinberg::kResultOk &&
        controller2 != nullptr)
    {
        controller2->setKnobMode(Steinberg::Vst::kLinearMode);
        controller2->release();
    }
    // The editor and the presets come after the handler is installed, so the controller already
    // has it when its view is created, and the preset list can be given it.
    CreateEditor();
    BuildVST3PresetList(controller, handler, presets);
}

void CVST3PluginAdapter::CreateEditor()
{
    Steinberg::IPlugView* const view = controller->createView(Steinberg::Vst::ViewType::kEditor);
    if (view == nullptr)
        return;
    // If the view does not support this platform type, editor stays null and GetEditor reports
    // that there is none.
    if (view->isPlatformTypeSupported(CVST3EditorAdapter::kPlatformType) == Steinberg::kResultOk)
        editor = new CVST3EditorAdapter(view, Platform::GetRunLoop());
    // Drops the reference from createView in either case, so an editor keeps the view alive only
    // through a reference of its own.
    view->release();
}

} // namespace Mirren::Audio::VST3Host

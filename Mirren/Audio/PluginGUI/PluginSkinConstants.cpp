// The plug-in's skin constants, read from its GUI connections.
#include "Mirren/Audio/PluginGUI/PluginSkinConstants.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/Plugin/AudioEngineControl.h"
#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Audio/Plugin/MTRefCountCaptureObjectFactories.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"

#include <string>

namespace Mirren::Audio::Plugin
{

namespace
{

// Decimal, whatever the process's locale.
std::string CountText(int count)
{
    return std::to_string(count);
}

// Works for any collection type with a GetCount that converts to int, which lets parameters,
// strings, curves, surfaces and properties share it. A null collection gives "0", so its constant
// is still defined.
template<class Collection>
std::string CountOf(const Collection* collection)
{
    return collection != nullptr ? CountText(collection->GetCount()) : "0";
}

const char* FlagText(bool isSet)
{
    return isSet ? "1" : "0";
}

// A missing text of a description reads as empty.
const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

} // namespace

void DefinePluginSkinConstants(const IPluginGUIConnections& connections,
                               Containers::INamedAttributes& sink)
{
    // Without configurations these two names stay undefined, unlike the object counts below, which
    // fall back to "0".
    if (const DSP::IProcessInfo* configurations = connections.GetIOConfigurations())
    {
        // The text is a temporary that lives until the end of this call, so sink has to copy what
        // it wants to keep. The same holds for the counts below.
        sink.SetValue("PLUGIN_AUDIO_INPUTS_COUNT",
                      CountText(configurations->GetInputsInfo().GetCount()).c_str());
        sink.SetValue("PLUGIN_AUDIO_OUTPUTS_COUNT",
                      CountText(configurations->GetOutputsInfo().GetCount()).c_str());
    }
    if (const DSP::IConstFilterProductInfo* product = connections.GetProductInfo())
    {
        // A product without one of these texts still defines the constant, with an empty value,
        // and sink is not handed a null pointer.
        sink.SetValue("PLUGIN_NAME", TextOrEmpty(product->GetName()));
        sink.SetValue("PLUGIN_VERSION", TextOrEmpty(product->GetVersion()));
        sink.SetValue("PLUGIN_COPYRIGHT", TextOrEmpty(product->GetCopyright()));
        sink.SetValue("PLUGIN_MANUFACTURER", TextOrEmpty(product->GetVendor()));
    }
    if (const IAudioPluginDataPath* paths = connections.GetDataPaths())
    {
        sink.SetValue("PLUGIN_USER_DOCUMENTS_PATH", paths->GetUserFolderPath());
        sink.SetValue("PLUGIN_USER_DATA_PATH", paths->GetPreferencesFolderPath());
        sink.SetValue("PLUGIN_DATA_PATH", paths->GetDataFolderPath());
    }
    // The counts are taken at this moment. A collection that grows later does not change the text
    // already handed to sink; that takes another call.
    sink.SetValue("PLUGIN_INPUT_PARAMS_COUNT", CountOf(connections.GetInputParameters()).c_str());
    sink.SetValue("PLUGIN_INPUT_STRINGS_COUNT", CountOf(connections.GetInputStrings()).c_str());
    sink.SetValue("PLUGIN_INPUT_CURVES_COUNT", CountOf(connections.GetInputCurves()).c_str());
    sink.SetValue("PLUGIN_INPUT_SURFACES_COUNT", CountOf(connections.GetInputSurfaces()).c_str());
    sink.SetValue("PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT",
                  CountOf(connections.GetInputProperties()).c_str());
    sink.SetValue("PLUGIN_OUTPUT_PARAMS_COUNT",
                  CountOf(connections.GetOutputParameters()).c_str());
    // Private outputs have a count of their own and are not added to the output parameters' count
    // above.
    sink.SetValue("PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT",
                  CountOf(connections.GetPrivateOutputs()).c_str());
    sink.SetValue("PLUGIN_OUTPUT_STRINGS_COUNT", CountOf(connections.GetOutputStrings()).c_str());
    sink.SetValue("PLUGIN_OUTPUT_CURVES_COUNT", CountOf(connections.GetOutputCurves()).c_str());
    sink.SetValue("PLUGIN_OUTPUT_SURFACES_COUNT",
                  CountOf(connections.GetOutputSurfaces()).c_str());
    sink.SetValue("PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT",
                  CountOf(connections.GetOutputProperties()).c_str());
    sink.SetValue("PLUGIN_FORMAT", TextOrEmpty(connections.GetFormatName()));
    // Whether a meter exists is all that is asked; the meter itself is not read.
    sink.SetValue("PLUGIN_HAS_CPU_METER", FlagText(connections.GetCPUMeter() != nullptr));
    IAudioEngineControl* engine = connections.GetAudioEngineControl();
    // Two conditions must hold, an engine and a transport control in it. The test for the engine
    // comes first because a null one cannot be asked for its transport.
    sink.SetValue("PLUGIN_HAS_TRANSPORT_CONTROL",
                  FlagText(engine != nullptr && engine->GetTransportControl() != nullptr));
    // Asks for the selectable value, not for the configurations used at the top, so this flag can
    // be "0" while the channel counts are defined.
    sink.SetValue("PLUGIN_HAS_AUDIO_IO_CONFIG",
                  FlagText(connections.GetIOConfigurationValue() != nullptr));
}

} // namespace Mirren::Audio::Plugin

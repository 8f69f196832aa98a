// The "PLUGIN_" skin constants, in their order, for a connected plug-in and for connections that
// give nothing, and the features the flags report.
#include "Mirren/Audio/PluginGUI/PluginSkinConstants.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/AudioEngineControl.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/ConstMTCaptureObjectFactories.h"
#include "Mirren/Audio/Plugin/CpuMeter.h"
#include "Mirren/Audio/Plugin/GUIConnections.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"

#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"
#include "tests/Mirren/Audio/PluginGUI/EngineControlDouble.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using SkinConstants = std::vector<std::pair<std::string, std::string>>;

// Keeps every definition in the order it came.
class CRecordingConstants final : public Containers::CNamedAttributes
{
public:
    // Records the definition first and then hands it on to the base class, so a test can compare
    // the whole sequence through the vector or look one constant up by name with GetValue.
    void SetValue(const char* name, const char* value) override
    {
        // A std::string must not be built from a null pointer, so null is recorded as "(null)".
        // That also keeps it apart from an empty value: the "" expected for PLUGIN_FORMAT would
        // not match a null.
        defined.emplace_back(name, value != nullptr ? value : "(null)");
        Containers::CNamedAttributes::SetValue(name, value);
    }
    // A vector of pairs rather than a map, so a constant defined twice or out of turn makes the
    // comparison fail.
    SkinConstants defined;
};

using CConstantsEngineControl = Testing::CEngineControlDouble;

// Each call fills a fresh sink, so the list holds what one run defined and nothing from an earlier
// one.
SkinConstants DefineConstantsOf(const IPluginGUIConnections& connections)
{
    CRecordingConstants sink;
    DefinePluginSkinConstants(connections, sink);
    return sink.defined;
}

TEST(PluginSkinConstantsTest, AConnectedPluginDefinesEveryConstantInOrder)
{
    // Declared before the plug-in built on it, so it is destroyed after it.
    Testing::CPluginTestHome home;
    ASSERT_TRUE(home.IsReady());
    Testing::CStatePlugin plugin(home);
    CAudioPluginInternalsBase& internals = *plugin.internals;
    internals.ConnectPluginObjects(plugin.inputs.get(), plugin.outputs.get(), nullptr, nullptr);
    CGUIConnections connections = internals.GetGUIConnections();
    const DSP::CFilterProductInfo product("Vendor", "Name", "2.1", "(c) Maker", "", 13);
    connections.productInfo = &product;
    connections.cpuMeter = &internals;
    // Only the address of this byte is used, as a transport pointer that is not null. No object
    // stands behind it, so the code under test may check the pointer but must not call through it.
    char transportStandIn = 0;
    CConstantsEngineControl engine(reinterpret_cast<ITransportControl*>(&transportStandIn));
    connections.audioEngineControl = &engine;

    const IAudioPluginDataPath& paths = plugin.config.GetFilePaths();
    // Counts taken from the live collections keep the expectation valid when the fixture gains
    // parameters; the literal numbers in the list are fixed on purpose.
    const auto count = [](const auto& collection) { return std::to_string(collection.GetCount()); };
    const SkinConstants expected = {
        // The main set of the I/O configurations holds as many channels as the largest.
        {"PLUGIN_AUDIO_INPUTS_COUNT", "2"},
        {"PLUGIN_AUDIO_OUTPUTS_COUNT", "2"},
        {"PLUGIN_NAME", "Name"},
        {"PLUGIN_VERSION", "2.1"},
        {"PLUGIN_COPYRIGHT", "(c) Maker"},
        {"PLUGIN_MANUFACTURER", "Vendor"},
        {"PLUGIN_USER_DOCUMENTS_PATH", paths.GetUserFolderPath()},
        {"PLUGIN_USER_DATA_PATH", paths.GetPreferencesFolderPath()},
        {"PLUGIN_DATA_PATH", paths.GetDataFolderPath()},
        {"PLUGIN_INPUT_PARAMS_COUNT", count(*plugin.inputs)},
        {"PLUGIN_INPUT_STRINGS_COUNT", count(internals.GetInputStrings())},
        {"PLUGIN_INPUT_CURVES_COUNT", "1"},
        {"PLUGIN_INPUT_SURFACES_COUNT", count(internals.GetInputSurfaces())},
        {"PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", "2"},
        {"PLUGIN_OUTPUT_PARAMS_COUNT", count(*plugin.outputs)},
        {"PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", count(internals.GetPrivateOutputs())},
        {"PLUGIN_OUTPUT_STRINGS_COUNT", count(internals.GetOutputStrings())},
        {"PLUGIN_OUTPUT_CURVES_COUNT", count(internals.GetOutputCurves())},
        {"PLUGIN_OUTPUT_SURFACES_COUNT", count(internals.GetOutputSurfaces())},
        {"PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", count(internals.GetOutputCustomProperties())},
        {"PLUGIN_FORMAT", "VST3"},
        {"PLUGIN_HAS_CPU_METER", "1"},
        {"PLUGIN_HAS_TRANSPORT_CONTROL", "1"},
        {"PLUGIN_HAS_AUDIO_IO_CONFIG", "1"},
    };
    // Vector equality covers names, values, order and number of entries at once, so a new constant
    // has to be added to the list at its exact place.
    EXPECT_EQ(DefineConstantsOf(connections), expected);
    // Both sides of the comparison above derive this count from the same collection, so an empty
    // one would match as "0" and prove nothing.
    EXPECT_NE(count(*plugin.inputs), "0");
}

TEST(PluginSkinConstantsTest, ConnectionsThatGiveNothingStillDefineTheCountsAndFlags)
{
    // 15 entries against the 24 of a connected plug-in: the two audio channel counts, the four
    // product texts and the three paths are left out altogether, not defined as empty.
    const SkinConstants expected = {
        {"PLUGIN_INPUT_PARAMS_COUNT", "0"},
        {"PLUGIN_INPUT_STRINGS_COUNT", "0"},
        {"PLUGIN_INPUT_CURVES_COUNT", "0"},
        {"PLUGIN_INPUT_SURFACES_COUNT", "0"},
        {"PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", "0"},
        {"PLUGIN_OUTPUT_PARAMS_COUNT", "0"},
        {"PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", "0"},
        {"PLUGIN_OUTPUT_STRINGS_COUNT", "0"},
        {"PLUGIN_OUTPUT_CURVES_COUNT", "0"},
        {"PLUGIN_OUTPUT_SURFACES_COUNT", "0"},
        {"PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", "0"},
        {"PLUGIN_FORMAT", ""},
        {"PLUGIN_HAS_CPU_METER", "0"},
        {"PLUGIN_HAS_TRANSPORT_CONTROL", "0"},
        {"PLUGIN_HAS_AUDIO_IO_CONFIG", "0"},
    };
    EXPECT_EQ(DefineConstantsOf(CGUIConnections()), expected);
}

TEST(PluginSkinConstantsTest, TheFlagsFollowTheEngineAndTheSelectedConfigurationAlone)
{
    CGUIConnections connections;
    // The engine is there but has no transport to give, so the flag expected below has to come
    // from the transport pointer and not from the engine's presence.
    CConstantsEngineControl engine(nullptr);
    connections.audioEngineControl = &engine;
    // A selected configuration value without a list of configurations.
    connections.ioConfigurationValue = reinterpret_cast<Core::TIValue<int>*>(&engine);
    // The sink is kept here, instead of calling DefineConstantsOf, because the checks look
    // constants up by name.
    CRecordingConstants sink;
    DefinePluginSkinConstants(connections, sink);
    EXPECT_STREQ(sink.GetValue("PLUGIN_HAS_TRANSPORT_CONTROL"), "0");
    // The selected value is the engine's address cast to another type, so this flag may rest only
    // on the pointer not being null; reading a value through it would be undefined.
    EXPECT_STREQ(sink.GetValue("PLUGIN_HAS_AUDIO_IO_CONFIG"), "1");
    // Null means the name was never defined, which differs from a count of "0": without a list of
    // configurations there are no channels to count, though the flag above is set.
    EXPECT_EQ(sink.GetValue("PLUGIN_AUDIO_INPUTS_COUNT"), nullptr);
    EXPECT_EQ(sink.GetValue("PLUGIN_AUDIO_OUTPUTS_COUNT"), nullptr);
}

} // namespace
} // namespace Mirren::Audio::Plugin

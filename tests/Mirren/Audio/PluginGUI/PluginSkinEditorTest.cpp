// The skin editor of a plug-in hosted in a slot: built hosted, at its scale and connected to the
// plug-in's description, configurations and parameters; the same plug-in again connects nothing,
// another reconnects, none disconnects; the framework's host opens it through its editor.
#include "Mirren/Audio/PluginGUI/PluginSkinEditor.h"

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Platform/Headless/Desktop.h"

#include "tests/Mirren/Audio/PluginGUI/SkinGUITestSupport.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::Plugin::Testing
{
namespace
{

// A hosted plug-in: a description and, unless told otherwise, a processor with parameters and
// configurations.
class CSkinEditorHostedPlugin final : public IAudioPlugin
{
public:
    // Offers only what the editor is expected to pick up, its configurations and its parameters;
    // the audio side does nothing.
    class CProcessor final : public IAudioProcessor
    {
    public:
        [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override
        {
            // Null on purpose of the double: the configurations the tests look for come from
            // GetProcessInfo() instead.
            return nullptr;
        }
        [[nodiscard]] int32_t GetTailLength() const noexcept override { return 0; }
        [[nodiscard]] int32_t GetLatency() const noexcept override { return 0; }
        void Process(const DSP::CProcessContext&) noexcept override {}
        [[nodiscard]] const DSP::IProcessInfo* GetProcessInfo() const noexcept override
        {
            return &configurations;
        }
        [[nodiscard]] Parameters* GetParameters() override { return &params; }

        // Public, like the members of the plug-in itself, because the tests compare addresses: the
        // editor has to show these very objects, not equal ones.
        DSP::CProcessInfo configurations;
        CSkinGUITestParams params{3};
    };

    explicit CSkinEditorHostedPlugin(const char* name, bool hasProcessor = true)
        : info("Halvern Audio", name, "1.0", "", "", 0), hasProcessor(hasProcessor)
    {
    }
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return &info;
    }
    [[nodiscard]] IAudioProcessor* GetAudioProcessor() override
    {
        // The processor member exists in either case; the flag only decides whether it is handed
        // out.
        return hasProcessor ? &processor : nullptr;
    }

    DSP::CFilterProductInfo info;
    CProcessor processor;
    bool hasProcessor;
};

// Counts the connections handed to the skin editor after its construction.
class CCountingSkinEditor final : public CPluginSkinEditor
{
public:
    using CPluginSkinEditor::CPluginSkinEditor;
    // Counts the call and passes it on, so the editor behaves as usual. While the base constructor
    // runs, a virtual call cannot reach this override, so a connection made there is not counted.
    void SetConnections(IPluginGUIConnections* connections) override
    {
        // The conditional yields one of the two members itself, so the increment lands on the
        // chosen counter.
        ++(connections != nullptr ? connects : disconnects);
        CPluginSkinEditor::SetConnections(connections);
    }
    int connects = 0;
    int disconnects = 0;
};

class PluginSkinEditorTest : public ::testing::Test
{
protected:
    // The headless desktop is shared by the whole process; each test starts from a reset one.
    void SetUp() override { Platform::Headless::Reset(); }
};

// The constructor alone must do the whole set-up: no SetPlugin() or SetConnections() call is made
// before the checks.
TEST_F(PluginSkinEditorTest, ItIsBuiltHostedAtItsScaleAndConnectedToThePlugin)
{
    // Declared before the editor so that it is destroyed after it; the editor's connections point
    // into the plug-in.
    CSkinEditorHostedPlugin plugin("Delay");
    CPluginSkinEditor editor(&plugin, 1.5);
    EXPECT_TRUE(editor.IsHostedEditor());
    EXPECT_DOUBLE_EQ(editor.GetSkinChoice().GetScaleFactor(), 1.5);
    EXPECT_EQ(editor.GetPlugin(), &plugin);
    const CGUIConnections& objects = editor.GetConnections();
    EXPECT_EQ(objects.GetProductInfo(), &plugin.info);
    EXPECT_EQ(objects.GetIOConfigurations(), &plugin.processor.configurations);
    EXPECT_EQ(objects.GetInputParameters(), &plugin.processor.params);
    // The rest keeps the record's defaults.
    EXPECT_EQ(objects.GetPresetsManager(), nullptr);
    EXPECT_EQ(objects.GetPeriodicCommand(), nullptr);
    // The host does not see the GUI directly but an adapter, which has to lead back to this same
    // editor. The upcast gives the address of the editor's IPluginGUI part, which is what GetGUI()
    // refers to and may differ from the address of the whole object.
    auto* const adapter = dynamic_cast<CPluginEditor*>(&editor.GetEditor());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(&adapter->GetGUI(), static_cast<IPluginGUI*>(&editor));
}

// A null processor must be tolerated: the description is still connected, and the two objects that
// come from the processor stay null.
TEST_F(PluginSkinEditorTest, APluginWithoutProcessorGivesItsDescriptionAlone)
{
    CSkinEditorHostedPlugin plugin("Silent", false);
    CPluginSkinEditor editor(&plugin, 1.0);
    EXPECT_EQ(editor.GetConnections().GetProductInfo(), &plugin.info);
    EXPECT_EQ(editor.GetConnections().GetIOConfigurations(), nullptr);
    EXPECT_EQ(editor.GetConnections().GetInputParameters(), nullptr);
}

// SetPlugin() compares with the current plug-in before it touches the connections, and the table
// walks through the transitions one after another on a single editor.
TEST_F(PluginSkinEditorTest, OnlyAChangeOfPluginReachesTheSkin)
{
    CSkinEditorHostedPlugin first("First");
    CSkinEditorHostedPlugin second("Second");
    // Starts without a plug-in, so setting none in the first row is already a repetition and must
    // count nothing.
    CCountingSkinEditor editor(nullptr, 1.0);
    EXPECT_EQ(editor.GetPlugin(), nullptr);
    const struct
    {
        const char* name;
        IAudioPlugin* plugin;
        // Both counts are totals over all rows so far. Going from first to second raises connects
        // from 1 to 2 and leaves disconnects at 0: the new connections replace the old ones with
        // no disconnection between.
        int connects;
        int disconnects;
        // The description the skin sees after the step; null once disconnected, so no pointer to
        // the former plug-in's description is left there.
        const DSP::IConstFilterProductInfo* shown;
    } kSteps[] = {
        {"none while none", nullptr, 0, 0, nullptr},
        {"first", &first, 1, 0, &first.info},
        {"first again", &first, 1, 0, &first.info},
        {"second", &second, 2, 0, &second.info},
        {"none", nullptr, 2, 1, nullptr},
        {"none again", nullptr, 2, 1, nullptr},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.name);
        editor.SetPlugin(step.plugin);
        EXPECT_EQ(editor.GetPlugin(), step.plugin);
        EXPECT_EQ(editor.connects, step.connects);
        EXPECT_EQ(editor.disconnects, step.disconnects);
        EXPECT_EQ(editor.GetConnections().GetProductInfo(), step.shown);
    }
}

} // namespace
} // namespace Mirren::Audio::Plugin::Testing

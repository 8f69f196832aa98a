// The GUI connections record: copying from any connections, resetting, and the bounded format
// name.
#include "Mirren/Audio/Plugin/GUIConnections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

// Distinct addresses that stand for plug-in objects; never dereferenced.
char gGUIConnectionsObjects[64];

// Turns an index into a pointer of the wanted type, with a different address for each index. The
// index must stay below 64, the size of the array. T may be const or void, as the address is only
// stored and compared.
template<typename T>
T* GUIConnectionsObject(int index)
{
    return reinterpret_cast<T*>(&gGUIConnectionsObjects[index]);
}

// Every entry set to its own address, the options changed from their defaults.
CGUIConnections FilledGUIConnections()
{
    CGUIConnections record;
    // Counts up once per pointer entry. The 35 entries use the indexes 0 to 34, so no two share an
    // address and the array is not exceeded. A new entry should take its address the same way.
    int next = 0;
    record.productInfo = GUIConnectionsObject<const DSP::IConstFilterProductInfo>(next++);
    record.packageInfo = GUIConnectionsObject<const IPackageInfo>(next++);
    record.ioConfigurations = GUIConnectionsObject<const DSP::IProcessInfo>(next++);
    record.SetFormatName("VST3");
    record.ioConfigurationValue = GUIConnectionsObject<Core::TIValue<int>>(next++);
    record.processingValues = GUIConnectionsObject<const CAudioPluginPublishedValues>(next++);
    record.inputParameters = GUIConnectionsObject<InputParamValues>(next++);
    record.inputStrings = GUIConnectionsObject<Internals::InputStrings>(next++);
    record.inputCurves = GUIConnectionsObject<Internals::InputCurves>(next++);
    record.inputSurfaces = GUIConnectionsObject<Internals::InputSurfaces>(next++);
    record.inputProperties = GUIConnectionsObject<Internals::InputCustomProperties>(next++);
    record.outputParameters = GUIConnectionsObject<const OutputParamValues>(next++);
    record.privateOutputs = GUIConnectionsObject<const OutputParamValues>(next++);
    record.outputStrings = GUIConnectionsObject<Internals::OutputStrings>(next++);
    record.outputCurves = GUIConnectionsObject<Internals::OutputCurves>(next++);
    record.outputSurfaces = GUIConnectionsObject<Internals::OutputSurfaces>(next++);
    record.outputProperties = GUIConnectionsObject<Internals::OutputCustomProperties>(next++);
    record.pluginModel = GUIConnectionsObject<IAudioPluginModel>(next++);
    record.presetStateObject = GUIConnectionsObject<Serialization::ISerializable>(next++);
    record.historyManager = GUIConnectionsObject<Serialization::IHistoryManager>(next++);
    record.midiController = GUIConnectionsObject<CMIDIController>(next++);
    record.midiControllerInfo = GUIConnectionsObject<const DataModel::IConstObjectInfo>(next++);
    record.defaultSettings = GUIConnectionsObject<CAudioPluginDefaultSettings>(next++);
    record.inputUsesGlobalSettings = GUIConnectionsObject<Core::TIValue<bool>>(next++);
    record.outputUsesGlobalSettings = GUIConnectionsObject<Core::TIValue<bool>>(next++);
    record.programChangeChannel = GUIConnectionsObject<Core::TIValue<int>>(next++);
    record.cycleInBank = GUIConnectionsObject<Core::TIValue<bool>>(next++);
    record.presetsManager = GUIConnectionsObject<IPresetsManager>(next++);
    record.dataPaths = GUIConnectionsObject<const IAudioPluginDataPath>(next++);
    // Each of the four options gets a value other than its default, so a copy that skipped the
    // options would show: the defaults are true, 128, false and false.
    record.options.storeStateInHost = false;
    record.options.historyDepth = 7;
    record.options.cpuMeterEnabled = true;
    record.options.audioIOConfigurationEnabled = true;
    record.periodicCommand = GUIConnectionsObject<Core::ICommand>(next++);
    record.customPropertyInitFactory =
        GUIConnectionsObject<DataModel::Objects::IPostCreateCallBackFactory>(next++);
    record.processingState = GUIConnectionsObject<ICustomPropertyFactory>(next++);
    record.audioEngineControl = GUIConnectionsObject<IAudioEngineControl>(next++);
    record.editorState = GUIConnectionsObject<IConnectNotify>(next++);
    record.cpuMeter = GUIConnectionsObject<ICpuMeter>(next++);
    record.guiExtra = GUIConnectionsObject<void>(next++);
    return record;
}

// Every pointer getter's result, in the getters' order.
std::vector<const void*> GUIConnectionsEntries(const IPluginGUIConnections& record)
{
    // Converting to const void* lets entries of unrelated types be compared in one list. A getter
    // added to the interface has to be added here too, or the tests below will not notice it.
    return {record.GetProductInfo(),
            record.GetPackageInfo(),
            record.GetIOConfigurations(),
            record.GetIOConfigurationValue(),
            record.GetProcessingValues(),
            record.GetInputParameters(),
            record.GetInputStrings(),
            record.GetInputCurves(),
            record.GetInputSurfaces(),
            record.GetInputProperties(),
            record.GetOutputParameters(),
            record.GetPrivateOutputs(),
            record.GetOutputStrings(),
            record.GetOutputCurves(),
            record.GetOutputSurfaces(),
            record.GetOutputProperties(),
            record.GetPluginModel(),
            record.GetPresetStateObject(),
            record.GetHistoryManager(),
            record.GetMIDIController(),
            record.GetMIDIControllerInfo(),
            record.GetDefaultSettings(),
            record.GetInputUsesGlobalSettings(),
            record.GetOutputUsesGlobalSettings(),
            record.GetProgramChangeChannel(),
            record.GetCycleInBank(),
            record.GetPresetsManager(),
            record.GetDataPaths(),
            record.GetPeriodicCommand(),
            record.GetCustomPropertyInitFactory(),
            record.GetProcessingState(),
            record.GetAudioEngineControl(),
            record.GetEditorState(),
            record.GetCPUMeter(),
            record.GetGUIExtra()};
}

// Connections of another implementation, whose format name is longer than the record keeps.
class CLongFormatNameConnections final : public CGUIConnections
{
public:
    // 300 characters exceed the 255 that a record keeps, so copying from this source must shorten
    // the name.
    CLongFormatNameConnections() : name(300, 'x') {}
    // The long name exists only behind this getter, while the record inherited from the base keeps
    // its empty name. A copy that read the base's storage instead of calling the getter would come
    // out empty.
    [[nodiscard]] const char* GetFormatName() const override { return name.c_str(); }

private:
    std::string name;
};

// Shared by the tests of a fresh record and of a reset one, so that both are held to the same
// defaults.
void ExpectDefaultGUIConnectionsOptions(const CAudioPluginOptions& options)
{
    EXPECT_TRUE(options.storeStateInHost);
    EXPECT_EQ(options.historyDepth, 128);
    EXPECT_TRUE(options.skinChoiceEnabled);
    EXPECT_EQ(options.defaultPresetMode, 2);
    // Gathering the flags in an array lets a failure report its position. The order must match the
    // expected list below.
    const bool bytes[] = {options.cpuMeterEnabled,
                          options.reserved2,
                          options.reserved3,
                          options.reserved4,
                          options.reserved5,
                          options.reserved6,
                          options.customPropertiesOnMainThread,
                          options.hostRequestsOnMainThread};
    // Among these eight, only reserved2 and reserved4, at positions 1 and 3, start as true.
    const bool expected[] = {false, true, false, true, false, false, false, false};
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ(bytes[index], expected[index]) << "byte " << index;
    EXPECT_FALSE(options.audioIOConfigurationEnabled);
    EXPECT_EQ(options.selfPluginText, nullptr);
}

// Establishes the starting state that the reset test later expects to get back.
TEST(GUIConnectionsTest, AFreshRecordHoldsNullsAnEmptyNameAndTheDefaultOptions)
{
    const CGUIConnections record;
    for (const void* entry : GUIConnectionsEntries(record))
        EXPECT_EQ(entry, nullptr);
    EXPECT_STREQ(record.GetFormatName(), "");
    ExpectDefaultGUIConnectionsOptions(record.GetOptions());
}

// Shallow means that the copy holds the same addresses as the source. Since the entries point at
// bytes that are not real objects, a copy that looked inside them could not work.
TEST(GUIConnectionsTest, CopyFromTakesEveryEntryShallowly)
{
    const CGUIConnections source = FilledGUIConnections();
    CGUIConnections copy;
    copy.CopyFrom(&source);
    const std::vector<const void*> expected = GUIConnectionsEntries(source);
    const std::vector<const void*> actual = GUIConnectionsEntries(copy);
    // Stops the test on a length mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index)
    {
        // Guards the comparison that follows: an entry left null in the source would match a null
        // in the copy and hide that it was not copied.
        EXPECT_NE(expected[index], nullptr) << index;
        // As every address is distinct, two entries swapped during copying also fail here, not
        // just missing ones.
        EXPECT_EQ(actual[index], expected[index]) << index;
    }
    EXPECT_STREQ(copy.GetFormatName(), "VST3");
    // Compares the two pointers, not the text. The copy must hold the name in its own storage, so
    // that it does not depend on the source staying alive.
    EXPECT_NE(copy.GetFormatName(), source.GetFormatName());
    EXPECT_FALSE(copy.GetOptions().storeStateInHost);
    EXPECT_EQ(copy.GetOptions().historyDepth, 7);
    EXPECT_TRUE(copy.GetOptions().cpuMeterEnabled);
    EXPECT_TRUE(copy.GetOptions().audioIOConfigurationEnabled);
}

TEST(GUIConnectionsTest, CopyFromNullResetsEverything)
{
    // Starts from a full record, since resetting a fresh one would change nothing and prove
    // nothing.
    CGUIConnections record = FilledGUIConnections();
    record.CopyFrom(nullptr);
    for (const void* entry : GUIConnectionsEntries(record))
        EXPECT_EQ(entry, nullptr);
    EXPECT_STREQ(record.GetFormatName(), "");
    ExpectDefaultGUIConnectionsOptions(record.GetOptions());
}

// Checks the limit from both sides: 300 bytes are cut to 255 when copied, and a name of exactly
// 255 is kept whole.
TEST(GUIConnectionsTest, AFormatNameKeepsAtMost255Bytes)
{
    const CLongFormatNameConnections source;
    CGUIConnections copy;
    copy.CopyFrom(&source);
    EXPECT_EQ(std::string(copy.GetFormatName()), std::string(255, 'x'));
    // A null name clears the record's text, so the 255 characters copied before must be gone.
    copy.SetFormatName(nullptr);
    EXPECT_STREQ(copy.GetFormatName(), "");
    // The temporary string ends with this statement, so the record must have copied the characters
    // for the next line to read them.
    copy.SetFormatName(std::string(255, 'y').c_str());
    EXPECT_EQ(std::string(copy.GetFormatName()), std::string(255, 'y'));
}

} // namespace
} // namespace Mirren::Audio::Plugin

// The common base of plug-in slot values: the slot settings' stored form (full and incremental
// streams), the oversampling change that reloads, the interface answers, equality, the shell
// chooser and the load error text; and the stored form of the slot's channel map.
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"
#include "Mirren/Audio/DSP/AutoAudioIOMappingFactory.h"
#include "Mirren/Audio/DSP/BusInfo.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Audio/PluginHost/PluginSlotDialogs.h"
#include "Mirren/Audio/PluginHost/PluginValueFactory.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/PluginHost/BinaryRecordRoundTrip.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using Serialization::CMemDataObject;

// A slot value whose state is only the slot settings; counts its reloads.
class CSettingsOnlySlotValue : public CAudioPluginPropertyValue
{
public:
    // Only counts, so the tests can tell a setting that calls for a reload from one that does not.
    void Reload() override { ++reloads; }
    void GetPluginName(Core::CCharString& name) const override { name = "settings"; }
    // The caller owns the copy, which also takes over the counters as they stand.
    [[nodiscard]] IDynamicPropertyValue* Clone() const override
    {
        return new CSettingsOnlySlotValue(*this);
    }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
        return SerializeSlotSettings(stream);
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override
    {
        // The base answers whether the settings differ in a way that matters for loading, not
        // whether reading failed, so the answer is kept aside for the tests.
        lastChanged = DeserializeSlotSettings(stream);
        return true;
    }
    using CAudioPluginPropertyValue::IsSlotPartEqual;
    using CAudioPluginPropertyValue::SetPlugin;

    int reloads = 0;
    bool lastChanged = false;
};

// Calls itself incremental, so an entry it lacks means "unchanged" instead of "default".
class CIncrementalRecord : public CMemDataObject
{
public:
    [[nodiscard]] bool IsIncremental() const override { return true; }
};

TEST(PluginSlotValueTest, MissingOptionsTakeTheirDefaultsInAFullStreamAndStayInAnIncrementalOne)
{
    CSettingsOnlySlotValue value;
    // Both options are moved off their defaults first, so that falling back to them can be seen.
    value.SetInfiniteTail(true);
    value.SetLatency(64);
    CMemDataObject full;
    // The record holds the ratio alone; tail and latency are the missing entries.
    ASSERT_TRUE(full.WriteDouble("oversamplingRatio", 1.0));
    ASSERT_TRUE(value.DeSerialize(full));
    EXPECT_FALSE(value.IsInfiniteTail());
    // -1 is the latency of a value on which none was set.
    EXPECT_EQ(value.GetLatency(), -1);

    value.SetInfiniteTail(true);
    value.SetLatency(64);
    value.SetOversampling(4.0, 2);
    // Left empty, so every setting must survive the read and no change may be reported.
    CIncrementalRecord incremental;
    ASSERT_TRUE(value.DeSerialize(incremental));
    EXPECT_TRUE(value.IsInfiniteTail());
    EXPECT_EQ(value.GetLatency(), 64);
    EXPECT_EQ(value.GetOversamplingRatio(), 4.0);
    EXPECT_EQ(value.GetOversamplingQuality(), 2);
    EXPECT_FALSE(value.lastChanged);
}

// A stored ratio sizes the oversampled streams: one the menu does not offer is held to the
// largest offered below it (the lowest for none), with a message.
TEST(PluginSlotValueTest, AStoredOversamplingRatioIsHeldToTheOfferedOnes)
{
    const struct
    {
        // 3.0 lies between two offered ratios and drops to 2.0, anything above 16 ends at 16, and
        // zero, negative values and NaN end at 1.0. Rows with equal numbers are offered ratios
        // that must pass unchanged.
        double stored;
        double used;
    } kCases[] = {{256.0, 16.0},
                  {1000.0, 16.0},
                  {1e300, 16.0},
                  {3.0, 2.0},
                  {0.0, 1.0},
                  {-4.0, 1.0},
                  {std::numeric_limits<double>::quiet_NaN(), 1.0},
                  {-std::numeric_limits<double>::infinity(), 1.0},
                  {8.0, 8.0},
                  {16.0, 16.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.stored);
        CSettingsOnlySlotValue value;
        // Starts from 4.0, which no row expects, so a ratio left over from before the read cannot
        // pass.
        value.SetOversampling(4.0, 1);
        CMemDataObject record;
        ASSERT_TRUE(record.WriteDouble("oversamplingRatio", c.stored));
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(value.DeSerialize(record));
        // Fetching the text also ends the capture, which has to happen before the next round can
        // start another.
        const std::string message = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(value.GetOversamplingRatio(), c.used);
        // A message is due exactly when the ratio was altered. NaN compares unequal to everything,
        // so its row expects one as well.
        EXPECT_EQ(message.find("oversampling ratio") != std::string::npos, c.used != c.stored);
    }
}

TEST(PluginSlotValueTest, ReadingBackItsOwnSettingsReportsNoChangeAndAnotherMapDoes)
{
    CSettingsOnlySlotValue value;
    DSP::CProcessorIOMap map;
    map.SetInputs(2, {1, 0});
    map.SetOutputs(1, {0});
    map.SetMuteUnusedChannels(true);
    value.SetIOMap(map);
    value.SetOversampling(2.0, 0);
    value.SetLatency(10);
    CMemDataObject record;
    ASSERT_TRUE(value.Serialize(record));

    // Has the same map and oversampling as the record but not its latency of 10. The latency is
    // taken over all the same, yet does not count as a change.
    CSettingsOnlySlotValue same;
    same.SetIOMap(map);
    same.SetOversampling(2.0, 0);
    ASSERT_TRUE(same.DeSerialize(record));
    EXPECT_FALSE(same.lastChanged);
    EXPECT_EQ(same.GetLatency(), 10);

    // Starts from the defaults, so both the map and the ratio differ.
    CSettingsOnlySlotValue other;
    ASSERT_TRUE(other.DeSerialize(record));
    EXPECT_TRUE(other.lastChanged);
    EXPECT_TRUE(other.GetIOMap() == map);
    EXPECT_EQ(other.GetOversamplingRatio(), 2.0);
    // Reading only reports the change; reloading is left to whoever asked for the read.
    EXPECT_EQ(other.reloads, 0);
}

TEST(PluginSlotValueTest, SettingsComeBackThroughTheBinaryRecordAndReportNoChangeWhenEqual)
{
    CSettingsOnlySlotValue value;
    DSP::CProcessorIOMap map;
    map.SetOutputs(2, {1, 0});
    value.SetIOMap(map);
    value.SetOversampling(4.0, 2);
    value.SetInfiniteTail(true);
    value.SetLatency(128);
    CMemDataObject record;
    // Takes the settings through their binary form and leaves the result in record, so types and
    // values must survive more than the in-memory record.
    ASSERT_TRUE(Testing::BinaryRecordRoundTrip(value, record));

    CSettingsOnlySlotValue read;
    ASSERT_TRUE(read.DeSerialize(record));
    // A fresh value differs in map and oversampling, hence the report of a change.
    EXPECT_TRUE(read.lastChanged);
    EXPECT_TRUE(read.GetIOMap() == map);
    EXPECT_EQ(read.GetOversamplingRatio(), 4.0);
    EXPECT_EQ(read.GetOversamplingQuality(), 2);
    EXPECT_TRUE(read.IsInfiniteTail());
    EXPECT_EQ(read.GetLatency(), 128);
    // The same settings again change nothing.
    ASSERT_TRUE(read.DeSerialize(record));
    EXPECT_FALSE(read.lastChanged);
}

TEST(PluginSlotValueTest, OnlyANewOversamplingReloads)
{
    CSettingsOnlySlotValue value;
    // These are the settings a fresh value already has, so nothing is reloaded.
    value.SetOversampling(1.0, 1);
    EXPECT_EQ(value.reloads, 0);
    value.SetOversampling(2.0, 1);
    EXPECT_EQ(value.reloads, 1);
    // The quality alone is enough for a reload, even with the ratio unchanged.
    value.SetOversampling(2.0, 2);
    EXPECT_EQ(value.reloads, 2);
    // Setting the same pair again must not reload.
    value.SetOversampling(2.0, 2);
    EXPECT_EQ(value.reloads, 2);
}

// Offers the layouts 1 to 1, 2 to 2 and 6 to 6, or those it is given (the main configuration
// the largest), and keeps the set-up it was last given.
class CLayoutsProcessor final : public Plugin::IAudioProcessor
{
public:
    // The tests refer to these layouts by their index: 0 is mono, 1 is stereo, 2 is six channels.
    CLayoutsProcessor() : CLayoutsProcessor({{1, 1}, {2, 2}, {6, 6}}) {}
    explicit CLayoutsProcessor(const std::vector<DSP::CIOConfiguration>& layouts)
        : info(static_cast<int>(layouts.size()), layouts.data(), -1)
    {
    }

    // One object answers both this and the process info, so the layouts and the processing details
    // cannot disagree.
    [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override
    {
        return &info;
    }
    [[nodiscard]] const DSP::IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &info;
    }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return 0; }
    [[nodiscard]] int32_t GetLatency() const noexcept override { return 0; }
    void Process(const DSP::CProcessContext&) noexcept override {}
    // Records the set-up exactly as the slot hands it over, which is what the tests compare; the
    // sample rate is not kept.
    void Initialize(double, const DSP::CFilterInitConfig& setup) override { lastSetup = setup; }

    DSP::CFilterInitConfig lastSetup;

private:
    DSP::CProcessInfo info;
};

// Wraps the processor as a member, so a reference to it is good for as long as the plug-in lives.
class CLayoutsPlugin final : public Plugin::IAudioPlugin
{
public:
    CLayoutsPlugin() = default;
    explicit CLayoutsPlugin(const std::vector<DSP::CIOConfiguration>& layouts)
        : processor(layouts)
    {
    }

    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return nullptr;
    }
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override { return &processor; }
    CLayoutsProcessor processor;
};

TEST(PluginSlotValueTest, ThePluginIsSetUpWithALayoutOfItsOwnForTheChannelsItOffers)
{
    // The host's own configuration index (here 5) never reaches the hosted plug-in: the layout
    // is chosen from the plug-in's list for the channels, cut to what the plug-in offers.
    const struct
    {
        const char* name;
        int32_t hostInputs;
        int32_t hostOutputs;
        // -1 leaves the count to the host, so the first row gets its 2 from hostInputs. Any other
        // count replaces the host's and is then cut to what the plug-in offers: 8 becomes 6, which
        // selects layout 2.
        int32_t mapInputs;
        int32_t mapOutputs;
        int32_t wantedInputs;
        int32_t wantedOutputs;
        int32_t wantedLayout;
    } kCases[] = {
        {"stereo host", 2, 2, -1, -1, 2, 2, 1},
        {"more channels than the plug-in offers", 8, 8, -1, -1, 6, 6, 2},
        {"the map's own counts", 2, 2, 1, 1, 1, 1, 0},
        {"a map asking for more than the plug-in offers", 2, 2, 8, 6, 6, 6, 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSettingsOnlySlotValue value;
        auto plugin = std::make_unique<CLayoutsPlugin>();
        // Taken before the plug-in is moved into the slot value; moving the unique_ptr does not
        // move the object, so the reference stays good while the value holds it.
        CLayoutsProcessor& processor = plugin->processor;
        value.SetPlugin(std::move(plugin));
        DSP::CProcessorIOMap map;
        map.SetInputsCount(c.mapInputs);
        map.SetOutputsCount(c.mapOutputs);
        // The map is in place before the set-up arrives, so that its counts take part in the
        // choice of a layout.
        value.SetIOMap(map);
        Plugin::CCustomPropertyProcessingSetup setup;
        setup.sampleRate = 48000.0;
        setup.maxBlockSize = 512;
        // Outside the plug-in's own indices 0 to 2, so passing it through would show at once.
        setup.ioConfigIndex = 5;
        setup.inputChannels = c.hostInputs;
        setup.outputChannels = c.hostOutputs;
        value.SetProcessingSetup(setup);
        // The layout and the channel counts must agree, as the plug-in receives both in one
        // set-up.
        EXPECT_EQ(processor.lastSetup.selectedConfiguration, c.wantedLayout);
        EXPECT_EQ(processor.lastSetup.inputChannels, c.wantedInputs);
        EXPECT_EQ(processor.lastSetup.outputChannels, c.wantedOutputs);
        // The block size is not adapted and arrives as the host gave it.
        EXPECT_EQ(processor.lastSetup.maxBlockSize, 512);
    }
}

// The host's bus counts choose among layouts of equal channels: four inputs as one bus or as
// two of two; no count (0) takes the first that fits.
TEST(PluginSlotValueTest, TheHostsBusCountsChooseAmongLayoutsOfEqualChannels)
{
    // Two busses of two channels, the first starting at channel 0 and the second at channel 2,
    // together covering the four inputs.
    const DSP::CBusInfo pairs[] = {DSP::CBusInfo("A", 0, 2), DSP::CBusInfo("B", 2, 2)};
    // Both layouts have four inputs and two outputs, so the channel counts alone cannot separate
    // them; only the second splits its inputs into two busses.
    const std::vector<DSP::CIOConfiguration> layouts = {
        DSP::CIOConfiguration(4, 2),
        DSP::CIOConfiguration(4, 2, nullptr, nullptr, nullptr, 2, 0, pairs, nullptr)};
    const struct
    {
        // Counts 0 and 1 both end at layout 0, the first because nothing was asked and the first
        // fit wins, the second because that layout has a single bus. Count 2 matches layout 1.
        int32_t inputBusses;
        int32_t wantedLayout;
    } kCases[] = {{0, 0}, {1, 0}, {2, 1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.inputBusses);
        CSettingsOnlySlotValue value;
        auto plugin = std::make_unique<CLayoutsPlugin>(layouts);
        CLayoutsProcessor& processor = plugin->processor;
        value.SetPlugin(std::move(plugin));
        Plugin::CCustomPropertyProcessingSetup setup;
        setup.sampleRate = 48000.0;
        setup.maxBlockSize = 512;
        setup.inputChannels = 4;
        setup.outputChannels = 2;
        setup.inputBusses = c.inputBusses;
        // The same for every row, so only the input busses can decide.
        setup.outputBusses = 1;
        value.SetProcessingSetup(setup);
        EXPECT_EQ(processor.lastSetup.selectedConfiguration, c.wantedLayout);
    }
}

// The description of the slot's property makes the adapter (here the automatic mapper without
// minimums): of 8 inputs and 2 outputs asked for, a plug-in that cannot spread its inputs gets
// 2 and 2, where the request alone, cut to what it offers, would give it 6 and 2.
TEST(PluginSlotValueTest, TheAdapterOfItsPropertysDescriptionFitsTheSetUpToThePlugin)
{
    DataModel::Objects::CMTSharedMetadata withAdapter;
    // The mapper, factory and metadata are linked by pointer and declared before the value and its
    // copy, so they are destroyed after both.
    const DSP::CAutoAudioIOMapper mapper;
    const DSP::CAutoAudioIOMappingFactory factory(&mapper);
    withAdapter.AddObjectsFactory(&factory);
    const DataModel::Objects::CCustomPropertyInfo described(nullptr, nullptr, &withAdapter);
    // A description without shared metadata provides no adapter.
    const DataModel::Objects::CCustomPropertyInfo plain;
    Plugin::CCustomPropertyProcessingSetup setup;
    setup.sampleRate = 48000.0;
    setup.maxBlockSize = 256;
    setup.inputChannels = 8;
    setup.outputChannels = 2;

    CSettingsOnlySlotValue value;
    auto plugin = std::make_unique<CLayoutsPlugin>();
    const CLayoutsProcessor& processor = plugin->processor;
    value.SetPlugin(std::move(plugin));
    // Without an adapter the 8 inputs are merely cut to the 6 the plug-in offers, while the 2
    // outputs stay.
    Plugin::InitCustomPropertyValue(value, nullptr, &plain, &setup);
    EXPECT_EQ(processor.lastSetup.inputChannels, 6);
    EXPECT_EQ(processor.lastSetup.outputChannels, 2);

    // The same request once the adapter is there sets the plug-in up again.
    Plugin::InitCustomPropertyValue(value, nullptr, &described, &setup);
    // Now the adapter decides: 2 in and 2 out is a layout of its own, at index 1.
    EXPECT_EQ(processor.lastSetup.inputChannels, 2);
    EXPECT_EQ(processor.lastSetup.outputChannels, 2);
    EXPECT_EQ(processor.lastSetup.selectedConfiguration, 1);
    // The fitted set-up and the request are kept apart. The request stays at 8 inputs, so that it
    // can be fitted afresh when the adapter or the map changes.
    EXPECT_EQ(value.GetEffectiveSetup().inputChannels, 2);
    EXPECT_EQ(value.GetProcessingSetup().inputChannels, 8);

    // A copy shares the adapter: it fits a new rate as well after the original let go of it.
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> copy(value.Clone());
    // Drops the adapter from the original only; the copy was made before and keeps its share.
    value.DisconnectMetadata();
    // A different rate makes this a new request for both values.
    setup.sampleRate = 44100.0;
    // Clone returns the interface, so the cast gets back to the type that takes a set-up.
    auto* const copied = dynamic_cast<CSettingsOnlySlotValue*>(copy.get());
    ASSERT_NE(copied, nullptr);
    copied->SetProcessingSetup(setup);
    EXPECT_EQ(processor.lastSetup.inputChannels, 2);

    value.SetProcessingSetup(setup);
    // With its adapter gone, the original falls back to cutting 8 inputs to 6, the same result as
    // with the plain description.
    EXPECT_EQ(processor.lastSetup.inputChannels, 6);
}

TEST(PluginSlotValueTest, AnswersItsInterfacesAndNeverEqualsAnotherSlotValue)
{
    CSettingsOnlySlotValue value;
    const struct
    {
        const char* id;
        // Held as an untyped address. Each base of the value may lie at a different offset, so
        // every expected pointer is cast to its own interface before it is stored.
        const void* answer;
    } cases[] = {
        {"{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}", static_cast<CAudioPluginPropertyValue*>(&value)},
        {"{1CB9A905-C305-400d-8779-1D74B17255AB}", static_cast<IAudioPluginPropertyValue*>(&value)},
        {"{8A9E5CCD-CA2F-4624-9AB6-BFC70768FEBE}",
         static_cast<Plugin::IProcessingSetupTarget*>(&value)},
        {"{E00CA5A9-58FA-4e78-B724-556D1F9F9E2D}",
         static_cast<Plugin::ICustomPropertyDescriptionTarget*>(&value)},
        {"{CCD5643C-6A94-401C-97AB-8FDC61E96F56}",
         static_cast<Plugin::IAudioProcessingOptions*>(&value)},
        {"{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}",
         static_cast<const DSP::IProcessorIOMap*>(&value.GetIOMap())},
        {"{E900AD5C-B0A3-480f-A963-328411029EE6}", nullptr},
        {"{00000000-0000-0000-0000-000000000000}", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value.GetInterface(c.id), c.answer) << c.id;

    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(value.Clone());
    // Full equality fails even against an unmodified clone; the slot part is what tells two values
    // with the same settings.
    EXPECT_FALSE(value.IsEqual(*clone));
    EXPECT_TRUE(value.IsSlotPartEqual(*clone));
    DSP::CProcessorIOMap map;
    map.SetOutputs(2, {1, 0});
    // The clone has its own map, so changing this one makes the slot parts differ.
    value.SetIOMap(map);
    EXPECT_FALSE(value.IsSlotPartEqual(*clone));
}

// Counts the candidates alive, so that the chooser is seen deleting those it does not return.
class CCountedCandidate : public IAudioPluginPropertyValueFactory
{
public:
    // The reference is bound to the caller's counter, which must outlive every candidate, since
    // the destructor writes to it.
    CCountedCandidate(std::string name, int& alive) : name(std::move(name)), alive(alive)
    {
        ++alive;
    }
    ~CCountedCandidate() override { --alive; }
    [[nodiscard]] const char* GetName() const override { return name.c_str(); }
    // Choosing only hands out factories, so no slot value is needed from them here.
    [[nodiscard]] IAudioPluginPropertyValue* Create() const override { return nullptr; }
    [[nodiscard]] IAudioPluginPropertyValueFactory* Clone() const override
    {
        // A clone passes through the constructor and is counted like any other candidate.
        return new CCountedCandidate(name, alive);
    }

private:
    std::string name;
    int& alive;
};

// Owns its candidates for its whole life, so whatever the chooser returns must be a clone and not
// one of these.
class CCandidateList : public IPluginValueFactoryIterator
{
public:
    CCandidateList(const std::vector<std::string>& names, int& alive)
    {
        for (const std::string& name : names)
            items.push_back(std::make_unique<CCountedCandidate>(name, alive));
    }
    [[nodiscard]] bool IsDone() const override { return position >= items.size(); }
    void MoveToEnd() override { position = items.size(); }
    void First() override { position = 0; }
    void Next() override { ++position; }
    // The pointer is borrowed from the list. There is no range check, so IsDone must be false when
    // this is called.
    [[nodiscard]] const IAudioPluginPropertyValueFactory* GetCurrent() const override
    {
        return items[position].get();
    }

private:
    std::vector<std::unique_ptr<CCountedCandidate>> items;
    size_t position = 0;
};

// Stands in for the dialogs while it is in scope, giving a preset answer and recording what it was
// asked or told.
class CAnsweringDialogs : public IPluginSlotDialogs
{
public:
    // Installing returns the dialogs that were active before; the destructor puts them back, so
    // instances must end in the reverse order of their creation.
    CAnsweringDialogs() { previous = SetPluginSlotDialogs(this); }
    // Not copyable, because a copy would restore the previous dialogs a second time.
    CAnsweringDialogs(const CAnsweringDialogs&) = delete;
    CAnsweringDialogs& operator=(const CAnsweringDialogs&) = delete;
    ~CAnsweringDialogs() override { SetPluginSlotDialogs(previous); }
    [[nodiscard]] int ChooseItem(GUI::IWindow* /*owner*/, const char* title, const char* /*prompt*/,
                                 const std::vector<Core::CCharString>& items,
                                 int /*selected*/) override
    {
        // Counted on each call, so a question that should not be asked can be detected.
        ++asked;
        lastTitle = title;
        itemCount = static_cast<int>(items.size());
        return answer;
    }
    void ShowError(GUI::IWindow* /*owner*/, const char* title, const char* text) override
    {
        // Title and text are joined with a bar, so one comparison covers both.
        errors.push_back(std::string(title) + "|" + text);
    }

    // An index into the offered items; -1 stands for a cancelled dialog.
    int answer = -1;
    int asked = 0;
    int itemCount = 0;
    std::string lastTitle;
    std::vector<std::string> errors;

private:
    IPluginSlotDialogs* previous = nullptr;
};

TEST(PluginSlotValueTest, TheShellChooserAsksOnlyForSeveralAndKeepsOnlyTheChosenOne)
{
    const struct
    {
        std::vector<std::string> names;
        // With a single name the answer of -1 is never asked for, and that candidate is chosen
        // anyway. With three names, 2 picks the third, as indices start at 0. Both -1 and 5 of two
        // names choose nothing.
        int answer;
        int asked;
        const char* chosen;
    } cases[] = {
        {{}, 0, 0, nullptr},
        {{"Only"}, -1, 0, "Only"},
        {{"One", "Two", "Three"}, 2, 1, "Three"},
        {{"One", "Two", "Three"}, -1, 1, nullptr},
        {{"One", "Two"}, 5, 1, nullptr},
    };
    for (const auto& c : cases)
    {
        // Declared outside the inner block, so it outlives the list and the chosen candidate that
        // count on it.
        int alive = 0;
        CAnsweringDialogs dialogs;
        dialogs.answer = c.answer;
        {
            CCandidateList list(c.names, alive);
            // The list's own candidates; anything above this number afterwards was made by the
            // chooser.
            const int listed = alive;
            const std::unique_ptr<IAudioPluginPropertyValueFactory> chosen =
                CAudioPluginPropertyValue::ChoosePluginFromShell(nullptr, list, "VST");
            EXPECT_EQ(dialogs.asked, c.asked);
            if (c.chosen == nullptr)
            {
                EXPECT_EQ(chosen, nullptr);
                // When nothing is chosen, every clone the chooser made must be gone again.
                EXPECT_EQ(alive, listed);
            }
            else
            {
                ASSERT_NE(chosen, nullptr);
                EXPECT_STREQ(chosen->GetName(), c.chosen);
                // Exactly one clone remains, the one returned, and the unique_ptr deletes it.
                EXPECT_EQ(alive, listed + 1);
            }
            if (c.asked > 0)
            {
                EXPECT_EQ(dialogs.lastTitle, "VST Plug-In Shell - Select");
                EXPECT_EQ(dialogs.itemCount, static_cast<int>(c.names.size()));
            }
        }
        // The block has ended, so the list and the chosen clone are both gone and a count above
        // zero would be a leak.
        EXPECT_EQ(alive, 0);
    }
}

TEST(PluginSlotValueTest, TheLoadErrorNamesTheFileAndAsksForACompatiblePlugin)
{
    CAnsweringDialogs dialogs;
    CAudioPluginPropertyValue::ShowLoadFailure(nullptr, "foo.so", "VST");
    // The optional last argument is appended after an empty line; without it, as in the call
    // above, the text ends with the request for a compatible plug-in.
    CAudioPluginPropertyValue::ShowLoadFailure(nullptr, "bar", "VST3", "bar: no factory");
    // Fatal, because both entries are indexed below.
    ASSERT_EQ(dialogs.errors.size(), 2u);
    EXPECT_EQ(dialogs.errors[0],
              "Error Loading the Plug-In|Could not load \"foo.so\"\n\nPlease check that this "
              "is a compatible 64-bit Intel VST plug-in.");
    EXPECT_EQ(dialogs.errors[1], "Error Loading the Plug-In|Could not load \"bar\"\n\nPlease check "
                                 "that this is a compatible 64-bit Intel VST3 plug-in.\n\n"
                                 "bar: no factory");
}

TEST(ProcessorIOMapTest, TheStoredFormRoundTripsAndRefusesAbsurdCounts)
{
    DSP::CProcessorIOMap map;
    map.SetInputs(3, {2, -1, 0});
    // One entry for two outputs: the map is filled up to the count with -1, so {1} becomes {1,
    // -1}.
    map.SetOutputs(2, {1});
    map.SetMuteUnusedChannels(true);
    EXPECT_EQ(map.GetOutputsMap(), (std::vector<int32_t>{1, -1}));
    CMemDataObject record;
    ASSERT_TRUE(map.Serialize(record));
    DSP::CProcessorIOMap read;
    ASSERT_TRUE(read.DeSerialize(record));
    EXPECT_TRUE(read == map);

    DSP::CProcessorIOMap automatic;
    CMemDataObject automaticRecord;
    ASSERT_TRUE(automatic.Serialize(automaticRecord));
    // A map without explicit channels leaves both lists out of the record instead of writing empty
    // ones.
    EXPECT_FALSE(automaticRecord.HasEntry("inputsMap"));
    EXPECT_FALSE(automaticRecord.HasEntry("outputsMap"));
    // read still holds the three inputs and two outputs from above, so the missing lists must
    // clear them for the comparison to hold.
    ASSERT_TRUE(read.DeSerialize(automaticRecord));
    EXPECT_TRUE(read == automatic);

    CMemDataObject absurd;
    // -1 is also the count that the set-up test passes to leave the outputs to the host, so it is
    // the number of inputs that gets this record refused.
    ASSERT_TRUE(absurd.WriteInt32("inputsCount", 100000000));
    ASSERT_TRUE(absurd.WriteInt32("outputsCount", -1));
    EXPECT_FALSE(read.DeSerialize(absurd));
}

} // namespace
} // namespace Mirren::Audio::PluginHost

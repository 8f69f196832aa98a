// The state entries of hosted VST2 plug-ins over the scripted test effect: what a plug-in of
// chunks and a regular one write, what a state brings back into a fresh instance, the older
// layout, missing entries, another plug-in's state, and the holder of a missing plug-in's state.
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"

#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTStateData.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

using Mirren::Audio::VSTHost::CVSTPluginAdapter;
using Mirren::Audio::VSTHost::CVSTStateData;
using Mirren::Audio::VSTHost::Testing::CTestEffectModule;
using Mirren::Serialization::CIncrementalMemDataObject;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::IReadWriteDataStream;

// Has to equal the ID that the test effect reports, since a state with another ID is refused.
constexpr int32_t kStateUniqueID = 0x54455354;
// Five different bytes, so a wrong order or a cut would show in a comparison. Tests that save a
// chunk set chunkAnswerSize to the same 5.
const uint8_t kStateChunk[] = {9, 8, 7, 6, 5};

// Sets the value through the adapter of the processor, as a host would, and not in the record of
// the module. The test effect has three parameters, so index runs from 0 to 2.
void SetStateParameter(CVSTPluginAdapter& adapter, int index, double value)
{
    adapter.GetProcessor().GetParamsAdapter().GetParamAdapter(index).SetValue(value);
}

double GetStateParameter(CVSTPluginAdapter& adapter, int index)
{
    return adapter.GetProcessor().GetParamsAdapter().GetParamAdapter(index).GetValue();
}

// The entries of a complete state of version 2, without the plug-in's own entries.
void WriteStateHead(IReadWriteDataStream& stream, bool isBypassed = true, int32_t uniqueID = kStateUniqueID)
{
    // An ASSERT that fails in here leaves this helper alone; the calling test goes on with an
    // incomplete state.
    ASSERT_TRUE(stream.WriteInt32("version", 2));
    ASSERT_TRUE(stream.WriteBool("bypassed", isBypassed));
    ASSERT_TRUE(stream.WriteInt32("uniqueID", uniqueID));
}

// Each test drives one adapter at a time over a module whose record stays in place across loads.
// That lets a test prepare what the effect will answer and afterwards read what the adapter asked
// of it.
class VSTPluginStateTest : public ::testing::Test
{
protected:
    void Load(int32_t flags = 0)
    {
        // The old instance goes before the flags change and before the next one is made, so two
        // never overlap. The flags must be set ahead of Load, as they decide whether the new
        // instance counts as a plug-in of chunks.
        adapter.reset();
        module.record->script.flags = flags;
        adapter = module.Load();
        ASSERT_NE(adapter, nullptr);
        for (int index = 0; index < 5; ++index)
            module.record->chunks[0][index] = kStateChunk[index];
    }

    // Declared ahead of the adapter, so it is destroyed after it and the effect's module is still
    // there while the adapter closes.
    CTestEffectModule module;
    std::unique_ptr<CVSTPluginAdapter> adapter;
};

// A state carries either the chunk or the parameter values, not both: six entries with the chunk
// flag, eight without it. "p3" is absent because the values end at p2.
TEST_F(VSTPluginStateTest, EntriesOfAPluginOfChunksAndOfARegularOne)
{
    const struct
    {
        int32_t flags;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    } kCases[] = {
        {effFlagsProgramChunks,
         {"version", "bypassed", "uniqueID", "chunk", "programNumber", "programName"},
         {"p0"}},
        {0,
         {"version", "bypassed", "uniqueID", "p0", "p1", "p2", "programNumber", "programName"},
         {"chunk", "p3"}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.flags);
        Load(c.flags);
        // Set in both rounds, so the missing "chunk" of the regular plug-in is due to its flags
        // and not to an empty answer.
        module.record->script.chunkAnswerSize = 5;
        CMemDataObject state;
        ASSERT_TRUE(adapter->Serialize(state));
        // The exact count also catches an entry that neither list names.
        EXPECT_EQ(state.GetEntryCount(), c.present.size());
        for (const char* name : c.present)
            EXPECT_TRUE(state.HasEntry(name)) << name;
        for (const char* name : c.absent)
            EXPECT_FALSE(state.HasEntry(name)) << name;
        int32_t version = 0;
        EXPECT_TRUE(state.ReadInt32("version", version));
        EXPECT_EQ(version, 2);
    }
}

// Saves from one instance and restores into another. The program number, its name, two parameters
// and the bypass each get a value that the wiped record does not hold, so each can come back only
// through the state.
TEST_F(VSTPluginStateTest, AStateRestoresParametersProgramAndBypassInAFreshInstance)
{
    Load();
    module.record->currentProgram = 3;
    std::strcpy(module.record->programNames[3], "Bright");
    SetStateParameter(*adapter, 0, 0.25);
    SetStateParameter(*adapter, 2, 0.75);
    adapter->GetProcessor().SetBypass(true);
    CMemDataObject state;
    ASSERT_TRUE(adapter->Serialize(state));

    // The record outlives the instance, so its programs are wiped by hand. Otherwise the second
    // instance would find the old values there and the test would pass without a restore.
    adapter.reset();
    std::memset(module.record->programValues, 0, sizeof(module.record->programValues));
    std::memset(module.record->programNames, 0, sizeof(module.record->programNames));
    module.record->currentProgram = 0;
    Load();
    ASSERT_TRUE(adapter->DeSerialize(state));
    EXPECT_EQ(module.record->currentProgram, 3);
    EXPECT_STREQ(module.record->programNames[3], "Bright");
    // 0.25 and 0.75 are exact in float, the type of VST2 parameters, so the comparison as double
    // holds.
    EXPECT_DOUBLE_EQ(GetStateParameter(*adapter, 0), 0.25);
    EXPECT_DOUBLE_EQ(GetStateParameter(*adapter, 2), 0.75);
    EXPECT_TRUE(adapter->GetProcessor().IsBypassed());
}

TEST_F(VSTPluginStateTest, AChunkComesBackAsTheBankChunk)
{
    Load(effFlagsProgramChunks);
    module.record->script.chunkAnswerSize = 5;
    CMemDataObject state;
    ASSERT_TRUE(adapter->Serialize(state));
    // The state goes into a new instance, which has to receive the chunk through its own set call.
    Load(effFlagsProgramChunks);
    ASSERT_TRUE(adapter->DeSerialize(state));
    // In VST2 an index of 0 means the chunk of the whole bank and 1 that of the current program.
    EXPECT_EQ(module.record->setChunkIndex, 0);
    // Asserted before the memcmp, which must not read more bytes than the effect received.
    ASSERT_EQ(module.record->setChunkSize, 5);
    EXPECT_EQ(std::memcmp(module.record->setChunkBytes, kStateChunk, 5), 0);
}

TEST_F(VSTPluginStateTest, AChunkTheEffectCannotGiveIsNotWrittenAndTheWriteFails)
{
    Load(effFlagsProgramChunks);
    // The effect is asked for its chunk during Serialize, so setting this after the load is early
    // enough.
    module.record->script.chunkPointerIsNull = true;
    CMemDataObject state;
    EXPECT_FALSE(adapter->Serialize(state));
    // No empty "chunk" entry may stay behind, as a reader would take its presence for data.
    EXPECT_FALSE(state.HasEntry("chunk"));
}

// The missing "version" makes this version 1, whose chunk belongs to the current program (index
// 1), where version 2 uses the bank (index 0). The program number and name are in the record to
// show that they are not applied.
TEST_F(VSTPluginStateTest, AStateWithoutVersionIsTheOlderLayout)
{
    Load(effFlagsProgramChunks);
    CMemDataObject state;
    ASSERT_TRUE(state.WriteBool("bypassed", false));
    ASSERT_TRUE(state.WriteInt32("uniqueID", kStateUniqueID));
    ASSERT_TRUE(state.WriteBytes("chunk", kStateChunk, sizeof(kStateChunk)));
    ASSERT_TRUE(state.WriteInt32("programNumber", 4));
    ASSERT_TRUE(state.WriteString("programName", "Old"));
    // Clears the count of program changes made while loading, so the zero expected below speaks
    // for DeSerialize alone.
    module.record->programSetCount = 0;
    ASSERT_TRUE(adapter->DeSerialize(state));
    EXPECT_EQ(adapter->GetStateVersion(), 1);
    EXPECT_EQ(module.record->setChunkIndex, 1);
    EXPECT_EQ(module.record->setChunkSize, 5);
    EXPECT_EQ(module.record->programSetCount, 0);
    EXPECT_EQ(module.record->programNameSetCount, 0);
}

// A complete state sets every parameter, so one it has no entry for returns to its default; an
// incremental stream changes only the parameters it names.
TEST_F(VSTPluginStateTest, AParameterWithoutEntryReturnsToItsDefaultUnlessTheStreamIsIncremental)
{
    // Both rounds start from p1 = 0.3 and p2 = 0.8 and read a state that names p0 and p2.
    // Afterwards p0 is 0.6 and p2 is 0.4 in either round; p1 is back at its default after the
    // complete state and still 0.3 after the incremental one.
    for (const bool isIncremental : {false, true})
    {
        SCOPED_TRACE(isIncremental ? "incremental" : "complete");
        Load();
        SetStateParameter(*adapter, 1, 0.3);
        SetStateParameter(*adapter, 2, 0.8);
        CIncrementalMemDataObject state(nullptr, isIncremental, nullptr);
        WriteStateHead(state);
        ASSERT_TRUE(state.WriteDouble("p0", 0.6));
        ASSERT_TRUE(state.WriteDouble("p2", 0.4));
        ASSERT_TRUE(adapter->DeSerialize(state));
        const double defaultValue =
            adapter->GetProcessor().GetParamsAdapter().GetParamAdapter(1).GetInfo().GetDefault();
        // 0.6 has no exact float form, and the effect keeps floats, so both sides are compared as
        // float.
        EXPECT_FLOAT_EQ(static_cast<float>(GetStateParameter(*adapter, 0)), 0.6f);
        EXPECT_FLOAT_EQ(static_cast<float>(GetStateParameter(*adapter, 1)),
                        static_cast<float>(isIncremental ? 0.3 : defaultValue));
        EXPECT_FLOAT_EQ(static_cast<float>(GetStateParameter(*adapter, 2)), 0.4f);
    }
}

// The order of steps shows here: the bypass is applied first, then the ID is checked, and a wrong
// one stops the read. The result is false although the processor is now bypassed.
TEST_F(VSTPluginStateTest, AnotherPluginsStateIsRefusedAfterItsBypass)
{
    Load(effFlagsProgramChunks);
    CMemDataObject state;
    WriteStateHead(state, true, kStateUniqueID + 1);
    // The chunk and the program number are supplied on purpose; without them the untouched effect
    // would prove nothing about the refusal.
    ASSERT_TRUE(state.WriteBytes("chunk", kStateChunk, sizeof(kStateChunk)));
    ASSERT_TRUE(state.WriteInt32("programNumber", 2));
    EXPECT_FALSE(adapter->DeSerialize(state));
    EXPECT_TRUE(adapter->GetProcessor().IsBypassed());
    EXPECT_EQ(module.record->setChunkCalls, 0);
    EXPECT_EQ(module.record->currentProgram, 0);
}

// A complete stream must have "bypassed" and "uniqueID", and also "chunk" if the plug-in uses
// chunks; parameter values and program entries may be absent. An incremental stream succeeds with
// none of them.
TEST_F(VSTPluginStateTest, ResultsOfCompleteAndIncrementalStreams)
{
    const struct
    {
        const char* what;
        int32_t flags;
        bool isIncremental;
        std::vector<const char*> entries;
        bool result;
    } kCases[] = {
        {"complete", 0, false, {"bypassed", "uniqueID"}, true},
        {"no bypass", 0, false, {"uniqueID"}, false},
        {"no id", 0, false, {"bypassed"}, false},
        {"chunks, complete", effFlagsProgramChunks, false, {"bypassed", "uniqueID", "chunk"}, true},
        {"chunks, no chunk", effFlagsProgramChunks, false, {"bypassed", "uniqueID"}, false},
        {"incremental, empty", effFlagsProgramChunks, true, {}, true},
        {"incremental, bypass only", 0, true, {"bypassed"}, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        Load(c.flags);
        CIncrementalMemDataObject state(nullptr, c.isIncremental, nullptr);
        // The conversion to std::string makes the comparisons below compare text and not pointers.
        // What is neither of the two names is written as the chunk.
        for (const std::string name : c.entries)
        {
            if (name == "bypassed")
                ASSERT_TRUE(state.WriteBool("bypassed", false));
            else if (name == "uniqueID")
                ASSERT_TRUE(state.WriteInt32("uniqueID", kStateUniqueID));
            else
                ASSERT_TRUE(state.WriteBytes("chunk", kStateChunk, sizeof(kStateChunk)));
        }
        EXPECT_EQ(adapter->DeSerialize(state), c.result);
        // Without "version" an incremental stream keeps the state version, a complete one
        // falls back to the older layout.
        EXPECT_EQ(adapter->GetStateVersion(), c.isIncremental ? 2 : 1);
    }
}

// One holder reads three streams in a row, so each step also shows what happens to entries left
// from the step before.
TEST_F(VSTPluginStateTest, TheHolderCopiesPresentEntriesAndDropsAbsentOnes)
{
    CVSTStateData data;
    CMemDataObject full;
    WriteStateHead(full);
    ASSERT_TRUE(full.WriteInt32("programNumber", 3));
    ASSERT_TRUE(full.WriteString("programName", "Bright"));
    for (const char* name : {"p0", "p1", "p2", "p3"})
        ASSERT_TRUE(full.WriteDouble(name, 0.5));
    ASSERT_TRUE(full.WriteInt32("unrelated", 1));
    ASSERT_TRUE(data.DeSerialize(full));
    // Three head entries, two program entries and p0 to p3 make nine; "unrelated" is not taken
    // over. The holder has no effect to ask for a parameter count, so it takes p3 too, which the
    // test effect does not have.
    EXPECT_EQ(data.GetRecord().GetEntryCount(), 9u);
    EXPECT_FALSE(data.GetRecord().HasEntry("unrelated"));

    // An incremental stream changes what it holds and keeps the rest.
    CIncrementalMemDataObject change(nullptr, true, nullptr);
    ASSERT_TRUE(change.WriteBool("bypassed", false));
    ASSERT_TRUE(data.DeSerialize(change));
    EXPECT_EQ(data.GetRecord().GetEntryCount(), 9u);
    // Starts as true, so the false expected below has to come from the record.
    bool isBypassed = true;
    EXPECT_TRUE(const_cast<CMemDataObject&>(data.GetRecord()).ReadBool("bypassed", isBypassed));
    EXPECT_FALSE(isBypassed);

    // A complete stream with a gap at p1 and no program entries: the values end at the gap.
    CMemDataObject gap;
    WriteStateHead(gap);
    ASSERT_TRUE(gap.WriteDouble("p0", 0.25));
    ASSERT_TRUE(gap.WriteDouble("p2", 0.75));
    // The read reports false, but the record has changed all the same: p0 is the new one, and the
    // program entries and p3 of the first stream are gone. p2 is in this stream, yet it is dropped
    // because the copy stops at the missing p1.
    EXPECT_FALSE(data.DeSerialize(gap));
    const CMemDataObject& record = data.GetRecord();
    EXPECT_TRUE(record.HasEntry("p0"));
    for (const char* name : {"p1", "p2", "p3", "programNumber", "programName"})
        EXPECT_FALSE(record.HasEntry(name)) << name;

    // What it holds is written back as it is.
    CMemDataObject written;
    // The incomplete record does not make the save fail; the holder writes what it has.
    ASSERT_TRUE(data.Serialize(written));
    EXPECT_EQ(written.GetEntryCount(), record.GetEntryCount());
    double value = 0.0;
    EXPECT_TRUE(written.ReadDouble("p0", value));
    EXPECT_EQ(value, 0.25);
}

// The holder decides by the stream itself, since it has no plug-in whose flags it could check.
// Once "chunk" is present, p0 is left out though the stream has it, and the read still counts as
// complete.
TEST_F(VSTPluginStateTest, TheHolderCopiesAChunkInsteadOfValues)
{
    CVSTStateData data;
    CMemDataObject state;
    WriteStateHead(state);
    ASSERT_TRUE(state.WriteBytes("chunk", kStateChunk, sizeof(kStateChunk)));
    ASSERT_TRUE(state.WriteDouble("p0", 0.5));
    ASSERT_TRUE(state.WriteInt32("programNumber", 1));
    ASSERT_TRUE(state.WriteString("programName", "x"));
    ASSERT_TRUE(data.DeSerialize(state));
    EXPECT_TRUE(data.GetRecord().HasEntry("chunk"));
    EXPECT_FALSE(data.GetRecord().HasEntry("p0"));
}

} // namespace

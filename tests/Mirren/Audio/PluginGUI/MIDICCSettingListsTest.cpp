// The snapshot of MIDI controller settings that a cancelled settings dialog puts back.
#include "Mirren/Audio/Plugin/MIDIControllerConversions.h"
#include "Mirren/Audio/PluginGUI/MIDICCSettingLists.h"
#include "tests/Support/TestMIDICCSetting.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

using Corvex::Testing::CTestMIDICCSetting;

// A list of test settings seen through the vector interface.
class CSettingListH150 final : public Containers::IVector<IMIDICCSetting>
{
public:
    // The count must not be negative, as the cast to size_t would turn it into a huge size.
    explicit CSettingListH150(int count) : settings(static_cast<size_t>(count)) {}
    int GetCount() const override { return static_cast<int>(settings.size()); }
    const IMIDICCSetting& GetAt(int index) const override { return settings[index]; }
    IMIDICCSetting& GetAt(int index) override { return settings[index]; }
    std::vector<CTestMIDICCSetting> settings;
};

// The snapshot seen through the vector interface.
class CSnapshotViewH150 final : public Containers::IConstVector<IMIDICCSetting>
{
public:
    // Keeps a reference and no copy, so the snapshot vector has to outlive the view.
    explicit CSnapshotViewH150(const std::vector<CMIDICCSetting>& settings) : settings(settings) {}
    int GetCount() const override { return static_cast<int>(settings.size()); }
    const IMIDICCSetting& GetAt(int index) const override { return settings[index]; }
    const std::vector<CMIDICCSetting>& settings;
};

// Derives the fields from the seed so that neighbouring settings differ and a mixed-up copy shows.
// Seed 40 gives channel 40 % 16 = 8, number 40, curve 40 % 7 = 5, min -40 and max 80; seed 41
// gives channel 9 and curve 6.
void FillSettingH150(CTestMIDICCSetting& setting, int seed)
{
    setting.SetMIDIEnabled(true);
    setting.SetType(kMIDICCTypeCC + 1);
    setting.SetChannel(seed % 16);
    setting.SetNumber(seed);
    setting.SetAutomationEnabled(true);
    setting.SetCurve(seed % 7);
    setting.SetMin(-seed);
    setting.SetMax(seed * 2.0);
}

// Compares through the interface, so a stored CMIDICCSetting can be checked against a test
// setting. Exact equality suits the doubles because they are copied, not calculated.
void ExpectSameSettingH150(const IMIDICCSetting& actual, const IMIDICCSetting& expected)
{
    EXPECT_EQ(actual.IsMIDIEnabled(), expected.IsMIDIEnabled());
    EXPECT_EQ(actual.GetType(), expected.GetType());
    EXPECT_EQ(actual.GetChannel(), expected.GetChannel());
    EXPECT_EQ(actual.GetNumber(), expected.GetNumber());
    EXPECT_EQ(actual.IsAutomationEnabled(), expected.IsAutomationEnabled());
    EXPECT_EQ(actual.GetCurve(), expected.GetCurve());
    EXPECT_EQ(actual.GetMin(), expected.GetMin());
    EXPECT_EQ(actual.GetMax(), expected.GetMax());
}

TEST(MIDICCSettingListsTest, SnapshotCopiesEverySettingAndReplacesTheOldOne)
{
    CSettingListH150 list(3);
    for (int i = 0; i < 3; ++i)
        FillSettingH150(list.settings[static_cast<size_t>(i)], 40 + i);
    // Starts with more entries than the list has: overwriting in place would leave five and
    // appending would give eight, so only a real replacement ends with three.
    std::vector<CMIDICCSetting> snapshot(5);
    SnapshotMIDICCSettings(list, snapshot);
    ASSERT_EQ(snapshot.size(), 3u);
    for (int i = 0; i < 3; ++i)
        ExpectSameSettingH150(snapshot[static_cast<size_t>(i)], list.GetAt(i));
    // The snapshot is a copy: later edits of the list leave it alone, and it puts them back.
    list.settings[0].SetNumber(1);
    // 40 is the seed of the first setting; the edit to 1 must not show here.
    EXPECT_EQ(snapshot[0].GetNumber(), 40);
    CSnapshotViewH150 view(snapshot);
    // The source comes first and the destination second, so the list's number goes from 1 back to
    // 40.
    CopyMIDICCSettings(view, list);
    ExpectSameSettingH150(list.GetAt(0), snapshot[0]);
}

} // namespace
} // namespace Mirren::Audio::Plugin

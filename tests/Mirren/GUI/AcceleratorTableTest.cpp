// Menu shortcuts: Ctrl+letter and Ctrl+Shift+letter by the case of the letter, ids from 16200 by
// position, dispatch by id, and removal that keeps later ids valid.
#include "Mirren/GUI/AcceleratorTable.h"

#include "GuiTestSupport.h"

#include "Mirren/Core/Command.h"
#include "Platform/Keyboard.h"

namespace Mirren::GUI
{
namespace
{

class CCountingCommand : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

using AcceleratorTableTest = Testing::CGuiTest;

TEST_F(AcceleratorTableTest, LowerThenUpperCaseGiveCtrlAndCtrlShiftWithConsecutiveIds)
{
    CAcceleratorTable table;
    CCountingCommand save;
    CCountingCommand saveAs;
    EXPECT_EQ(table.AddAccelerator('s', &save), 16200);
    EXPECT_EQ(table.AddAccelerator('S', &saveAs), 16201);

    Platform::CAccel entry;
    ASSERT_TRUE(table.GetEntry(0, entry));
    EXPECT_EQ(entry.flags, Platform::Fv::VirtKey | Platform::Fv::Control);
    EXPECT_EQ(entry.key, 'S');
    EXPECT_EQ(entry.command, 16200);
    ASSERT_TRUE(table.GetEntry(1, entry));
    EXPECT_EQ(entry.flags, Platform::Fv::VirtKey | Platform::Fv::Control | Platform::Fv::Shift);
    EXPECT_EQ(entry.key, 'S');
    EXPECT_EQ(entry.command, 16201);
    // The native table holds both.
    ASSERT_NE(table.GetHandle(), Platform::kNoAccelerators);
    EXPECT_EQ(Platform::CopyAcceleratorTable(table.GetHandle(), nullptr, 0), 2);

    EXPECT_TRUE(table.RunAccelerator(16201));
    EXPECT_EQ(saveAs.runs, 1);
    EXPECT_EQ(save.runs, 0);
    EXPECT_FALSE(table.RunAccelerator(16199));
    EXPECT_FALSE(table.RunAccelerator(16202));
}

TEST_F(AcceleratorTableTest, RemovalKeepsTheIdsOfLaterEntries)
{
    CAcceleratorTable table;
    CCountingCommand first;
    CCountingCommand second;
    const std::uint16_t firstId = table.AddAccelerator('a', &first);
    const std::uint16_t secondId = table.AddAccelerator('b', &second);
    ASSERT_TRUE(table.RemoveAccelerator(firstId));
    EXPECT_FALSE(table.RemoveAccelerator(firstId));
    EXPECT_FALSE(table.RunAccelerator(firstId));
    EXPECT_TRUE(table.RunAccelerator(secondId));
    EXPECT_EQ(second.runs, 1);
    EXPECT_EQ(Platform::CopyAcceleratorTable(table.GetHandle(), nullptr, 0), 1);
    // The next entry takes a new position, never a removed one's id.
    EXPECT_EQ(table.AddAccelerator('c', &first), 16202);
    ASSERT_TRUE(table.RemoveAccelerator(secondId));
    ASSERT_TRUE(table.RemoveAccelerator(16202));
    EXPECT_EQ(table.GetHandle(), Platform::kNoAccelerators);
}

TEST_F(AcceleratorTableTest, ACharacterNoKeyTypesIsItsOwnKey)
{
    CAcceleratorTable table;
    CCountingCommand command;
    // No key of the US layout types U+00E9's byte.
    table.AddAccelerator(static_cast<char>(0xE9), &command);
    Platform::CAccel entry;
    ASSERT_TRUE(table.GetEntry(0, entry));
    EXPECT_EQ(entry.key, 0xE9);
}

TEST_F(AcceleratorTableTest, TheProcessHasNoTable)
{
    EXPECT_EQ(CAcceleratorTable::GetInstance(), nullptr);
}

} // namespace
} // namespace Mirren::GUI

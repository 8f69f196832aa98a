// The program list over the preset folders: scanning, banks, the default preset and the
// selection of programs. Files are read and written in AudioPluginPresetFiles.cpp.
#include "Mirren/Audio/Plugin/AudioPluginPresets.h"

#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/Audio/Plugin/DefaultPresetMode.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SortedDirectoryWalker.h"

#include <cstring>
#include <string>

namespace Mirren::Audio::Plugin
{

// A list of owned presets shown as the vector interface the GUI and the adapters read.
class CAudioPluginPresets::CPresetList final : public Containers::IVector<IPreset>
{
public:
    // Keeps a reference to the vector, not a copy, so presets added or cleared by a later scan
    // show through the same view; the view must not outlive the vector.
    explicit CPresetList(std::vector<std::unique_ptr<CXMLPresetFile>>& presets) noexcept
        : presets(presets)
    {
    }

    [[nodiscard]] int GetCount() const override { return static_cast<int>(presets.size()); }
    [[nodiscard]] const IPreset& GetAt(int index) const override
    {
        // No range check: the index must lie in 0 to GetCount() - 1, and the reference is good
        // only until the list is cleared.
        return *presets[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] IPreset& GetAt(int index) override
    {
        return *presets[static_cast<std::size_t>(index)];
    }

private:
    std::vector<std::unique_ptr<CXMLPresetFile>>& presets;
};

namespace
{

bool IsPresetFileName(const char* name)
{
    const Core::CCharString text(name);
    const Core::CCharString extension(System::GetFileExtension(text), true);
    return std::strcmp(extension.c_str(), CAudioPluginPresets::kPresetExtension) == 0;
}

} // namespace

// The views are built on the still empty vectors, which works because they refer to them and the
// class declares the vectors first. The factory scan comes before RefreshPresets, which numbers
// user presets from the factory count and falls back to a factory default preset.
CAudioPluginPresets::CAudioPluginPresets(IPresetsOwner& owner, const IAudioPluginDataPath& paths,
                                         int32_t mode)
    : owner(owner), paths(paths), factoryView(std::make_unique<CPresetList>(factoryPresets)),
      userView(std::make_unique<CPresetList>(userPresets)), defaultPresetMode(mode)
{
    // Without a bank list no starts are recorded: the whole factory tree is bank 0, whatever its
    // sub-folders.
    static_cast<void>(ScanPresetFolder(paths.GetPresetsFolderPath(), factoryPresetsFolder,
                                       factoryPresets, 0, nullptr));
    std::vector<CFactoryPresetEntry> entries;
    for (const auto& preset : factoryPresets)
        entries.push_back({preset->GetName(), preset->GetFilePath()});
    // Needs the finished factory scan, since the choice is made from the names and paths gathered
    // above; the mode passed in is replaced by the result.
    defaultPresetMode =
        ResolveDefaultPresetMode(defaultPresetMode, entries, paths.GetPresetsFolderPath());
    RefreshPresets();
}

// Defaulted here and not in the header, because destroying the unique_ptr views needs CPresetList
// to be a complete type.
CAudioPluginPresets::~CAudioPluginPresets() = default;

Containers::IVector<IPreset>& CAudioPluginPresets::GetFactoryPresets()
{
    return *factoryView;
}

Containers::IFolder<int>& CAudioPluginPresets::GetFactoryPresetsFolder()
{
    return factoryPresetsFolder;
}

Containers::IVector<IPreset>& CAudioPluginPresets::GetUserPresets()
{
    return *userView;
}

Containers::IFolder<int>& CAudioPluginPresets::GetUserPresetsFolder()
{
    return userPresetsFolder;
}

Core::IEventProvider& CAudioPluginPresets::GetPresetChangedEvent()
{
    return presetChangedEvent;
}

// Depth first: the presets of every sub-folder, in name order, before the folder's own files.
// A link to a folder is a folder; one at the depth limit is listed empty.
int32_t CAudioPluginPresets::ScanPresetFolder(const char* folder, PresetFolder& node,
                                              std::vector<std::unique_ptr<CXMLPresetFile>>& list,
                                              int32_t baseIndex, std::vector<int32_t>* bankStarts,
                                              int depth)
{
    // A missing folder path counts as a folder without presets.
    if (folder == nullptr || *folder == 0)
        return 0;
    System::CSortedDirectoryWalker walker(folder, System::kSortByStem);
    // Counts the presets of this folder and all entered sub-folders, which is also how far the
    // next bank start moves on.
    int32_t found = 0;
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const char* name = walker.GetCurrent();
        // Entering "." or ".." would scan this folder again or climb out of it.
        if (!walker.IsDirectory() || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        Core::CCharString path(folder);
        System::AppendPathComponent(path, name);
        auto& folders = node.GetFolderCollection();
        const int position = folders.GetCount();
        folders.SetCount(position + 1, false);
        // The reference is taken after the collection has grown and stays valid through the
        // recursion, which adds only to the child's own collections.
        PresetFolder& child = folders.GetVector()[position];
        child = PresetFolder(name);
        // The recursion passes no bank list, so only folders directly below the scanned root
        // become banks; deeper presets belong to the bank of their top folder.
        const int32_t inside =
            depth + 1 >= kMaxPresetFolderDepth
                ? 0
                : ScanPresetFolder(path.c_str(), child, list, baseIndex, nullptr, depth + 1);
        // Uses found before the sub-folder's presets are added, so this is the index of its first
        // preset. With 10 factory presets and sub-folders of 3, 0 and 2 presets the starts are 10,
        // 13 and 13.
        if (bankStarts != nullptr)
            bankStarts->push_back(baseIndex + found);
        found += inside;
    }
    bool isFirstFile = true;
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        if (walker.IsDirectory() || !IsPresetFileName(walker.GetCurrent()))
            continue;
        // Files lying directly in the root share one last bank, opened by the first of them;
        // without such files there is no such bank. After the sub-folders above it would start at
        // 15.
        if (bankStarts != nullptr && isFirstFile)
            bankStarts->push_back(baseIndex + found);
        isFirstFile = false;
        Core::CCharString path(folder);
        System::AppendPathComponent(path, walker.GetCurrent());
        auto preset = std::make_unique<CXMLPresetFile>();
        preset->SetOwner(this);
        // The preset carries its number in the whole program list, while the folder item below
        // holds its position in this list alone. With base 10 the fourth user preset gets number
        // 13 and item 3. This relies on the list being empty when the scan starts.
        preset->SetFile(baseIndex + static_cast<int32_t>(list.size()), path.c_str());
        auto& items = node.GetItemCollection();
        const int position = items.GetCount();
        items.SetCount(position + 1, false);
        // Must come before push_back: until then the size is the position the new preset will
        // take.
        items.GetVector()[position] = static_cast<int>(list.size());
        list.push_back(std::move(preset));
        ++found;
    }
    return found;
}

// Rebuilds the user list, its folder tree and bank starts as one step under the lock, then finds
// the current program again. References and pointers to user presets from before the call are dead
// afterwards.
void CAudioPluginPresets::RefreshPresets()
{
    {
        const Core::CScopedLock lock(&presetNameLock);
        // May point into userPresets, so it is reset before those presets are destroyed.
        initialStateSource = nullptr;
        userPresets.clear();
        // The tree's items are positions in userPresets and have to go together with it.
        userPresetsFolder.GetFolderCollection().SetCount(0, true);
        userPresetsFolder.GetItemCollection().SetCount(0, true);
        userBankStarts.clear();
        const Core::CCharString userFolder(paths.GetUserPresetsFolderPath());
        static_cast<void>(ScanPresetFolder(userFolder.c_str(), userPresetsFolder, userPresets,
                                           static_cast<int32_t>(factoryPresets.size()),
                                           &userBankStarts));
        userPresets.shrink_to_fit();
        // Only a "Default" directly in the user folder overrides the factory one.
        auto& rootItems = userPresetsFolder.GetItemCollection();
        // Root items are positions without the factory offset, so they index userPresets directly;
        // the first match ends the loop.
        for (int index = 0; index < rootItems.GetCount() && initialStateSource == nullptr; ++index)
        {
            CXMLPresetFile& preset = *userPresets[static_cast<std::size_t>(rootItems.GetAt(index))];
            if (std::strcmp(preset.GetName(), kDefaultPresetName) == 0)
                initialStateSource = &preset;
        }
        // Searched backwards because a folder's own files follow those of its sub-folders: a
        // "Default" in the factory root wins over one deeper down.
        for (auto it = factoryPresets.rbegin();
             it != factoryPresets.rend() && initialStateSource == nullptr; ++it)
        {
            if (std::strcmp((*it)->GetName(), kDefaultPresetName) == 0)
                initialStateSource = it->get();
        }
    }
    // The rescan may have shifted the program numbers, so the current one is looked up by its
    // path. This notifies the change event even when the number stays the same.
    UpdateCurrentProgramFromPath();
}

int32_t CAudioPluginPresets::GetFactoryPresetCount() const
{
    const Core::CScopedLock lock(&presetNameLock);
    return static_cast<int32_t>(factoryPresets.size());
}

// Returned by value: the copy is made before the lock is released, so the caller's string is
// unaffected by later changes.
Core::CCharString CAudioPluginPresets::GetCurrentPresetName() const
{
    const Core::CScopedLock lock(&presetNameLock);
    return currentPresetName;
}

Core::CCharString CAudioPluginPresets::GetCurrentPresetFilePath() const
{
    const Core::CScopedLock lock(&presetNameLock);
    return currentPresetFilePath;
}

const CXMLPresetFile* CAudioPluginPresets::GetDefaultPreset() const
{
    const Core::CScopedLock lock(&presetNameLock);
    return initialStateSource;
}

std::vector<int32_t> CAudioPluginPresets::GetUserBankStarts() const
{
    const Core::CScopedLock lock(&presetNameLock);
    return userBankStarts;
}

// A path found in neither list is kept all the same: the program index becomes -1 and the name
// comes from the file name.
void CAudioPluginPresets::SetCurrentPresetFilePath(const char* path)
{
    {
        const Core::CScopedLock lock(&presetNameLock);
        currentPresetFilePath = path;
    }
    UpdateCurrentProgramFromPath();
}

// 0 for the factory folder, 1 for the user folder, -1 when neither holds the path.
int32_t CAudioPluginPresets::GetRootOfPath(const Core::CCharString& path) const
{
    const char* roots[] = {paths.GetPresetsFolderPath(), paths.GetUserPresetsFolderPath()};
    for (int32_t root = 0; root < 2; ++root)
    {
        // Each try gets a fresh copy, so the caller's path stays as it is. The factory folder is
        // tried first and wins if both roots hold the path.
        Core::CCharString copy(path);
        if (System::MakePathRelative(copy, roots[root]))
            return root;
    }
    return -1;
}

void CAudioPluginPresets::UpdateCurrentProgramFromPath()
{
    int32_t index = -1;
    {
        const Core::CScopedLock lock(&presetNameLock);
        if (!currentPresetFilePath.IsEmpty())
        {
            const int32_t root = GetRootOfPath(currentPresetFilePath);
            const auto& list = root == 0 ? factoryPresets : userPresets;
            const int32_t offset = root == 0 ? 0 : static_cast<int32_t>(factoryPresets.size());
            // A root of -1 skips the loop and leaves the index at -1. Paths must match character
            // for character, so another spelling of the same file is not found.
            for (std::size_t position = 0; root >= 0 && position < list.size(); ++position)
            {
                if (std::strcmp(list[position]->GetFilePath(), currentPresetFilePath.c_str()) == 0)
                {
                    index = offset + static_cast<int32_t>(position);
                    break;
                }
            }
        }
    }
    SetCurrentProgram(index);
}

// Makes the index current without reading a file: sets name, bank and number in the bank, then
// notifies. An index of -1 or one past the list is stored as given, with bank 0.
void CAudioPluginPresets::SetCurrentProgram(int32_t index)
{
    {
        const Core::CScopedLock lock(&presetNameLock);
        const int32_t factoryCount = static_cast<int32_t>(factoryPresets.size());
        const int32_t userCount = static_cast<int32_t>(userPresets.size());
        int32_t bank = 0;
        if (index < 0)
        {
            // With no path either, the last name stays, at first "Default Settings".
            if (!currentPresetFilePath.IsEmpty())
                currentPresetName = Core::CCharString(
                    System::GetFileNameWithoutExtension(currentPresetFilePath), true);
        }
        else if (index < factoryCount)
        {
            currentPresetName = factoryPresets[static_cast<std::size_t>(index)]->GetName();
        }
        else if (index - factoryCount < userCount)
        {
            currentPresetName =
                userPresets[static_cast<std::size_t>(index - factoryCount)]->GetName();
            bank = GetBankOfProgramLocked(index);
        }
        currentBankIndex.store(bank);
        currentPresetIndex.store(index);
        // With user banks starting at 10, 13, 13 and 15, index 14 lies in bank 3 and is its
        // program 1. In bank 0 the index itself is the number, which also keeps -1 for none.
        currentProgramInBank.store(bank >= 1 ? index - GetBankStartLocked(bank) : index);
    }
    // Notified after the lock is released, so other threads need not wait for the listeners.
    presetChangedEvent.Notify();
}

int32_t CAudioPluginPresets::GetProgramsCountLocked() const
{
    return static_cast<int32_t>(factoryPresets.size() + userPresets.size());
}

// The caller holds the lock. Counts the user banks starting at or before the index, which needs
// the starts in ascending order. Of banks sharing a start the last wins, and that is the one
// holding the program: with starts 10, 13, 13 and 15, index 13 gives bank 3, not the empty bank 2.
int32_t CAudioPluginPresets::GetBankOfProgramLocked(int32_t index) const
{
    if (index < 0 || index >= GetProgramsCountLocked())
        return -1;
    if (index < static_cast<int32_t>(factoryPresets.size()))
        return 0;
    int32_t bank = 0;
    for (const int32_t start : userBankStarts)
    {
        if (start > index)
            break;
        ++bank;
    }
    return bank;
}

int32_t CAudioPluginPresets::GetBankOfProgram(int32_t index) const
{
    const Core::CScopedLock lock(&presetNameLock);
    return GetBankOfProgramLocked(index);
}

// Bank 0 is the factory list; user bank k (from 1) runs from its start to the next one's.
int32_t CAudioPluginPresets::GetBankStartLocked(int32_t bank) const
{
    if (bank <= 0)
        return 0;
    // Not checked: the bank must not exceed the number of user banks.
    return userBankStarts[static_cast<std::size_t>(bank - 1)];
}

int32_t CAudioPluginPresets::GetBankEndLocked(int32_t bank) const
{
    if (bank <= 0)
        return static_cast<int32_t>(factoryPresets.size());
    // The end is exclusive. Bank numbers begin at 1 and the vector at 0, so entry number bank is
    // already the start of the following bank; the last bank ends with the program list.
    if (static_cast<std::size_t>(bank) < userBankStarts.size())
        return userBankStarts[static_cast<std::size_t>(bank)];
    return GetProgramsCountLocked();
}

// The preset's path and number are taken under the lock and the file is read after it is
// released: a rescan on another thread may then replace the list, never the file being read.
void CAudioPluginPresets::SelectProgram(int32_t index)
{
    Core::CCharString path;
    {
        const Core::CScopedLock lock(&presetNameLock);
        const int32_t total = GetProgramsCountLocked();
        // Anything past the end goes to the first program and anything negative to the last: of 19
        // programs, 19 and 25 both give 0, and -1 gives 18.
        if (index >= total)
            index = 0;
        else if (index < 0)
            index = total > 0 ? total - 1 : 0;
        const int32_t factoryCount = static_cast<int32_t>(factoryPresets.size());
        if (index < factoryCount)
            path = factoryPresets[static_cast<std::size_t>(index)]->GetFilePath();
        else if (index < total)
            path = userPresets[static_cast<std::size_t>(index - factoryCount)]->GetFilePath();
    }
    // Reached with an empty program list, for example, where the index has become 0.
    if (path.IsEmpty())
    {
        SetCurrentProgram(index);
        return;
    }
    // Passing the index along spares the lookup from the path.
    static_cast<void>(LoadPresetFile(path.c_str(), nullptr, index));
}

void CAudioPluginPresets::StepPreset(int32_t from, int32_t steps)
{
    // Added in 64 bits so that a large step cannot overflow.
    int64_t target = static_cast<int64_t>(from) + steps;
    if (cycleInBank.load())
    {
        const Core::CScopedLock lock(&presetNameLock);
        const int32_t bank = GetBankOfProgramLocked(from);
        // A program outside the list has no bank, so the whole program list serves as one.
        const int64_t start = bank < 0 ? 0 : GetBankStartLocked(bank);
        const int64_t size = (bank < 0 ? GetProgramsCountLocked() : GetBankEndLocked(bank)) - start;
        if (size <= 0)
            return;
        // The remainder of a negative number is negative in C++, hence the second addition and
        // remainder. In a bank of 2 starting at 13, a step on from 14 gives offset 2, so 13; a
        // step back from 13 gives offset -1, so 14.
        target = start + (((target - start) % size) + size) % size;
    }
    SelectProgram(static_cast<int32_t>(target));
}

void CAudioPluginPresets::StepBank(int32_t from, int32_t steps)
{
    int32_t target = 0;
    {
        const Core::CScopedLock lock(&presetNameLock);
        const int32_t userBanks = static_cast<int32_t>(userBankStarts.size());
        const int32_t banks = userBanks + 1;
        // The factory list counts as one more bank in the circle. With 4 user banks, a step on
        // from bank 4 gives 5 % 5 = 0, and a step back from bank 0 gives 4.
        int32_t bank = ((GetBankOfProgramLocked(from) + steps) % banks + banks) % banks;
        if (bank > 0)
        {
            const int32_t direction = steps > 0 ? 1 : -1;
            // An empty sub-folder's bank starts where the next one does: skip to a bank whose
            // start is not the program we step from.
            while (GetBankStartLocked(bank) == from && bank + direction >= 1 &&
                   bank + direction <= userBanks)
                bank += direction;
            target = GetBankStartLocked(bank);
        }
    }
    SelectProgram(target);
}

// Unlike SelectProgram this does not wrap. True means that the program exists; a file that fails
// to load is not reported here.
bool CAudioPluginPresets::SelectPresetInBank(int32_t bank, int32_t program)
{
    if (bank < 0 || program < 0)
        return false;
    // User files may have changed since the last scan, and bank starts must be current before they
    // are used; the factory list is scanned only at construction.
    if (bank != 0)
        RefreshPresets();
    // An unknown bank leaves both at 0, so the range test below refuses every program.
    int64_t start = 0;
    int64_t end = 0;
    {
        const Core::CScopedLock lock(&presetNameLock);
        if (bank == 0 || static_cast<std::size_t>(bank) <= userBankStarts.size())
        {
            start = GetBankStartLocked(bank);
            end = GetBankEndLocked(bank);
        }
    }
    // The 64-bit start keeps the sum from overflowing. A bank from 13 to 15 accepts programs 0 and
    // 1; an empty bank accepts none.
    if (start + program >= end)
        return false;
    SelectProgram(static_cast<int32_t>(start + program));
    return true;
}

} // namespace Mirren::Audio::Plugin

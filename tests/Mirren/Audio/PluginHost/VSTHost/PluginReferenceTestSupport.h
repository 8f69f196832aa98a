// What the hosted plug-in reference and loader tests share: test effect modules copied into
// temporary plug-in folders (each copy a module of its own, kept mapped so that its record can
// be scripted and read), the plug-in folders preference, scripted slot dialogs and a stream
// whose writes fail.
#pragma once

#include "Mirren/Audio/PluginHost/PluginReferenceInterfaces.h"
#include "Mirren/Audio/PluginHost/PluginSlotDialogs.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/Modules/TestEffectRecord.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::VSTHost::Testing
{

// A folder of its own under the system's temporary folder, removed with everything in it.
class CReferenceTempFolder
{
public:
    CReferenceTempFolder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "corvex-references-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    CReferenceTempFolder(const CReferenceTempFolder&) = delete;
    CReferenceTempFolder& operator=(const CReferenceTempFolder&) = delete;
    ~CReferenceTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // root/relative, its parent folders made.
    [[nodiscard]] std::string Path(const std::string& relative) const
    {
        const std::filesystem::path path = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(path.parent_path());
        return path.string();
    }

    std::string root;
};

// A test effect module copied to a path of the test's choosing, mapped by the test so that its
// record (the copy's own) stays readable and scriptable.
class CCopiedEffect
{
public:
    CCopiedEffect(const char* variant, std::string destination) : path(std::move(destination))
    {
        const std::string source = std::string(CORVEX_VST_TEST_EFFECTS_DIR) + "/" + variant + ".so";
        std::filesystem::copy_file(source, path,
                                   std::filesystem::copy_options::overwrite_existing);
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << dlerror();
        if (handle == nullptr)
            return;
        const auto getRecord =
            reinterpret_cast<STestEffectRecord* (*)()>(dlsym(handle, "CorvexTestEffectRecord"));
        record = getRecord();
        *record = STestEffectRecord{};
    }
    CCopiedEffect(const CCopiedEffect&) = delete;
    CCopiedEffect& operator=(const CCopiedEffect&) = delete;
    ~CCopiedEffect()
    {
        if (handle != nullptr)
            dlclose(handle);
    }

    // Moves the module file; the mapping (and the record) stays.
    void MoveTo(std::string destination)
    {
        std::filesystem::rename(path, destination);
        path = std::move(destination);
    }

    std::string path;
    void* handle = nullptr;
    STestEffectRecord* record = nullptr;
};

class CTestPreferenceText : public PluginHost::IPreferenceText
{
public:
    explicit CTestPreferenceText(std::string text) : text(std::move(text)) {}
    [[nodiscard]] Core::CCharString GetText() const override { return text.c_str(); }

    std::string text;
};

// Holds one text preference under one name.
class CTestPluginPreferences : public PluginHost::IPluginPreferences
{
public:
    CTestPluginPreferences(std::string name, std::string folders)
        : name(std::move(name)), text(std::make_shared<CTestPreferenceText>(std::move(folders)))
    {
    }
    [[nodiscard]] std::shared_ptr<const PluginHost::IPreferenceText>
    FindText(const char* wanted) const override
    {
        return name == wanted ? text : nullptr;
    }

    std::string name;
    std::shared_ptr<CTestPreferenceText> text;
};

// Installed for the test's life: records what the slot asks and answers with answer.
class CScriptedSlotDialogs : public PluginHost::IPluginSlotDialogs
{
public:
    CScriptedSlotDialogs() { previous = PluginHost::SetPluginSlotDialogs(this); }
    CScriptedSlotDialogs(const CScriptedSlotDialogs&) = delete;
    CScriptedSlotDialogs& operator=(const CScriptedSlotDialogs&) = delete;
    ~CScriptedSlotDialogs() override { PluginHost::SetPluginSlotDialogs(previous); }

    [[nodiscard]] int ChooseItem(GUI::IWindow* /*owner*/, const char* title, const char* prompt,
                                 const std::vector<Core::CCharString>& items,
                                 int selected) override
    {
        ++choices;
        chooseTitle = title;
        choosePrompt = prompt;
        chooseItems.clear();
        for (const Core::CCharString& item : items)
            chooseItems.emplace_back(item.c_str());
        chooseSelected = selected;
        return answer;
    }
    void ShowError(GUI::IWindow* /*owner*/, const char* title, const char* text) override
    {
        errorTitles.emplace_back(title);
        errorTexts.emplace_back(text);
    }

    int answer = -1;
    int choices = 0;
    std::string chooseTitle;
    std::string choosePrompt;
    std::vector<std::string> chooseItems;
    int chooseSelected = -1;
    std::vector<std::string> errorTitles;
    std::vector<std::string> errorTexts;

private:
    PluginHost::IPluginSlotDialogs* previous = nullptr;
};

// A record whose writes of one kind fail, as a full disk or a closed file would.
class CFailingBoolStream : public Serialization::CMemDataObject
{
public:
    [[nodiscard]] bool WriteBool(const char* /*name*/, const bool& /*value*/) override
    {
        return false;
    }
};

} // namespace Mirren::Audio::VSTHost::Testing

// The plug-in built from a core takes the editor over its internals' GUI from the editor provider
// that the plug-in GUI registers, and hands it back to that provider before the GUI goes; with no
// provider registered, or no GUI, it has none.
#include "Mirren/Audio/Plugin/PluginEditorProvider.h"

#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"
#include "Mirren/Audio/PluginGUI/PluginEditor.h"
#include "Mirren/Core/EventProvider.h"
#include "tests/Mirren/Audio/Plugin/StatePluginFixture.h"
#include "tests/Support/PluginGUIDouble.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Mirren::Audio::Plugin
{
namespace
{

struct SProviderLog
{
    std::vector<IPluginGUI*> editorsMadeFor;
    std::vector<IPluginEditor*> made;
    std::vector<IPluginEditor*> deleted;
    bool guiDestroyed = false;
    bool guiDestroyedAtDelete = false;
};

class CEditorDouble final : public IPluginEditor
{
public:
    [[nodiscard]] Core::C2DSize GetSize() const override { return {}; }
    [[nodiscard]] Core::IEventProvider& GetSizeEvents() override { return sizeEvents; }
    [[nodiscard]] bool Open(Platform::WindowHandle) override { return true; }
    void Close() override {}
    [[nodiscard]] bool SetScale(double) override { return false; }
    void Idle() override {}

private:
    Core::CEventProvider sizeEvents;
};

class CLoggedGUI final : public Testing::CPluginGUIDouble
{
public:
    explicit CLoggedGUI(SProviderLog& log) : log(log) {}
    ~CLoggedGUI() override { log.guiDestroyed = true; }

private:
    SProviderLog& log;
};

class CRecordingProvider final : public IPluginEditorProvider
{
public:
    explicit CRecordingProvider(SProviderLog& log) : log(log) {}
    [[nodiscard]] IPluginGUI* CreateGUI() const override { return new CLoggedGUI(log); }
    [[nodiscard]] IPluginEditor* CreateEditor(IPluginGUI& gui) const override
    {
        log.editorsMadeFor.push_back(&gui);
        log.made.push_back(new CEditorDouble);
        return log.made.back();
    }
    void DeleteEditor(IPluginEditor* editor) const noexcept override
    {
        log.deleted.push_back(editor);
        log.guiDestroyedAtDelete = log.guiDestroyed;
        delete editor;
    }

private:
    SProviderLog& log;
};

// The registered provider for one test, the one before it back afterwards.
class CProviderScope
{
public:
    explicit CProviderScope(const IPluginEditorProvider* provider)
        : previous(SetPluginEditorProvider(provider))
    {
    }
    CProviderScope(const CProviderScope&) = delete;
    CProviderScope& operator=(const CProviderScope&) = delete;
    ~CProviderScope() { SetPluginEditorProvider(previous); }

private:
    const IPluginEditorProvider* previous;
};

TEST(PluginEditorProviderTest, TheBuiltInPluginsEditorComesFromTheProviderAndGoesBackToIt)
{
    const struct
    {
        const char* name;
        bool isProviderRegistered;
        bool hasGUI;
    } cases[] = {
        {"provider and GUI", true, true},
        {"no provider", false, true},
        {"no GUI", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Testing::CPluginTestHome home;
        ASSERT_TRUE(home.IsReady());
        SProviderLog log;
        const CRecordingProvider provider(log);
        const CProviderScope scope(c.isProviderRegistered ? &provider : nullptr);
        TAudioPluginConfig<Testing::CTestFilePaths> config(home / "data", home / "user");
        CAudioPluginInternalsParams params;
        params.core = new Testing::CTestCoreFilter();
        IPluginGUI* const gui = c.hasGUI ? CreateProvidedPluginGUI() : nullptr;
        // Without a provider there is no GUI to be had from it either.
        EXPECT_EQ(gui != nullptr, c.hasGUI && c.isProviderRegistered);
        params.gui = c.hasGUI && gui == nullptr ? new CLoggedGUI(log) : gui;
        auto plugin = std::make_unique<CAudioPluginFromCore>(
            new CAudioPluginInternalsBase(params, config, "Builtin"), true);

        const bool expectsEditor = c.isProviderRegistered && c.hasGUI;
        if (expectsEditor)
        {
            ASSERT_EQ(log.made.size(), 1U);
            EXPECT_EQ(plugin->GetEditor(), log.made[0]);
            EXPECT_EQ(log.editorsMadeFor, std::vector<IPluginGUI*>{params.gui});
        }
        else
        {
            EXPECT_EQ(plugin->GetEditor(), nullptr);
            EXPECT_TRUE(log.made.empty());
        }
        plugin.reset();
        EXPECT_EQ(log.deleted, log.made);
        // The editor went before the GUI it shows.
        EXPECT_FALSE(log.guiDestroyedAtDelete);
        EXPECT_EQ(log.guiDestroyed, c.hasGUI);
    }
}

// An editor made by one provider goes back to that provider, whichever is registered by then.
TEST(PluginEditorProviderTest, AnEditorGoesBackToTheProviderThatMadeIt)
{
    SProviderLog madeLog;
    SProviderLog laterLog;
    const CRecordingProvider maker(madeLog);
    const CRecordingProvider later(laterLog);
    Testing::CPluginGUIDouble gui;
    ProvidedPluginEditor editor;
    {
        const CProviderScope scope(&maker);
        editor = CreateProvidedPluginEditor(gui);
    }
    ASSERT_NE(editor, nullptr);
    const CProviderScope scope(&later);
    editor.reset();
    EXPECT_EQ(madeLog.deleted, madeLog.made);
    EXPECT_TRUE(laterLog.deleted.empty());
}

} // namespace
} // namespace Mirren::Audio::Plugin

// The skin script engine under the real skin reader and model factory: a skin with inline and
// file scripts, a script class, a script action and a collection, and the MODEL element's two
// script settings reaching the engine.
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"

#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/DataModel/TimeLinkProbes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace Mirren::AppEngineAngelScript
{
namespace
{

// Hands out the library's engines and notes the settings each was asked for.
class CNotingScriptEngineFactory final : public AppEngine::IAppScriptEngineFactory
{
public:
    AppEngine::IAppScriptEngine* CreateScriptEngine(bool isJitEnabled,
                                                    bool isGarbageCollected) override
    {
        settings.emplace_back(isJitEnabled, isGarbageCollected);
        return engines.CreateScriptEngine(isJitEnabled, isGarbageCollected);
    }

    CASAppScriptEngineFactory engines;
    std::vector<std::pair<bool, bool>> settings;
};

class ASAppScriptEngineSkinTest : public testing::Test
{
protected:
    ASAppScriptEngineSkinTest()
    {
        folder = std::filesystem::temp_directory_path()
                 / ("corvex-skin-script-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        previous = AppEngine::SetAppScriptEngineFactory(&factory);
    }
    ~ASAppScriptEngineSkinTest() override
    {
        static_cast<void>(AppEngine::SetAppScriptEngineFactory(previous));
        std::filesystem::remove_all(folder);
    }

    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder / name) << text;
    }

    // Reads main.xml of the folder into model; true when the factory reported success.
    bool Read(AppEngine::CSkinModel& model)
    {
        AppEngine::CSkinModelFactory modelFactory(&log, &parser, &model, nullptr);
        return modelFactory.ParseModel((folder / "main.xml").c_str(), false);
    }

    [[nodiscard]] bool HasMessage(const std::string& text) const
    {
        for (const auto& entry : log.GetEntries())
        {
            if (std::string(entry.message.c_str()).find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    [[nodiscard]] std::string Messages() const
    {
        std::string all;
        for (const auto& entry : log.GetEntries())
            all += std::to_string(entry.type) + " " + entry.message.c_str() + "\n";
        return all;
    }

    std::filesystem::path folder;
    CNotingScriptEngineFactory factory;
    AppEngine::IAppScriptEngineFactory* previous = nullptr;
    DataModel::Testing::CManualClock clock;
    DataModel::Testing::CManualTimerProvider timers{clock};
    System::CMutexThreadInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    AppEngine::CSkinParser parser{&log};
};

// "0" and "false" switch both settings off. The script reaches the collection's elements through
// the prototype item's id, rows[].x, which the action requires.
TEST_F(ASAppScriptEngineSkinTest, AScriptActionOfASkinChangesAParameter)
{
    Write("main.xml", R"(<MODEL id="e2e" script_jit_enabled="0" script_gc_enabled="false">
  <PARAM id="gain" max="10"/>
  <PARAM id="pan.left" max="10"/>
  <PARAM id="pan.right" max="10"/>
  <COLLECTION id="rows" count="2"><PARAM id="$item_id$.x" max="10"/></COLLECTION>
  <SCRIPT script="void setGain(double v) { gain = v; }"/>
  <SCRIPT src="lib.as"/>
  <SCRIPT_OBJECT_CLASS object_id="pan" class_name="Sides"/>
  <ACTION type="Script" id="go"
          script="Sides@ s = pan; s.left = 1; rows[1].x = 2; setGain(three());"
          requires="gain;pan.left;pan.right;rows;rows[].x"/>
</MODEL>)");
    Write("lib.as", "#include \"helper.as\"\n");
    Write("helper.as", "double three() { return 3; }\n");
    AppEngine::CSkinModel model(&timers, &invoker, nullptr, &log);
    ASSERT_TRUE(Read(model)) << Messages();
    ASSERT_EQ(factory.settings, (std::vector<std::pair<bool, bool>>{{false, false}}));
    auto* const action =
        model.GetObjects().GetTypedObject<DataModel::Objects::IConstAction>("go", false);
    ASSERT_NE(action, nullptr);
    action->Execute();
    auto* const gain = model.GetObjects().GetTypedObject<AppEngine::ISkinModel::Param>("gain",
                                                                                      false);
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->GetValue(), 3.0) << Messages();
    auto* const row =
        model.GetObjects().GetTypedObject<AppEngine::ISkinModel::Param>("rows[1].x", false);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetValue(), 2.0) << Messages();
}

// "no" is neither "0" nor "false": JIT stays on.
TEST_F(ASAppScriptEngineSkinTest, AnErrorInAScriptFileNamesTheFileAndLine)
{
    Write("main.xml", R"(<MODEL id="broken" script_jit_enabled="no" script_gc_enabled="true">
  <SCRIPT src="lib.as"/>
</MODEL>)");
    Write("lib.as", "void fine() {}\nvoid broken() { nothing = 1; }\n");
    AppEngine::CSkinModel model(&timers, &invoker, nullptr, &log);
    EXPECT_FALSE(Read(model));
    EXPECT_TRUE(HasMessage("lib.as")) << Messages();
    EXPECT_TRUE(HasMessage("(2:")) << Messages();
    EXPECT_EQ(factory.settings, (std::vector<std::pair<bool, bool>>{{true, true}}));
}

} // namespace
} // namespace Mirren::AppEngineAngelScript

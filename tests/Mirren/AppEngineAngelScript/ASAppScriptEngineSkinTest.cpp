// The skin script engine under the real skin reader and model factory: a skin with inline and
// file scripts, a script class, a script action and a collection, and the MODEL element's two
// script settings reaching the engine, and the collection proxies kept in step with the
// skin's own collections when their count parameters change.
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"

#include "Mirren/AppEngineAngelScript/ASCollectionProxy.h"

#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "tests/Mirren/AppEngineAngelScript/ASAppScriptEngineTestModel.h"
#include "tests/Mirren/DataModel/TimeLinkProbes.h"

#include <angelscript/scripthandle.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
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

// A script file outside the skin's folder is not read, as an INCLUDE there is not: the model fails
// with the refusal instead of compiling whatever the path reached.
TEST_F(ASAppScriptEngineSkinTest, AScriptFileOutsideTheSkinFolderIsNotRead)
{
    const std::filesystem::path outside =
        folder.parent_path() / (folder.filename().string() + "-outside.as");
    std::ofstream(outside) << "double three() { return 3; }\n";
    const std::string source = "../" + outside.filename().string();
    Write("main.xml", "<MODEL id=\"away\">\n  <SCRIPT src=\"" + source + "\"/>\n</MODEL>");
    AppEngine::CSkinModel model(&timers, &invoker, nullptr, &log);
    const bool isRead = Read(model);
    std::filesystem::remove(outside);
    EXPECT_FALSE(isRead);
    EXPECT_TRUE(HasMessage("main.xml line 2: '" + (folder / source).string() +
                           "' is not read: it lies outside the skin folder"))
        << Messages();
}

// A skin of two collections, "rows" of rowCount elements and "cols" of one, each element a
// parameter x, and script globals that hold elements' handles across count changes.
class ASSkinCollectionTest : public ASAppScriptEngineSkinTest
{
protected:
    void Load(int rowCount)
    {
        Write("main.xml", R"(<MODEL id="lists">
  <COLLECTION id="rows" count=")" + std::to_string(rowCount) + R"(" max_count="8">
    <PARAM id="$item_id$.x" max="10"/>
  </COLLECTION>
  <COLLECTION id="cols" count="1" max_count="8"><PARAM id="$item_id$.x" max="10"/></COLLECTION>
  <SCRIPT script="Mn::Param@ held; Mn::Param@ held3; Mn::Param@ held4;"
          requires="rows;rows[].x;cols;cols[].x"/>
</MODEL>)");
        ASSERT_TRUE(Read(model)) << Messages();
        engine = dynamic_cast<CASAppScriptEngine*>(model.GetScriptEngine());
        ASSERT_NE(engine, nullptr);
    }

    std::string Run(std::string code)
    {
        return Testing::RunScriptText(*engine, std::move(code), &log);
    }

    // Sets the count parameter of collection id.
    void SetCount(const std::string& id, int count)
    {
        auto* const param =
            model.GetObjects().GetTypedObject<AppEngine::ISkinModel::Param>((id + ".count").c_str(), false);
        ASSERT_NE(param, nullptr) << id;
        param->SetValue(count);
        auto* const collection = Runtime::QueryInterface<DataModel::ICollection>(
            model.GetObjects().GetObject(id.c_str()));
        ASSERT_NE(collection, nullptr) << id;
        ASSERT_EQ(collection->GetCount(), count) << id;
    }

    // The model's value of element index of rows.
    double RowValue(int index)
    {
        auto* const param = model.GetObjects().GetTypedObject<AppEngine::ISkinModel::Param>(
            ("rows[" + std::to_string(index) + "].x").c_str(), false);
        return param != nullptr ? param->GetValue() : -1.0;
    }

    // Listens to the count change of collection id after the engine does: inside the change.
    void DuringChangeOf(const std::string& id, std::function<void()> inner)
    {
        during = std::move(inner);
        changed = Runtime::QueryInterface<DataModel::ICollection>(
            model.GetObjects().GetObject(id.c_str()));
        ASSERT_NE(changed, nullptr) << id;
        changed->GetCountChangedEvent().AddListener(duringListener);
    }

    ~ASSkinCollectionTest() override
    {
        if (changed != nullptr)
            changed->GetCountChangedEvent().RemoveListener(duringListener);
    }

    void OnDuring(int /*count*/)
    {
        if (during)
            during();
    }

    AppEngine::CSkinModel model{&timers, &invoker, nullptr, &log};
    CASAppScriptEngine* engine = nullptr;
    DataModel::ICollection* changed = nullptr;
    std::function<void()> during;
    Core::TArgCommand<ASSkinCollectionTest, int> duringListener{this,
                                                                &ASSkinCollectionTest::OnDuring};
};

TEST_F(ASSkinCollectionTest, IndexOutOfBoundsAndUninitializedElements)
{
    Load(3);
    EXPECT_EQ(Run("rows[2].x = 5; return '' + rows[2].x;"), "5") << Messages();
    EXPECT_EQ(RowValue(2), 5.0);
    log.Clear();
    EXPECT_EQ(Run("rows[3].x = 1; return '';"), "<failed>");
    EXPECT_TRUE(HasMessage("Index out of bounds")) << Messages();

    // The engine builds every element it counts at the end of each change, so an element not
    // built yet is only seen when the proxy's count is raised without the engine.
    log.Clear();
    auto* const proxy = static_cast<CASCollectionProxy*>(engine->GetObjectById("rows").GetRef());
    ASSERT_NE(proxy, nullptr);
    proxy->SetElementCount(4);
    EXPECT_EQ(Run("rows[3].x = 1; return '';"), "<failed>");
    EXPECT_TRUE(HasMessage("Uninitialized element at Index")) << Messages();
}

TEST_F(ASSkinCollectionTest, GrowingKeepsTheHandlesOfElementsAndBuildsNewOnes)
{
    Load(2);
    ASSERT_EQ(Run("@held = rows[1].x; return '' + rows[0].x;"), "0") << Messages();
    ASSERT_EQ(Run("return '' + (held is rows[1].x);"), "true") << Messages();

    SetCount("rows", 3);
    EXPECT_EQ(Run("held = 4; return '' + rows[1].x + (held is rows[1].x);"), "4true")
        << Messages();
    EXPECT_EQ(RowValue(1), 4.0);
    EXPECT_EQ(Run("rows[0].x = 3; rows[2].x = 6; return '' + rows[0].x + rows[2].x;"), "36")
        << Messages();
    EXPECT_EQ(RowValue(0), 3.0);
    EXPECT_EQ(RowValue(2), 6.0);
}

TEST_F(ASSkinCollectionTest, ShrinkingDetachesTheElementsThatGoAtOnce)
{
    Load(5);
    ASSERT_EQ(Run("@held = rows[2].x; @held3 = rows[3].x; @held4 = rows[4].x; return '';"), "")
        << Messages();
    const char* const writes[] = {"held = 1; return '';", "held3 = 1; return '';",
                                  "held4 = 1; return '';"};
    std::vector<std::string> insideChange;
    DuringChangeOf("rows", [&] {
        for (const char* write : writes)
            insideChange.push_back(Run(write));
    });
    SetCount("rows", 2);
    EXPECT_EQ(insideChange, (std::vector<std::string>(3, "<failed>")));
    for (const char* write : writes)
        EXPECT_EQ(Run(write), "<failed>") << write;
    EXPECT_EQ(Run("rows[2].x = 1; return '';"), "<failed>");
    EXPECT_EQ(Run("rows[1].x = 7; return '' + rows[1].x;"), "7") << Messages();
    EXPECT_EQ(RowValue(1), 7.0);
}

TEST_F(ASSkinCollectionTest, NestedChangesResynchroniseOnceAtTheOutermostEnd)
{
    Load(1);
    bool isColsBuiltInside = true;
    DuringChangeOf("rows", [&] {
        SetCount("cols", 2);
        isColsBuiltInside = Run("cols[1].x = 1; return '';") != "<failed>";
    });
    SetCount("rows", 2);
    EXPECT_FALSE(isColsBuiltInside);
    EXPECT_EQ(Run("cols[1].x = 5; rows[1].x = 2; return '' + cols[1].x + rows[1].x;"), "52")
        << Messages();
}

} // namespace
} // namespace Mirren::AppEngineAngelScript

// The script canvas through the builder, with a script engine that journals what it is asked and
// whose scripts draw through the current draw surface: the compilation with the element's id,
// file and line, the drawing set up and undone around the script, the canvas without an engine
// or a script, after disconnection, and its values by id.
#include "Mirren/AppEngine/SkinUIElementsHandler.h"

#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/AppEngine/ScriptCanvasGraphics.h"
#include "Mirren/Containers/Iterator.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Graphics/CurrentDrawSurface.h"
#include "Mirren/Graphics/DrawPattern.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/GUI/LightWidget.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"
#include "tests/Mirren/Graphics/GraphicsListener.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine
{
namespace
{

// Checks how the CANVAS element of a skin becomes a graphics object that runs a script. The
// fixture installs a factory whose engines, and the commands they compile, all write to the one
// journal the factory holds. A test builds a canvas from skin text in a temporary file or straight
// from attributes, draws it onto an image or changes its values, and compares the journal, pixels
// and values with what it expects. The engine has to be installed before the canvas is built,
// because the script is compiled during the build.
struct SCanvasScriptJournal
{
    std::vector<std::string> calls;
    // The current draw surface each script run saw.
    std::vector<Graphics::IDrawSurface*> surfaces;
};

// Fills the 2 x 2 unit square at the origin with the surface's current source, and leaves a
// 4 x 4 square as its path.
class CCanvasScriptCommand final : public Core::ICommand
{
public:
    CCanvasScriptCommand(SCanvasScriptJournal& journal, std::string script)
        : journal(journal), script(std::move(script))
    {
    }
    // The run and its surface, even a null one, are journaled before the early return, so a run
    // without a surface still shows up. The fill comes before the second rectangle, which is
    // therefore not drawn by the script itself and shows up later only if the canvas fails to
    // clear it.
    void Execute() override
    {
        journal.calls.push_back("run " + script);
        Graphics::IDrawSurface* const surface = Graphics::GetCurrentDrawSurface();
        journal.surfaces.push_back(surface);
        if (surface == nullptr)
            return;
        surface->GetPath().Rectangle(0, 0, 2, 2);
        surface->FillPath();
        // A path left behind.
        surface->GetPath().Rectangle(0, 0, 4, 4);
    }

private:
    // Belongs to the factory, so it has to outlive the commands that refer to it.
    SCanvasScriptJournal& journal;
    std::string script;
};

// One object answers for all three interfaces. The two model steps just succeed, which leaves the
// journal with what concerns canvases: modules and compilations.
class CCanvasScriptEngine final : public IAppScriptEngine,
                                  public IScriptCommandCompiler,
                                  public IScriptModuleProvider
{
public:
    explicit CCanvasScriptEngine(SCanvasScriptJournal& journal) : journal(journal) {}
    void Disconnect() override {}
    bool PreCompileModel(const Runtime::IConstDynamicObjectsDictionary&,
                         Core::IMessageLog*) override
    {
        return true;
    }
    bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary&, int) override
    {
        return true;
    }
    Core::ICommand* CreateScriptCommand(const char* script, const char* objectId, const char* file,
                                        int line) override
    {
        // The folder differs per process and test, so just the file name is journaled to keep the
        // expected text fixed. A null file or id becomes "-".
        const std::string fileName =
            file != nullptr ? std::filesystem::path(file).filename().string() : "-";
        journal.calls.push_back("compile " + std::string(script) + "|" +
                                (objectId != nullptr ? objectId : "-") + "|" + fileName + "|" +
                                std::to_string(line));
        // A new command per call, handed over to the caller.
        return new CCanvasScriptCommand(journal, script);
    }
    bool RequireModule(const char* name) override
    {
        journal.calls.push_back(std::string("module ") + name);
        return true;
    }

private:
    SCanvasScriptJournal& journal;
};

class CCanvasScriptEngineFactory final : public IAppScriptEngineFactory
{
public:
    // Engines made here share the factory's journal, so a test can read it whichever engine wrote
    // the entry and after that engine is gone.
    IAppScriptEngine* CreateScriptEngine(bool, bool) override
    {
        return new CCanvasScriptEngine(journal);
    }
    SCanvasScriptJournal journal;
};

class SkinUICanvasElementTest : public ::testing::Test, protected Testing::CSkinUIBuilderTestBase
{
protected:
    SkinUICanvasElementTest()
    {
        Model().GetObjects().SetMessageLog(&log);
        // The process id and the test's name make the folder unique, so test processes running
        // side by side do not delete each other's files. Leftovers of an earlier process with the
        // same id are removed first.
        folder = std::filesystem::temp_directory_path() /
                 ("skin-canvas-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        parser.SetReportUnhandledElements(false);
    }
    ~SkinUICanvasElementTest() override
    {
        // Order matters: the skin goes first, while its engine's factory is still there, then the
        // factory is taken out of the model factory. It is a member of this fixture and is
        // destroyed before the base class, which must not keep a pointer to it.
        skinData.Unload();
        (void)handler.GetModelFactory().ExchangeScriptEngineFactory(nullptr);
        std::filesystem::remove_all(folder);
    }

    // Call this before building a canvas. The fixture keeps ownership of the factory, so the
    // former one that the exchange returns is dropped.
    void UseEngine() { (void)handler.GetModelFactory().ExchangeScriptEngineFactory(&engines); }

    // Reads the skin text from a file inside a WIDGET made first; the canvases the skin added
    // there, in order.
    std::vector<CScriptCanvasGraphics*> ParseCanvases(const std::string& skin)
    {
        const std::string path = (folder / "canvas.xml").string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the parser opens the file.
        std::ofstream(path) << skin;
        handler.RegisterElementHandlers();
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. A failed start is caught by the null check on the parent below.
        EXPECT_TRUE(handler.StartWidget(BuilderAttributes({})));
        // Taken while the WIDGET is the current level; after OnWidgetEnd the level is no longer
        // the one to ask.
        GUI::ILightWidget* const parent = handler.GetCurrentLevel().lightParent;
        (void)parser.ParseFile(path.c_str());
        handler.OnWidgetEnd();
        std::vector<CScriptCanvasGraphics*> canvases;
        if (parent == nullptr)
            return canvases;
        std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(parent->GetChildren());
        // A child whose graphics are of another kind gives a null entry, so the count still
        // matches the children and callers check the entries for null.
        for (it->First(); !it->IsDone(); it->Next())
            canvases.push_back(
                dynamic_cast<CScriptCanvasGraphics*>(it->GetCurrent()->GetGraphics()));
        return canvases;
    }

    // One canvas built from attributes by its start handler; null when none was made.
    CScriptCanvasGraphics* BuildCanvas(const CAttributeVector& attributes, bool* result = nullptr)
    {
        auto* const widget = BuildElementWidget<GUI::ILightWidget>(
            &CSkinUIElementsHandler::StartCanvas, BuilderAttributes(attributes), result);
        // Null covers both a missing widget and one whose graphics are not a script canvas.
        return widget != nullptr ? dynamic_cast<CScriptCanvasGraphics*>(widget->GetGraphics())
                                 : nullptr;
    }

    CCanvasScriptEngineFactory engines;
    std::filesystem::path folder;
};

TEST_F(SkinUICanvasElementTest, TheScriptIsCompiledOnceWithTheIdFileAndLineBefore)
{
    UseEngine();
    const auto canvases = ParseCanvases("<ROOT>\n"
                                        "\n"
                                        "<CANVAS id='meter' render_script='Draw();' "
                                        "requires='gain;level'/>\n"
                                        "</ROOT>\n");
    ASSERT_EQ(canvases.size(), 1u);
    ASSERT_NE(canvases[0], nullptr);
    // The whole journal is compared: the graphics module is required before the script is
    // compiled, there is one compilation, and parsing alone runs nothing. The tag stands on the
    // third line of the text and is reported as 2, one less.
    EXPECT_EQ(
        engines.journal.calls,
        (std::vector<std::string>{"module Mn::Graphics", "compile Draw();|meter|canvas.xml|2"}));
    EXPECT_NE(canvases[0]->GetScript(), nullptr);
    // The requires list is split at the semicolon and its ids become exposed; the canvas's own id
    // does not.
    ISkinModelExposure* const exposed = handler.GetModelFactory().GetExposedIds();
    ASSERT_NE(exposed, nullptr);
    EXPECT_TRUE(exposed->IsExposed("gain"));
    EXPECT_TRUE(exposed->IsExposed("level"));
    EXPECT_FALSE(exposed->IsExposed("meter"));
}

TEST_F(SkinUICanvasElementTest, DrawingRunsTheScriptOnItsOwnSurfaceAndRestoresTheFormerOne)
{
    UseEngine();
    bool result = false;
    CScriptCanvasGraphics* const canvas = BuildCanvas({{"render_script", "Fill();"},
                                                       {"scaling", "2"},
                                                       {"width", "4"},
                                                       {"height", "4"},
                                                       {"text_color", "#00FF00"}},
                                                      &result);
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(result);
    // 4 units times the scaling of 2 gives 8 pixels each way.
    EXPECT_EQ(canvas->GetSize(), Core::C2DSize(8, 8));
    EXPECT_DOUBLE_EQ(canvas->GetScale(), 2.0);
    EXPECT_NE(canvas->GetFont(), nullptr);

    // Made current before drawing, so that the test can tell restoring the former surface from
    // merely resetting it to null.
    Graphics::Testing::CImageTarget former(2, 2);
    Graphics::Testing::CImageTarget target(8, 8);
    // The caller's clip keeps its path, which the script does not see.
    target.surface->GetPath().Rectangle(0, 0, 8, 8);
    target.surface->ClipWithPath();
    (void)Graphics::SetCurrentDrawSurface(former.surface.get());
    canvas->Draw(*target.surface);
    EXPECT_EQ(Graphics::GetCurrentDrawSurface(), former.surface.get());
    (void)Graphics::SetCurrentDrawSurface(nullptr);
    ASSERT_EQ(engines.journal.surfaces.size(), 1u);
    EXPECT_EQ(engines.journal.surfaces[0], target.surface.get());
    // The 2-unit square at the scale of 2, in the text colour.
    EXPECT_EQ(target.Pixel(3, 3), 0xff00ff00u);
    // 2 units at the scale of 2 cover pixels 0 to 3, so (3, 3) is the last one filled. Had the
    // caller's 8 x 8 path still been there, the script's fill would have coloured (5, 5) too.
    EXPECT_EQ(target.Pixel(5, 5) >> 24, 0u);

    // The surface's state is back: a fill now uses its own default source and transform.
    target.surface->GetPath().Rectangle(5, 5, 1, 1);
    target.surface->FillPath();
    // With the scale of 2 left on, this square would start at 10, outside the 8 x 8 image, and
    // with the text colour left on it would be green.
    EXPECT_EQ(target.Pixel(5, 5), 0xff000000u);
    // The script's 4-unit path reaches 8 pixels at its scale, so it would have blackened this
    // pixel if it had survived the drawing.
    EXPECT_EQ(target.Pixel(6, 6) >> 24, 0u);
}

// A missing engine is logged as an error yet the handler returns true, whereas an empty or absent
// script makes it return false. In these cases no child is added to the parent.
TEST_F(SkinUICanvasElementTest, WithoutAnEngineOrAScriptNothingIsBuilt)
{
    const struct
    {
        bool hasEngine;
        // Null leaves the attribute out altogether, as opposed to giving it an empty value.
        const char* script;
        bool result;
        const char* message;
    } kCases[] = {
        {false, "Draw();", true, "No script engine available, cannot use script canvas."},
        {true, "", false, "render_script attribute is empty"},
        {true, nullptr, false, "render_script attribute is empty"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.message);
        (void)handler.GetModelFactory().ExchangeScriptEngineFactory(c.hasEngine ? &engines
                                                                                : nullptr);
        ASSERT_TRUE(handler.StartWidget(BuilderAttributes({})));
        GUI::ILightWidget* const parent = handler.GetCurrentLevel().lightParent;
        ASSERT_NE(parent, nullptr);
        const CSkinUIElementsHandler::CDepths depths = handler.GetDepths();
        // Two cases expect the same message, so the log is emptied to keep one from passing on the
        // other's entry.
        log.Clear();
        const Containers::CNamedAttributes attributes =
            c.script != nullptr ? BuilderAttributes({{"id", "c"}, {"render_script", c.script}})
                                : BuilderAttributes({{"id", "c"}});
        EXPECT_EQ(handler.StartCanvas(attributes), c.result);
        // Ends the canvas, which is needed even though nothing was built: the depths then match
        // those from before its start. The later OnWidgetEnd closes the surrounding WIDGET.
        EXPECT_TRUE(handler.OnWidgetEnd());
        EXPECT_EQ(handler.GetDepths(), depths);
        EXPECT_TRUE(IsLogged(Core::kMessageTypeError, c.message));
        std::unique_ptr<Containers::IIterator<GUI::ILightWidget>> it(parent->GetChildren());
        it->First();
        EXPECT_TRUE(it->IsDone());
        handler.OnWidgetEnd();
    }
    // The engine is not even asked for the graphics module when the script is empty or absent.
    EXPECT_TRUE(engines.journal.calls.empty());
}

TEST_F(SkinUICanvasElementTest, ADisconnectedCanvasDrawsNothing)
{
    UseEngine();
    CScriptCanvasGraphics* const canvas =
        BuildCanvas({{"render_script", "Fill();"}, {"width", "4"}, {"height", "4"}});
    ASSERT_NE(canvas, nullptr);
    // Disconnecting drops the script but leaves the canvas itself usable, so Draw can still be
    // called on it.
    skinData.Disconnect();
    EXPECT_EQ(canvas->GetScript(), nullptr);
    Graphics::Testing::CImageTarget target(4, 4);
    canvas->Draw(*target.surface);
    EXPECT_TRUE(engines.journal.surfaces.empty());
    // Lies inside the 2 x 2 square the script would have filled, so an untouched pixel shows that
    // it did not run.
    EXPECT_EQ(target.Pixel(1, 1), 0u);
}

TEST_F(SkinUICanvasElementTest, TheRedrawFontAndTextColourAreValuesOfTheSkin)
{
    UseEngine();
    // Named before the canvas is built. The green channel is left out on purpose, and the last
    // check finds no object for it.
    Refer({"c.Invalidate", "c.font_size", "c.text_color.r"});
    CScriptCanvasGraphics* const canvas = BuildCanvas({{"id", "c"},
                                                       {"render_script", "Fill();"},
                                                       {"font_size", "20"},
                                                       {"text_color", "#000000"}});
    ASSERT_NE(canvas, nullptr);
    // Attached after the build, so redraws counts from zero: one for the action, one for the font
    // size, one for the colour.
    Graphics::Testing::CGraphicsListener listener(*canvas);

    DataModel::Objects::IConstAction* const invalidate = FindAction("c.Invalidate");
    ASSERT_NE(invalidate, nullptr);
    invalidate->Execute();
    EXPECT_EQ(listener.redraws.size(), 1u);

    Param* const size = FindParam("c.font_size");
    ASSERT_NE(size, nullptr);
    EXPECT_DOUBLE_EQ(size->GetValue(), 20.0);
    size->SetValue(30.0);
    // The font is fetched after the change; doing so neither alters the size nor asks for another
    // redraw.
    ASSERT_NE(canvas->GetFont(), nullptr);
    EXPECT_DOUBLE_EQ(size->GetValue(), 30.0);
    EXPECT_EQ(listener.redraws.size(), 2u);

    Param* const red = FindParam("c.text_color.r");
    ASSERT_NE(red, nullptr);
    // Channels run from 0 to 1, so 1.0 on the black start colour gives a red of 255.
    red->SetValue(1.0);
    EXPECT_EQ(canvas->GetTextColor(), Core::CColor(255, 0, 0));
    EXPECT_EQ(listener.redraws.size(), 3u);
    EXPECT_FALSE(HasObject("c.text_color.g"));
}

TEST_F(SkinUICanvasElementTest, TheCanvasOpacityAndHitsFollowItsAttributes)
{
    UseEngine();
    const struct
    {
        // The first case shows the defaults: opacity not taken, no hits, transparent. The others
        // change these through attributes.
        CAttributeVector attributes;
        bool takesOpacity;
        bool hits;
        bool transparent;
    } kCases[] = {
        {{{"render_script", "x"}}, false, false, true},
        {{{"render_script", "x"}, {"script_handles_opacity", "true"}, {"mouse_sensitive", "1"}},
         true,
         true,
         true},
        {{{"render_script", "x"}, {"transparent", "false"}}, false, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.takesOpacity);
        CScriptCanvasGraphics* const canvas = BuildCanvas(c.attributes);
        ASSERT_NE(canvas, nullptr);
        // The attributes give no width or height, so the size is set here for the hit tests.
        canvas->SetSize({10, 10});
        EXPECT_EQ(canvas->SetOpacity(0.5), c.takesOpacity);
        EXPECT_EQ(canvas->HitTest({5, 5}), c.hits);
        // The right edge is exclusive: x = 10 is outside a width of 10, even for the canvas that
        // takes hits.
        EXPECT_FALSE(canvas->HitTest({10, 5}));
        EXPECT_EQ(canvas->IsTransparent(), c.transparent);
    }
}

} // namespace
} // namespace Mirren::AppEngine

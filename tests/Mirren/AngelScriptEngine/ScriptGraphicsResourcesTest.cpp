// What the graphics module's objects hold and free, seen from native code through both bindings:
// the depth of a bitmap a script creates, a gradient freed once at its last release, and a
// bitmap's context giving its surface back at its last release.
#include "tests/Mirren/AngelScriptEngine/ScriptTestEngine.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/Bitmap.h"
#include "Mirren/Graphics/CurrentDrawSurface.h"
#include "Mirren/Graphics/DrawPattern.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Platform/GdiObjects.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

namespace Mirren::AngelScriptEngine
{
namespace
{

using Testing::CScriptTestEngine;
namespace G = Graphics;

// What the recording surface saw; one per test.
struct CResourcesJournal
{
    // Counts SetBitmap calls on the source selector; those on the mask are not recorded.
    int bitmapsSelected = 0;
    int bitsPerPixel = 0;
    // The depth of the bitmap's own pixels, as its GDI object keeps them.
    int gdiBitsPerPixel = 0;
    Core::C2DSize size;
    // A plain handle that keeps nothing alive. BitmapHeld looks it up again later, when the bitmap
    // may already be gone.
    Platform::GdiHandle handle{};
    // Counts the wrappers the factory made. Together with the frees below, it shows a leak as
    // fewer frees than gradients and a double free as more.
    int gradientsMade = 0;
    int gradientsFreed = 0;
};

// Connects the recorders and the script functions to the running test, since neither is handed the
// fixture. SetUp points it at the fixture's journal and TearDown clears it. The recorders use it
// without a null check, so a counted gradient has to be released before TearDown: its destructor
// writes through this pointer.
CResourcesJournal* gResourcesJournal = nullptr;

// The source selector of the surface: records the bitmap it is given, then selects it.
class CResourcesRecordingSelect final : public G::IDrawPatternSelect
{
public:
    // Borrows the real selector, which must outlive this object.
    explicit CResourcesRecordingSelect(G::IDrawPatternSelect& inner) : inner(inner) {}

    void SetRGB(double r, double g, double b) override { inner.SetRGB(r, g, b); }
    void SetRGBA(double r, double g, double b, double a) override { inner.SetRGBA(r, g, b, a); }
    void SetBitmap(const G::IBitmap& bitmap, double x, double y, G::PatternExtend extend,
                   G::PatternFilter filter) override
    {
        ++gResourcesJournal->bitmapsSelected;
        gResourcesJournal->bitsPerPixel = bitmap.GetBitsPerPixel();
        gResourcesJournal->size = bitmap.GetSize();
        gResourcesJournal->handle = bitmap.GetNativeHandle();
        // Looks past the bitmap's own report to the GDI object behind it, so a bitmap that claims
        // 8 bits over 32-bit pixels would be noticed.
        const auto object =
            Platform::FindGdiObject<Platform::CBitmapObject>(gResourcesJournal->handle);
        // 0 stands for an object that was not found. It matches no depth the tests expect, so a
        // dead handle fails the check.
        gResourcesJournal->gdiBitsPerPixel = object != nullptr ? object->bitsPerPixel : 0;
        // Forwarding keeps the drawing real: the surface below still gets the bitmap as its
        // source.
        inner.SetBitmap(bitmap, x, y, extend, filter);
    }

private:
    G::IDrawPatternSelect& inner;
};

// A gradient of the surface that counts its frees.
class CResourcesCountedGradient final : public G::IGradientDrawPattern
{
public:
    // Takes ownership of the real gradient, so releasing the wrapper releases both.
    explicit CResourcesCountedGradient(G::IGradientDrawPattern* inner) : inner(inner)
    {
        ++gResourcesJournal->gradientsMade;
    }
    // Counts first; the owned gradient is deleted after this body, when the member is destroyed.
    ~CResourcesCountedGradient() override { ++gResourcesJournal->gradientsFreed; }

    // Selects on the real surface directly, because the gradient was made by that surface's
    // factory. The recording selector does not see it.
    void SelectAsSource() override { inner->SelectAsSource(); }
    void SelectAsMask() override { inner->SelectAsMask(); }
    void SetExtend(G::PatternExtend extend) override { inner->SetExtend(extend); }
    void SetFilter(G::PatternFilter filter) override { inner->SetFilter(filter); }
    void AddColorStopRGB(double offset, double r, double g, double b) override
    {
        inner->AddColorStopRGB(offset, r, g, b);
    }
    void AddColorStopRGBA(double offset, double r, double g, double b, double a) override
    {
        inner->AddColorStopRGBA(offset, r, g, b, a);
    }

private:
    std::unique_ptr<G::IGradientDrawPattern> inner;
};

// Passes solid and bitmap patterns through untouched and wraps gradients, linear and radial, in
// the counting class. The pointer it returns is owned by the caller, as with the real factory.
class CResourcesCountingFactory final : public G::IDrawPatternFactory
{
public:
    explicit CResourcesCountingFactory(G::IDrawPatternFactory& inner) : inner(inner) {}

    G::IDrawPattern* NewRGB(double r, double g, double b) override { return inner.NewRGB(r, g, b); }
    G::IDrawPattern* NewRGBA(double r, double g, double b, double a) override
    {
        return inner.NewRGBA(r, g, b, a);
    }
    G::IDrawPattern* NewBitmapPattern(const G::IBitmap& bitmap, double x, double y) override
    {
        return inner.NewBitmapPattern(bitmap, x, y);
    }
    G::IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) override
    {
        G::IGradientDrawPattern* made = inner.NewLinearGradient(x0, y0, x1, y1);
        // A failed creation stays null and is not counted, so the caller sees the same failure as
        // without the wrapper.
        return made != nullptr ? new CResourcesCountedGradient(made) : nullptr;
    }
    G::IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius0, double cx1,
                                               double cy1, double radius1) override
    {
        G::IGradientDrawPattern* made =
            inner.NewRadialGradient(cx0, cy0, radius0, cx1, cy1, radius1);
        return made != nullptr ? new CResourcesCountedGradient(made) : nullptr;
    }

private:
    G::IDrawPatternFactory& inner;
};

// A real cairo surface over a 16 x 16 bitmap whose source selector and pattern factory record
// what scripts hand them; made current for one draw, as a canvas does.
class CResourcesRecordingSurface final : public G::IDrawSurface
{
public:
    // Opens a real surface on the bitmap first, then builds the two recorders around that
    // surface's own selector and factory. Nothing here touches the journal, which is not connected
    // yet when the fixture is constructed.
    CResourcesRecordingSurface()
        : bitmap(Core::C2DSize(16, 16), 32), inner(bitmap.OpenDrawSurface()),
          source(inner->GetSource()), patterns(inner->GetPatterns())
    {
    }

    template<typename F>
    void Draw(F&& run)
    {
        // The previous surface is remembered and put back after the run, so draws can nest and a
        // script evaluated outside a draw does not find this surface as the current one.
        G::IDrawSurface* previous = G::SetCurrentDrawSurface(this);
        run();
        G::SetCurrentDrawSurface(previous);
    }

    const void* GetInterface(const char* id) const override
    {
        // The cast picks the const overload; through the unique_ptr alone the non-const one would
        // be called.
        return static_cast<const G::IDrawSurface&>(*inner).GetInterface(id);
    }
    void* GetInterface(const char* id) override { return inner->GetInterface(id); }
    G::IDrawSettings& GetSettings() override { return inner->GetSettings(); }
    G::IDrawPath& GetPath() override { return inner->GetPath(); }
    // This and GetPatterns are the two places where a recorder is handed out. The other calls, the
    // mask selector included, go straight to the real surface.
    G::IDrawPatternSelect& GetSource() override { return source; }
    G::IDrawPatternSelect& GetMask() override { return inner->GetMask(); }
    G::IDrawTransform& GetTransform() override { return inner->GetTransform(); }
    G::IDrawClipping& GetClipping() override { return inner->GetClipping(); }
    G::IDrawFont& GetFont() override { return inner->GetFont(); }
    G::IDrawPatternFactory& GetPatterns() override { return patterns; }
    void Paint() override { inner->Paint(); }
    void PaintWithAlpha(double alpha) override { inner->PaintWithAlpha(alpha); }
    void PaintWithMask() override { inner->PaintWithMask(); }
    void StrokePath() override { inner->StrokePath(); }
    void FillPath() override { inner->FillPath(); }
    void ClipWithPath() override { inner->ClipWithPath(); }
    void WriteText(const char* text) override { inner->WriteText(text); }
    void SaveState() override { inner->SaveState(); }
    void RestoreState() override { inner->RestoreState(); }
    void PushGroup() override { inner->PushGroup(); }
    G::IDrawPattern* PopGroup() override { return inner->PopGroup(); }
    void ShowPage() override { inner->ShowPage(); }
    void Flush() override { inner->Flush(); }
    void MarkDirty() override { inner->MarkDirty(); }
    Geometry::XYCoordinates GetDeviceScale() override { return inner->GetDeviceScale(); }
    void SnapToDevicePixel(double& x, double& y) override { inner->SnapToDevicePixel(x, y); }

private:
    // The order of these four members matters. The surface draws into the bitmap, and the
    // recorders refer to parts of the surface, so they are initialised from top to bottom and
    // destroyed in reverse.
    G::CDIBBitmap bitmap;
    std::unique_ptr<G::IDrawSurface> inner;
    CResourcesRecordingSelect source;
    CResourcesCountingFactory patterns;
};

// Script functions reading the journal: the gradients freed so far, and whether the last bitmap
// selected is held by a device context (a context drawing into it).
void ResourcesGradientsFreed(AngelScript::asIScriptGeneric* generic)
{
    // The script function is declared as returning int, which the generic interface passes back as
    // a 32-bit DWORD.
    generic->SetReturnDWord(static_cast<AngelScript::asDWORD>(gResourcesJournal->gradientsFreed));
}

void ResourcesBitmapHeld(AngelScript::asIScriptGeneric* generic)
{
    // The answer is yes when the bitmap still exists, names a context it is selected into, and
    // that context still exists. A bitmap that is gone counts as not held.
    const auto object = Platform::FindGdiObject<Platform::CBitmapObject>(gResourcesJournal->handle);
    const bool held = object != nullptr && object->selectedInto != Platform::DcHandle{} &&
                      Platform::FindDc(object->selectedInto) != nullptr;
    generic->SetReturnDWord(held ? 1U : 0U);
}

// Runs scripts against the recording surface and then reads the journal from native code. A test
// clears the journal before each case, because the fixture lives through the whole table.
class ScriptGraphicsResourcesTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(script.isReady) << script.Messages();
        ASSERT_TRUE(script.engine.RegisterModule("Mn::Graphics"));
        AngelScript::asIScriptEngine* engine = script.engine.GetScriptEngine();
        // The library reports a failed registration as a negative number. Both functions must be
        // registered before a script that names them is compiled.
        ASSERT_GE(engine->RegisterGlobalFunction("int GradientsFreed()",
                                                 asFUNCTION(ResourcesGradientsFreed),
                                                 AngelScript::asCALL_GENERIC),
                  0);
        ASSERT_GE(engine->RegisterGlobalFunction("int BitmapHeld()",
                                                 asFUNCTION(ResourcesBitmapHeld),
                                                 AngelScript::asCALL_GENERIC),
                  0);
        gResourcesJournal = &journal;
    }
    void TearDown() override { gResourcesJournal = nullptr; }

    // Runs body during one draw of the recording surface, the module's names qualified.
    std::string RunInDraw(const std::string& body)
    {
        // Lets test scripts use short names. The first group takes the start of the text or a
        // character other than a dot, a colon or a word character, so members and names already
        // qualified are left alone. "CreateBitmap(16, 8, k8Bits)" becomes
        // "Mn::Graphics::CreateBitmap(16, 8, Mn::Graphics::k8Bits)", while "SetBitmap",
        // "BitmapHeld" and "kept" do not match.
        static const std::regex kModuleNames("(^|[^.:\\w])(Context|Bitmap|GetCurrentContext|"
                                             "CreateBitmap|GradientDrawPattern|DrawPattern|"
                                             "k[A-Z0-9]\\w*)\\b");
        std::string result;
        surface.Draw(
            [&] {
                // $1 puts back the character matched before the name, which would otherwise be
                // lost.
                result =
                    script.Evaluate(std::regex_replace(body, kModuleNames, "$1Mn::Graphics::$2"));
            });
        return result;
    }

    // Destruction runs from the bottom up: the surface goes first and the script engine last,
    // after TearDown has already cleared the journal pointer. Scripts therefore have to drop their
    // gradients before the test ends.
    CScriptTestEngine script{GetParam()};
    CResourcesJournal journal;
    CResourcesRecordingSurface surface;
};

// Leaving the depth out must give 32 bits, the same as asking for k32Bits. The depth is checked
// twice, as the bitmap reports it and as its pixels are laid out.
TEST_P(ScriptGraphicsResourcesTest, ACreatedBitmapHasTheDepthAsked)
{
    const struct
    {
        const char* call;
        int bitsPerPixel;
    } cases[] = {
        {"CreateBitmap(16, 8)", 32},
        {"CreateBitmap(16, 8, k32Bits)", 32},
        {"CreateBitmap(16, 8, k8Bits)", 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.call);
        journal = {};
        ASSERT_EQ(RunInDraw(std::string("GetCurrentContext().source.SetBitmap(") + c.call +
                            "); return \"selected\";"),
                  "selected")
            << script.Messages();
        // Exactly one selection means the values below belong to this case's bitmap.
        ASSERT_EQ(journal.bitmapsSelected, 1);
        EXPECT_EQ(journal.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(journal.size.width, 16);
        EXPECT_EQ(journal.size.height, 8);
        // The bitmap's own pixels have that layout too.
        EXPECT_EQ(journal.gdiBitsPerPixel, c.bitsPerPixel);
    }
}

// Two handles share one gradient. Dropping the first must free nothing, and the gradient must
// still take a colour stop and paint; dropping the second frees it. The script reads the counter
// after each step, which gives "0,1".
TEST_P(ScriptGraphicsResourcesTest, AGradientIsFreedOnceAtItsLastRelease)
{
    for (const char* made : {"c.patterns.NewLinearGradient(0, 0, 16, 0)",
                             "c.patterns.NewRadialGradient(8, 8, 0, 8, 8, 8)"})
    {
        SCOPED_TRACE(made);
        journal = {};
        const std::string counts = RunInDraw(
            std::string("Context@ c = GetCurrentContext(); GradientDrawPattern@ g = ") + made +
            "; GradientDrawPattern@ other = g; @g = null; int kept = GradientsFreed(); "
            "other.AddColorStopRGBA(0, 1, 0, 0, 1); other.SelectAsSource(); c.Paint(); "
            "@other = null; int freed = GradientsFreed(); @c = null; "
            "return kept + \",\" + freed;");
        // The script still holds the context when it reads the second number, so the free comes
        // from the last gradient handle and not from the context going away.
        EXPECT_EQ(counts, "0,1") << script.Messages();
        EXPECT_EQ(journal.gradientsMade, 1);
        // Read again after the script has ended, when its locals are gone: still 1, so cleaning up
        // did not free the gradient a second time.
        EXPECT_EQ(journal.gradientsFreed, 1);
    }
    // One kept past its draw is freed once when the script lets it go.
    journal = {};
    // A script global outlives a single Evaluate call, so the gradient can be made in one run and
    // released in another.
    ASSERT_TRUE(script.engine.AddScriptSection(
        "kept",
        "Mn::Graphics::GradientDrawPattern@ kept; void Keep() { @kept = "
        "Mn::Graphics::GetCurrentContext().patterns.NewLinearGradient(0, 0, 1, 1); }",
        &script.log, 0));
    // The module must be built before the evaluated code below can name Keep and kept.
    ASSERT_TRUE(script.engine.BuildModule(&script.log)) << script.Messages();
    EXPECT_EQ(RunInDraw("Keep(); return \"\" + GradientsFreed();"), "0") << script.Messages();
    // Runs outside a draw, so this surface is no longer the current one. The kept gradient must
    // still be selectable, and setting the global to null must free it at once.
    EXPECT_EQ(script.Evaluate("kept.SelectAsSource(); @kept = null; return \"\" + "
                              "GradientsFreed();"),
              "1")
        << script.Messages();
    EXPECT_EQ(journal.gradientsMade, 1);
    EXPECT_EQ(journal.gradientsFreed, 1);
}

// Follows one bitmap through four moments: before a context exists, while it draws, after the
// first release and after the last. Both ways of holding on must give "0,1,1,0".
TEST_P(ScriptGraphicsResourcesTest, ABuiltContextGivesItsSurfaceBackAtItsLastRelease)
{
    const struct
    {
        const char* name;
        const char* hold;
        const char* firstRelease;
        const char* lastRelease;
    } cases[] = {
        {"two handles", "Context@ d = c;", "@c = null;", "@d = null;"},
        {"a pattern of it", "DrawPattern@ p = c.patterns.NewRGB(1, 0, 0);", "@c = null;",
         "@p = null;"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        journal = {};
        // Selecting b as the source first is what tells the journal which bitmap BitmapHeld should
        // ask about; that alone must not tie it to a device context. The script holds b to the
        // end, so the final 0 means the context let go and not that the bitmap is gone.
        const std::string held = RunInDraw(
            std::string("Bitmap@ b = CreateBitmap(16, 8); GetCurrentContext().source.SetBitmap(b); "
                        "int before = BitmapHeld(); Context@ c = b.BuildContext(); ") +
            c.hold + " c.source.SetRGB(1, 0, 0); c.Paint(); int drawing = BitmapHeld(); " +
            c.firstRelease + " int kept = BitmapHeld(); " + c.lastRelease +
            " return before + \",\" + drawing + \",\" + kept + \",\" + BitmapHeld();");
        EXPECT_EQ(held, "0,1,1,0") << script.Messages();
    }
}

// Runs the suite with false and true, so the same counts must hold whichever binding the module
// was registered with.
INSTANTIATE_TEST_SUITE_P(Bindings, ScriptGraphicsResourcesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Generic" : "Native"; });

} // namespace
} // namespace Mirren::AngelScriptEngine

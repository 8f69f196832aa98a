// The graphics module, through scripts in both bindings, over real cairo surfaces: contexts over
// the current draw surface and over bitmaps, bitmaps saved and read back, image loading,
// gradients and blend modes.
#include "tests/Mirren/AngelScriptEngine/ScriptTestEngine.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/Core/MessageLog.h"
#include "Mirren/Graphics/CurrentDrawSurface.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace Mirren::AngelScriptEngine
{
namespace
{

using Testing::CScriptTestEngine;

// A 16 x 16 bitmap whose surface is made current for one "draw", as a canvas does around its
// script's draw function.
class CScriptCanvasDouble
{
public:
    // The surface draws straight into the bitmap's memory, so the bitmap has to be built first and
    // destroyed last. The order of the two member declarations ensures that, whatever order the
    // initialisers are written in. The depth of 32 bits gives the four bytes a pixel that Pixel
    // counts on.
    CScriptCanvasDouble() : bitmap(Core::C2DSize(16, 16), 32), surface(bitmap.OpenDrawSurface()) {}

    // Puts back whatever surface was current before, not null, so draws can nest. The surface is
    // current only while run executes, so a context a script keeps from inside run outlives its
    // draw.
    template<typename F>
    void Draw(F&& run)
    {
        Graphics::IDrawSurface* previous = Graphics::SetCurrentDrawSurface(surface.get());
        run();
        Graphics::SetCurrentDrawSurface(previous);
    }

    // The premultiplied 0xAARRGGBB word at x, y (rows from the top).
    [[nodiscard]] uint32_t Pixel(int x, int y)
    {
        // Drawing may still be pending in cairo. Without the flush the bitmap's memory could lack
        // the latest fills.
        surface->Flush();
        uint32_t word = 0;
        const auto* bits = static_cast<const uint8_t*>(bitmap.GetBits());
        // Rows are 16 pixels of 4 bytes with no padding: pixel (3, 3) starts at byte (3 * 16 + 3)
        // * 4 = 204. The copy avoids reading bytes through a pointer of another type. There is no
        // range check, so x and y must lie in 0 to 15.
        std::memcpy(&word, bits + (static_cast<size_t>(y) * 16 + static_cast<size_t>(x)) * 4, 4);
        return word;
    }

    Graphics::CDIBBitmap bitmap;
    std::unique_ptr<Graphics::IDrawSurface> surface;
};

// Compares channel by channel, so rounding in one channel cannot borrow from the next: 0xFF7F007F
// and 0xFF800080 differ by 1 in two channels and count as near, though the words themselves are
// far apart.
bool IsNearWord(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Both bytes become signed before the subtraction; 0x7F - 0x80 in unsigned arithmetic
        // would wrap to a huge value instead of giving -1.
        const int difference =
            static_cast<int>((a >> shift) & 0xFFU) - static_cast<int>((b >> shift) & 0xFFU);
        if (std::abs(difference) > 2)
            return false;
    }
    return true;
}

// The PNG file as 0xAARRGGBB words (not premultiplied), read with libpng; empty when unreadable.
std::vector<uint32_t> ReadPngWords(const std::string& path, int& width, int& height)
{
    // The simplified libpng API wants the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return {};
    // The format has to be chosen between the two read calls: the first fills in the file's own
    // format, the second converts to the one found here. Bytes in the order B, G, R, A make the
    // word 0xAARRGGBB on a little-endian machine.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> words(static_cast<size_t>(image.width) * image.height);
    // A row stride of 0 means tightly packed rows, which is why width * height words are enough.
    if (png_image_finish_read(&image, nullptr, words.data(), 0, nullptr) == 0)
        return {};
    // The sizes are written only on success. A caller that starts them at 0 and asserts them first
    // never indexes an empty vector.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return words;
}

// The parameter selects the binding: false registers native calls, true the generic calling
// convention. Each test below therefore runs twice and must give the same results both times.
class ScriptGraphicsTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(script.isReady) << script.Messages();
        // Registration messages go to the log.
        CASEngine::CLogScope scope(script.engine, &script.log);
        ASSERT_TRUE(script.engine.RegisterModule("Mn::Graphics"));
        // Asking again for a module that is already registered must succeed too, and the check
        // after it shows that neither call logged an error.
        ASSERT_TRUE(script.engine.RegisterModule("Mn::Graphics"));
        ASSERT_FALSE(script.HasMessage(Core::kMessageTypeError, "")) << script.Messages();
        // Each binding has its own folder, so the removal in TearDown cannot take files from a run
        // of the other binding.
        folder = std::filesystem::path(::testing::TempDir()) /
                 (GetParam() ? "script-graphics-generic" : "script-graphics");
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs body with the module's names qualified by its namespace (a method call such as
    // path.Rectangle stays as it is).
    std::string Run(const std::string& body)
    {
        // The first group demands a character before the name that is not a dot, a colon or part
        // of a word. So "b.BuildContext()" and names already qualified stay as they are, while
        // "Context@ c" becomes "Mn::Graphics::Context@ c". The last alternative takes constants
        // such as kExtendPad and k8Bits but not a variable named kept, whose second letter is
        // lower case. String literals in the body pass through the same pattern.
        static const std::regex kModuleNames(
            "(^|[^.:\\w])(Context|Bitmap|GetCurrentContext|CreateBitmap|LoadImageFile|"
            "SaveImageFile|GradientDrawPattern|DrawPattern\\w*|DrawPath|DrawSettings|"
            "DrawTransform|DrawFont|XYCoordinates|Rectangle|k[A-Z0-9]\\w*)\\b");
        // $1 puts back the character the first group consumed.
        return script.Evaluate(std::regex_replace(body, kModuleNames, "$1Mn::Graphics::$2"));
    }

    // Runs body during one draw of the canvas.
    std::string RunInDraw(CScriptCanvasDouble& canvas, const std::string& body)
    {
        std::string result;
        canvas.Draw([&] { result = Run(body); });
        return result;
    }

    // googletest sets the parameter before it constructs the fixture, so GetParam works in this
    // initialiser.
    CScriptTestEngine script{GetParam()};
    std::filesystem::path folder;
};

TEST_P(ScriptGraphicsTest, TheCurrentContextDrawsOnTheCanvasSurfaceAndIsNullOutsideADraw)
{
    EXPECT_EQ(Run("return GetCurrentContext() is null ? \"null\" : \"context\";"), "null");
    CScriptCanvasDouble canvas;
    // Selected on the surface itself, before any script runs, to show that a context starts from
    // the surface's state and does not reset it.
    canvas.surface->GetSource().SetRGB(0, 0, 1);
    const std::string drawn = RunInDraw(
        canvas,
        "Context@ c = GetCurrentContext(); c.path.Rectangle(0, 0, 8, 16); "
        "c.FillPath(); c.path.Clear(); c.source.SetRGB(1, 0, 0); c.path.Rectangle(8, 0, 8, 8); "
        "c.FillPath(); return \"drawn\";");
    ASSERT_EQ(drawn, "drawn") << script.Messages();
    // The first rectangle takes the colour the canvas selected.
    EXPECT_EQ(canvas.Pixel(3, 3), 0xFF0000FFU);
    EXPECT_EQ(canvas.Pixel(12, 3), 0xFFFF0000U);
    EXPECT_EQ(canvas.Pixel(12, 12), 0x00000000U);
    // The context did not free the canvas's surface: it still draws.
    canvas.surface->GetPath().Rectangle(8, 8, 8, 8);
    canvas.surface->FillPath();
    // Red without a new SetRGB here: the script's last colour is still selected on the shared
    // surface.
    EXPECT_EQ(canvas.Pixel(12, 12), 0xFFFF0000U);
}

TEST_P(ScriptGraphicsTest, AContextKeptFromAnEarlierDrawDoesNothingAndItsGettersRaise)
{
    // This section goes to the engine directly and not through Run, so its names are qualified by
    // hand. The global handle lets the context survive from one Evaluate to the next.
    ASSERT_TRUE(script.engine.AddScriptSection(
        "kept",
        "Mn::Graphics::Context@ kept; void Keep() { @kept = Mn::Graphics::GetCurrentContext(); }",
        &script.log, 0));
    ASSERT_TRUE(script.engine.BuildModule(&script.log)) << script.Messages();
    CScriptCanvasDouble canvas;
    canvas.surface->GetSource().SetRGB(1, 0, 0);
    canvas.Draw([&] { EXPECT_EQ(Run("Keep(); return \"kept\";"), "kept"); });
    // The next draw uses the same surface: the kept context is still of the earlier one.
    canvas.Draw(
        [&]
        {
            // Drawing calls on the stale context return quietly. The red source selected above
            // would show in the pixel check below if one of them had drawn.
            EXPECT_EQ(Run("kept.Paint(); kept.PaintWithAlpha(1); kept.WriteText(\"x\"); "
                          "return \"quiet\";"),
                      "quiet")
                << script.Messages();
            // A getter has no object to return for a stale context, so it raises a script
            // exception, which Evaluate reports as "<failed>".
            EXPECT_EQ(Run("kept.path.Rectangle(0, 0, 16, 16); return \"reached\";"), "<failed>");
        });
    EXPECT_TRUE(script.HasMessage(Core::kMessageTypeError, "no longer valid")) << script.Messages();
    EXPECT_EQ(canvas.Pixel(5, 5), 0x00000000U);
    // Also covers the stale context with no draw in progress. The handle is released here, while
    // the canvas still exists; the engine in the fixture outlives it.
    EXPECT_EQ(Run("kept.Paint(); @kept = null; return \"released\";"), "released");
}

TEST_P(ScriptGraphicsTest, TheSurfaceInterfacesTakeNoHandles)
{
    for (const char* type : {"DrawPath", "DrawSettings", "DrawTransform", "DrawPatternSelect",
                             "DrawPatternFactory", "DrawFont"})
    {
        // Cleared for each type, so an error left by the previous one cannot satisfy the check.
        script.log.Clear();
        // The type name opens the body, where the pattern in Run matches at the start of the text.
        // The name is thus qualified, and the refusal concerns the handle rather than an unknown
        // name.
        EXPECT_EQ(Run(std::string(type) + "@ p; return \"compiled\";"), "<failed>") << type;
        EXPECT_TRUE(script.HasMessage(Core::kMessageTypeError, "")) << type;
    }
}

TEST_P(ScriptGraphicsTest, ABuiltContextDrawsIntoItsBitmapWhichItKeepsAliveAndTheSaveWritesIt)
{
    const std::string path = (folder / "drawn.png").string();
    // Green covers all 16 x 8 pixels, red takes x 0 to 4, and the translation by 8 moves the blue
    // rectangle to x 8 to 16, y 0 to 4. The image is saved before the last Paint, which runs when
    // only the context still holds the bitmap and so cannot alter the file.
    const std::string code =
        "Bitmap@ b = CreateBitmap(16, 8); Context@ c = b.BuildContext(); Bitmap@ kept = b; "
        "@b = null; c.source.SetRGB(0, 1, 0); c.Paint(); c.source.SetRGBA(1, 0, 0, 1); "
        "c.path.Rectangle(0, 0, 4, 8); c.FillPath(); c.path.Clear(); c.settings.set_lineWidth(2); "
        "c.transform.Translate(8, 0); c.path.Rectangle(0, 0, 8, 4); c.source.SetRGB(0, 0, 1); "
        "c.FillPath(); bool saved = SaveImageFile(kept, \"" +
        path +
        "\"); @kept = null; c.Paint(); @c = null; return kept is null ? \"\" + saved : \"?\";";
    ASSERT_EQ(Run(code), "true") << script.Messages();
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> words = ReadPngWords(path, width, height);
    ASSERT_EQ(width, 16);
    ASSERT_EQ(height, 8);
    const struct
    {
        int x;
        int y;
        uint32_t expected;
    } cases[] = {{1, 1, 0xFFFF0000U},  {1, 6, 0xFFFF0000U},  {6, 2, 0xFF00FF00U},
                 {10, 2, 0xFF0000FFU}, {10, 6, 0xFF00FF00U}, {15, 0, 0xFF0000FFU}};
    for (const auto& c : cases)
    {
        // Row by row from the top: (10, 6) is word 6 * 16 + 10 = 106, below the blue rectangle and
        // so still green.
        const uint32_t given = words[static_cast<size_t>(c.y * width + c.x)];
        EXPECT_TRUE(IsNearWord(given, c.expected))
            << c.x << "," << c.y << ": " << std::hex << given;
    }
    // A bitmap released while its context still draws stays until the context goes.
    EXPECT_EQ(Run("Context@ c = CreateBitmap(4, 4).BuildContext(); c.source.SetRGB(1, 0, 0); "
                  "c.Paint(); c.path.Arc(2, 2, 1, 0, 360); c.StrokePath(); return \"drawn\";"),
              "drawn");
}

TEST_P(ScriptGraphicsTest, CreatedBitmapsHaveTheirSize)
{
    EXPECT_EQ(Run("Bitmap@ b = CreateBitmap(16, 8); return b.width + \"x\" + b.height;"), "16x8");
    EXPECT_EQ(Run("Bitmap@ b = CreateBitmap(16, 8, k8Bits); return b.width + \"x\" + b.height;"),
              "16x8")
        << script.Messages();
}

TEST_P(ScriptGraphicsTest, ImagesLoadByTheirExtensionInAnyCaseAndMissingOnesAreNull)
{
    // The same upper-case name serves the save and the load, so both have to accept the extension.
    const std::string upper = (folder / "picture.PNG").string();
    ASSERT_EQ(Run("Bitmap@ b = CreateBitmap(6, 3); Context@ c = b.BuildContext(); "
                  "c.source.SetRGB(1, 0, 0); c.Paint(); return \"\" + SaveImageFile(b, \"" +
                  upper + "\");"),
              "true");
    const struct
    {
        std::string path;
        const char* expected;
    } cases[] = {
        {"", "null"},
        {(folder / "missing.png").string(), "null"},
        {upper, "6x3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run("Bitmap@ b = LoadImageFile(\"" + c.path +
                      "\"); return b is null ? \"null\" : b.width + \"x\" + b.height;"),
                  c.expected)
            << c.path << script.Messages();
    // A folder that does not exist makes the save return false; it raises nothing, or the result
    // would be "<failed>".
    EXPECT_EQ(Run("return \"\" + SaveImageFile(CreateBitmap(2, 2), \"/nonexistent/x.png\");"),
              "false");
}

TEST_P(ScriptGraphicsTest, LinearGradientTakesRGBAStopsAndSelectsAsSource)
{
    CScriptCanvasDouble canvas;
    // Dropping g leaves the pattern alive through other while Paint uses it. The RGBA pattern made
    // afterwards is never selected, so the canvas keeps the gradient.
    const std::string drawn = RunInDraw(
        canvas, "Context@ c = GetCurrentContext(); GradientDrawPattern@ g = "
                "c.patterns.NewLinearGradient(0, 0, 16, 0); g.AddColorStopRGBA(0, 1, 0, 0, 1); "
                "g.AddColorStopRGB(1, 0, 0, 1); g.SetExtend(kExtendPad); g.SelectAsSource(); "
                "GradientDrawPattern@ other = g; @g = null; c.Paint(); @other = null; "
                "DrawPattern@ p = c.patterns.NewRGBA(0, 1, 0, 1); p.SetFilter(kFilterBest); "
                "return (p is null ? \"null\" : \"drawn\");");
    ASSERT_EQ(drawn, "drawn") << script.Messages();
    const uint32_t left = canvas.Pixel(0, 8);
    const uint32_t right = canvas.Pixel(15, 8);
    // The centre of pixel 0 lies at 0.5 / 16, about 3% along the gradient, so red is near 247 and
    // blue near 8. The bounds leave room for cairo's interpolation; pixel 15 mirrors this.
    EXPECT_GT((left >> 16) & 0xFFU, 0xE0U) << std::hex << left;
    EXPECT_LT(left & 0xFFU, 0x20U) << std::hex << left;
    EXPECT_GT(right & 0xFFU, 0xE0U) << std::hex << right;
    EXPECT_LT((right >> 16) & 0xFFU, 0x20U) << std::hex << right;
}

TEST_P(ScriptGraphicsTest, MultiplyBlendModeReachesTheSurface)
{
    CScriptCanvasDouble canvas;
    const std::string drawn = RunInDraw(
        canvas, "Context@ c = GetCurrentContext(); c.source.SetRGB(0.5, 0.5, 0.5); c.Paint(); "
                "c.settings.set_blendMode(kDrawOpMultiply); c.source.SetRGB(1, 0, 1); "
                "c.Paint(); return \"drawn\";");
    ASSERT_EQ(drawn, "drawn") << script.Messages();
    // Multiplying grey (0.5, 0.5, 0.5) by (1, 0, 1) gives (0.5, 0, 0.5), about 0x80 in red and
    // blue. Had the mode not reached the surface, the second Paint would have left plain magenta,
    // 0xFFFF00FF.
    EXPECT_TRUE(IsNearWord(canvas.Pixel(4, 4), 0xFF800080U)) << std::hex << canvas.Pixel(4, 4);
}

TEST_P(ScriptGraphicsTest, FontsMeasureText)
{
    CScriptCanvasDouble canvas;
    // Sizes depend on the installed fonts, so only relations are checked: two letters must be more
    // than one and a half times as wide as one. On failure the script returns both widths, which
    // then appear in the test's message.
    const std::string measured = RunInDraw(
        canvas, "Context@ c = GetCurrentContext(); c.font.SelectFontFace(\"DejaVu Sans\", "
                "kFontSlantNormal, kFontWeightBold); c.font.SetFontSize(12); "
                "XYCoordinates one = c.font.GetTextSize(\"W\"); XYCoordinates two = "
                "c.font.GetTextSize(\"WW\"); Rectangle r = c.font.GetTextExtents(\"WW\", "
                "kTextBoundaries); return (one.x > 0 && two.x > one.x * 1.5 && one.y > 0 "
                "&& r.size.x > 0 && r.size.y > 0) ? \"ok\" : \"\" + one.x + \",\" + two.x;");
    EXPECT_EQ(measured, "ok") << script.Messages();
}

INSTANTIATE_TEST_SUITE_P(Bindings, ScriptGraphicsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Generic" : "Native"; });

} // namespace
} // namespace Mirren::AngelScriptEngine

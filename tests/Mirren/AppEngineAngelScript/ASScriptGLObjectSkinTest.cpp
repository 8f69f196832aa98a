// The OpenGL module under a real GL_OBJECT_3D element of the skin UI builder and the library's
// script engine: the object's render script draws an immediate-mode triangle under an off-screen
// OSMesa context, interpreted and compiled alike.
#include "Mirren/AppEngineAngelScript/ASAppScriptEngine.h"

#include "Mirren/AppEngine/3DGLScriptObject.h"
#include "Mirren/AppEngine/SkinUIElementsHandler.h"
#include "Mirren/GUI/OpenGL/GUI3DObjectViewer.h"
#include "Mirren/GUI/Widget.h"
#include "tests/Mirren/AppEngine/SkinUIBuilderTestSupport.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Mirren::AppEngineAngelScript
{
namespace
{

// The library's engines, with the JIT as the test asks whatever the skin's settings.
class CJitChoosingScriptEngineFactory final : public AppEngine::IAppScriptEngineFactory
{
public:
    AppEngine::IAppScriptEngine* CreateScriptEngine(bool, bool isGarbageCollected) override
    {
        return engines.CreateScriptEngine(isJit, isGarbageCollected);
    }

    bool isJit = false;
    CASAppScriptEngineFactory engines;
};

// Render scripts call the GL unprefixed.
constexpr const char* kGLTriangleRenderScript =
    "glViewport(0, 0, 16, 16); glClearColor(0.0f, 0.0f, 0.0f, 1.0f); glClear(GL_COLOR_BUFFER_BIT);"
    " glMatrixMode(GL_PROJECTION); glLoadIdentity(); glOrtho(0.0, 16.0, 0.0, 16.0, -1.0, 1.0);"
    " glMatrixMode(GL_MODELVIEW); glLoadIdentity(); glBegin(GL_TRIANGLES);"
    " glColor3f(0.0f, 1.0f, 0.0f); glVertex2f(0.0f, 0.0f); glVertex2f(16.0f, 0.0f);"
    " glVertex2f(0.0f, 16.0f); glEnd(); glFinish();";

class ASScriptGLObjectSkinTest : public ::testing::TestWithParam<bool>,
                                 protected AppEngine::Testing::CSkinUIBuilderTestBase
{
protected:
    ASScriptGLObjectSkinTest()
    {
        Model().GetObjects().SetMessageLog(&log);
        factory.isJit = GetParam();
        (void)handler.GetModelFactory().ExchangeScriptEngineFactory(&factory);
    }
    ~ASScriptGLObjectSkinTest() override
    {
        skinData.Unload();
        (void)handler.GetModelFactory().ExchangeScriptEngineFactory(nullptr);
    }

    CJitChoosingScriptEngineFactory factory;
};

TEST_P(ASScriptGLObjectSkinTest, TheRenderScriptDrawsATriangle)
{
    ASSERT_TRUE(handler.StartView3D(BuilderAttributes({})));
    ASSERT_TRUE(handler.StartGLObject3D(
        BuilderAttributes({{"id", "gl"}, {"render_script", kGLTriangleRenderScript}})));
    auto* const object = dynamic_cast<AppEngine::C3DGLScriptObject*>(handler.GetCurrent3DObject());
    handler.On3DObjectEnd();
    handler.OnView3DEnd();
    ASSERT_NE(object, nullptr);
    auto* const engine =
        dynamic_cast<CASAppScriptEngine*>(handler.GetModelFactory().GetScriptEngine());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->CompileScripts(&log));

    std::vector<uint8_t> pixels(16 * 16 * 4, 0);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_EQ(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, 16, 16), GL_TRUE);
    object->Draw();
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    OSMesaDestroyContext(context);
    const auto pixel = [&](int x, int y)
    {
        const uint8_t* p = &pixels[static_cast<size_t>((y * 16 + x) * 4)];
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    };
    // Below the diagonal green, above it the clear black (rows from the bottom).
    EXPECT_EQ(pixel(1, 1), 0x00FF00FFU);
    EXPECT_EQ(pixel(10, 4), 0x00FF00FFU);
    EXPECT_EQ(pixel(4, 10), 0x00FF00FFU);
    EXPECT_EQ(pixel(14, 14), 0x000000FFU);
    EXPECT_FALSE(IsLogged(Core::kMessageTypeError, ""));
}

INSTANTIATE_TEST_SUITE_P(Runs, ASScriptGLObjectSkinTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Compiled" : "Interpreted"; });

} // namespace
} // namespace Mirren::AppEngineAngelScript

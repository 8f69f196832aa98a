// The OpenGL module, through scripts: its constants against the system GL headers, its entry
// points drawing under an off-screen OSMesa context (interpreted and compiled), the light and
// material array checks and the portable registration.
#include "tests/Mirren/AngelScriptEngine/ScriptTestEngine.h"

#include "Mirren/Core/MessageLog.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/osmesa.h>
#include <angelscript.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Mirren::AngelScriptEngine
{
namespace
{

using Testing::CScriptTestEngine;

// A constant's script name beside the value the C headers give it, so that the module's own
// numbers are compared with an independent source.
struct CGLHeaderConstant
{
    const char* name;
    uint32_t value;
};

// The included list calls the macro once per constant. #name keeps the spelling, because the
// operand of # is not expanded, while the cast sees the header's value: GL_TRIANGLES would give
// {"GL_TRIANGLES", 4}. The macro must be defined before the include and is removed straight after.
const CGLHeaderConstant kGLHeaderConstants[] = {
#define MN_GL_HEADER_CONSTANT(name) {#name, static_cast<uint32_t>(name)},
#include "tests/Mirren/AngelScriptEngine/ScriptOpenGLHeaderConstants.inc"
#undef MN_GL_HEADER_CONSTANT
};

// An off-screen RGBA context of 32 x 32 pixels, current on this thread while it lives.
class COffscreenGLContext
{
public:
    static constexpr int kSize = 32;

    // OSMesa renders into memory the caller supplies: 32 * 32 * 4 = 4096 bytes here. The vector
    // must keep its size while the context is current, or the library would write to freed memory.
    COffscreenGLContext() : pixels(kSize * kSize * 4, 0)
    {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
        // isCurrent stays false when either creating the context or binding it fails. The tests
        // assert it before their first GL call.
        if (context != nullptr)
            isCurrent = OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, kSize, kSize) ==
                        GL_TRUE;
    }
    // Unbinding comes first, so the library lets go of both the context and the pixel buffer
    // before they are freed; the vector goes only after this body has run.
    ~COffscreenGLContext()
    {
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        if (context != nullptr)
            OSMesaDestroyContext(context);
    }
    // A copy would destroy the same context a second time, while the library went on drawing into
    // the first object's buffer.
    COffscreenGLContext(const COffscreenGLContext&) = delete;
    COffscreenGLContext& operator=(const COffscreenGLContext&) = delete;

    // The RGBA pixel at x, y counted from the bottom left (the GL's rows).
    [[nodiscard]] uint32_t Pixel(int x, int y) const
    {
        const uint8_t* p = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
        // Red goes into the highest byte, so opaque red is 0xFF0000FF and opaque blue 0x0000FFFF.
        // Pixel (20, 8) is read from byte (8 * 32 + 20) * 4 = 1104.
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }

    bool isCurrent = false;

private:
    OSMesaContext context = nullptr;
    std::vector<uint8_t> pixels;
};

// A script engine with the OpenGL module asked for.
class CGLScriptEngine : public CScriptTestEngine
{
public:
    explicit CGLScriptEngine(bool isGeneric = false, bool isJit = false)
        : CScriptTestEngine(isGeneric, isJit)
    {
        // The result is stored for the tests to assert, since googletest's fatal assertions cannot
        // be used in a constructor.
        isRegistered = engine.RegisterModule("OpenGL");
    }
    bool isRegistered = false;
};

TEST(ScriptOpenGLTest, EveryConstantHasTheValueOfTheSystemHeaderAndIsReadOnly)
{
    CGLScriptEngine script;
    ASSERT_TRUE(script.isReady && script.isRegistered) << script.Messages();
    asIScriptEngine* engine = script.engine.GetScriptEngine();
    for (const CGLHeaderConstant& constant : kGLHeaderConstants)
    {
        // A negative index means that the module did not register the name; the fatal check stops
        // before it is cast to an unsigned index.
        const int index = engine->GetGlobalPropertyIndexByName(constant.name);
        ASSERT_GE(index, 0) << constant.name;
        bool isConst = false;
        void* cell = nullptr;
        // The null arguments are details the test does not need. The last one receives the address
        // of the property's storage, through which the value is read without running a script.
        engine->GetGlobalPropertyByIndex(static_cast<asUINT>(index), nullptr, nullptr, nullptr,
                                         &isConst, nullptr, &cell);
        EXPECT_TRUE(isConst) << constant.name;
        ASSERT_NE(cell, nullptr) << constant.name;
        EXPECT_EQ(*static_cast<const uint32_t*>(cell), constant.value) << constant.name;
    }
    // Guards the list itself: if entries were lost from it, the loop would pass with fewer checks.
    // The number has to change together with the list.
    EXPECT_EQ(std::size(kGLHeaderConstants), 572U);
    // The assignment is refused at compile time, so the return is not reached.
    EXPECT_EQ(script.Evaluate("GL_TRIANGLES = 5; return \"assigned\";"), "<failed>");
}

TEST(ScriptOpenGLTest, ConstantsTheScriptsRelyOn)
{
    CGLScriptEngine script;
    ASSERT_TRUE(script.isReady && script.isRegistered) << script.Messages();
    // Some names are aliases and must agree with each other as well as with their number. The mask
    // is 0x4000 + 0x100 = 16384 + 256 = 16640. In the last row GLboolean and GLubyte print as
    // numbers, 1 and 255, and not as a bool or a character.
    const struct
    {
        const char* code;
        const char* expected;
    } cases[] = {
        {"return \"\" + GL_TRUE + \",\" + GL_FALSE;", "1,0"},
        {"return \"\" + (GL_LOGIC_OP == GL_INDEX_LOGIC_OP) + \",\" + GL_LOGIC_OP;", "true,3057"},
        {"return \"\" + (GL_TEXTURE_COMPONENTS == GL_TEXTURE_INTERNAL_FORMAT) + \",\" "
         "+ GL_TEXTURE_COMPONENTS;",
         "true,4099"},
        {"return \"\" + (GL_CLIENT_ALL_ATTRIB_BITS == 0xFFFFFFFF);", "true"},
        {"GLbitfield mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT; return \"\" + mask;",
         "16640"},
        {"GLfloat f = 0.5f; GLboolean b = GL_TRUE; GLubyte u = 255; GLshort s = -2; "
         "return \"\" + f + \",\" + b + \",\" + u + \",\" + s;",
         "0.5,1,255,-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(script.Evaluate(c.code), c.expected) << c.code << script.Messages();
}

TEST(ScriptOpenGLTest, RegistersItsEntryPointsOncePerEngineAndOnlyByItsName)
{
    // The plain engine is used because CGLScriptEngine would already have registered the module in
    // its constructor.
    CScriptTestEngine script;
    ASSERT_TRUE(script.isReady) << script.Messages();
    // The name must match exactly: null, another case and a trailing space are all refused.
    EXPECT_FALSE(script.engine.RegisterModule(nullptr));
    EXPECT_FALSE(script.engine.RegisterModule("opengl"));
    EXPECT_FALSE(script.engine.RegisterModule("OpenGL "));
    ASSERT_TRUE(script.engine.RegisterModule("OpenGL"));
    ASSERT_TRUE(script.engine.RegisterModule("OpenGL"));
    EXPECT_FALSE(script.HasMessage(Core::kMessageTypeError, "")) << script.Messages();
    asIScriptEngine* engine = script.engine.GetScriptEngine();
    int glFunctions = 0;
    for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
    {
        const std::string name = engine->GetGlobalFunctionByIndex(i)->GetName();
        // rfind with position 0 can match only at the start, which makes it a prefix test; a
        // function with "gl" further inside its name does not count.
        glFunctions += name.rfind("gl", 0) == 0 ? 1 : 0;
    }
    // An exact total notices an entry point that is lost or added, which the few declarations
    // below would miss.
    EXPECT_EQ(glFunctions, 183 + 4);
    const char* const declarations[] = {
        "void glAccum(GLenum, GLfloat)", "GLenum glGetError()",
        "GLuint glGenLists(GLsizei)",    "GLboolean glIsTexture(GLuint)",
        "GLint glRenderMode(GLenum)",    "void glMaterialiv(GLenum, GLenum, const array<GLint>&)"};
    // The lookup compares the return type and every parameter type, so a function of the right
    // name with another signature yields null.
    for (const char* declaration : declarations)
        EXPECT_NE(engine->GetGlobalFunctionByDecl(declaration), nullptr) << declaration;
}

TEST(ScriptOpenGLTest, PortableRegistrationOffersTheConstantsButNoEntryPoint)
{
    // The generic calling convention is asked for. In this mode the module still registers
    // successfully, with its types and constants usable from scripts.
    CGLScriptEngine script(true);
    ASSERT_TRUE(script.isReady && script.isRegistered) << script.Messages();
    EXPECT_EQ(script.Evaluate("GLfloat f = 1.5f; return \"\" + GL_TRIANGLES + \",\" + f;"),
              "4,1.5");
    EXPECT_EQ(script.Evaluate("glBegin(GL_TRIANGLES); return \"called\";"), "<failed>");
    // The message has to name glBegin, which shows that the script failed for the absent function
    // and not for some other error.
    EXPECT_TRUE(script.HasMessage(Core::kMessageTypeError, "glBegin")) << script.Messages();
}

// The projection maps one unit to one pixel, so vertices are pixel coordinates. The colour and
// vertex calls differ in form to pass floats, doubles, integers and bytes, yet each corner is the
// same red, so interpolation leaves a solid fill. The error is read after glEnd, because GL does
// not allow glGetError between glBegin and glEnd, and a result of 0 means no error.
constexpr const char* kTriangleScript = R"(
    glViewport(0, 0, 32, 32);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, 32.0, 0.0, 32.0, -1.0, 1.0);
    glBegin(GL_TRIANGLES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glColor3ub(255, 0, 0);
    glVertex3d(32.0, 0.0, 0.0);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glVertex2i(0, 32);
    glEnd();
    glFinish();
    return "" + glGetError();)";

TEST(ScriptOpenGLTest, ImmediateModeTriangleGivesItsPixelsInterpretedAndCompiled)
{
    for (const bool isJit : {false, true})
    {
        SCOPED_TRACE(isJit ? "compiled" : "interpreted");
        // Each round has a fresh context with zeroed pixels, so the compiled round cannot pass on
        // what the interpreted one drew.
        COffscreenGLContext gl;
        ASSERT_TRUE(gl.isCurrent);
        CGLScriptEngine script(false, isJit);
        ASSERT_TRUE(script.isReady && script.isRegistered) << script.Messages();
        // Without this check the second round could fall back to the interpreter unnoticed and
        // test the same thing twice.
        ASSERT_EQ(script.engine.IsJitRunning(), isJit);
        ASSERT_EQ(script.Evaluate(kTriangleScript), "0") << script.Messages();
        // Below the diagonal from the top left to the bottom right: red; above it: the clear blue.
        EXPECT_EQ(gl.Pixel(2, 2), 0xFF0000FFU);
        // The triangle covers the points where x + y is below 32: (20, 8) and (8, 20) both give 28
        // and are red, while (20, 16) gives 36 and keeps the clear colour.
        EXPECT_EQ(gl.Pixel(20, 8), 0xFF0000FFU);
        EXPECT_EQ(gl.Pixel(8, 20), 0xFF0000FFU);
        EXPECT_EQ(gl.Pixel(29, 29), 0x0000FFFFU);
        EXPECT_EQ(gl.Pixel(20, 16), 0x0000FFFFU);
    }
}

TEST(ScriptOpenGLTest, LightAndMaterialArraysShorterThanTheParameterRaiseAndCallNothing)
{
    COffscreenGLContext gl;
    ASSERT_TRUE(gl.isCurrent);
    CGLScriptEngine script;
    ASSERT_TRUE(script.isReady && script.isRegistered) << script.Messages();
    // These values differ from GL's initial ones. Set by direct C calls on the context the scripts
    // also use, they reveal any refused call that reached the library.
    const GLfloat start[4] = {0.25F, 0.25F, 0.25F, 0.25F};
    glLightfv(GL_LIGHT0, GL_AMBIENT, start);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, start);
    // The required length depends on the parameter: four values for the colours, three for the
    // spot direction, one for the cutoff and the shininess. Each array here is shorter than that,
    // and some are not empty, so a test for emptiness alone would not be enough.
    const char* const refused[] = {
        "array<GLfloat> a; glLightfv(GL_LIGHT0, GL_AMBIENT, a); return \"called\";",
        "array<GLfloat> a = {1, 1, 1}; glLightfv(GL_LIGHT0, GL_AMBIENT, a); return \"called\";",
        "array<GLint> a = {1, 1}; glLightiv(GL_LIGHT0, GL_SPOT_DIRECTION, a); return \"called\";",
        "array<GLint> a; glLightiv(GL_LIGHT0, GL_SPOT_CUTOFF, a); return \"called\";",
        "array<GLfloat> a = {1, 1, 1}; glMaterialfv(GL_FRONT, GL_DIFFUSE, a); return \"called\";",
        "array<GLint> a; glMaterialiv(GL_FRONT, GL_SHININESS, a); return \"called\";",
    };
    for (const char* code : refused)
    {
        // The message must come from this call, not from the one before.
        script.log.Clear();
        EXPECT_EQ(script.Evaluate(code), "<failed>") << code;
        EXPECT_TRUE(script.HasMessage(Core::kMessageTypeError, "Index out of bounds"))
            << code << script.Messages();
    }
    GLfloat light[4] = {};
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, light);
    EXPECT_FLOAT_EQ(light[0], 0.25F);
    GLfloat spot[3] = {};
    glGetLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spot);
    // The spot direction was not set above, so this is GL's initial value (0, 0, -1).
    EXPECT_FLOAT_EQ(spot[2], -1.0F);
    GLfloat material[4] = {};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, material);
    EXPECT_FLOAT_EQ(material[0], 0.25F);

    // Arrays of exactly the required length pass, down to one element for the cutoff.
    ASSERT_EQ(script.Evaluate("array<GLfloat> a = {0.5f, 0.75f, 1, 1}; glLightfv(GL_LIGHT0, "
                              "GL_AMBIENT, a); array<GLint> s = {45}; glLightiv(GL_LIGHT0, "
                              "GL_SPOT_CUTOFF, s); glMaterialfv(GL_FRONT, GL_DIFFUSE, a); "
                              "return \"\" + glGetError();"),
              "0")
        << script.Messages();
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, light);
    // The second element is compared because it differs from the first: 0.75 shows that the whole
    // array arrived in order.
    EXPECT_FLOAT_EQ(light[1], 0.75F);
    GLfloat cutoff = 0;
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_FLOAT_EQ(cutoff, 45.0F);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, material);
    EXPECT_FLOAT_EQ(material[1], 0.75F);
}

TEST(ScriptOpenGLTest, CallsWithNoContextCurrentReachTheLibraryWithoutHarm)
{
    // The binding belongs to the thread, so it is cleared here rather than relying on what earlier
    // tests left.
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    CGLScriptEngine script;
    ASSERT_TRUE(script.isReady && script.isRegistered) << script.Messages();
    // Only the arrival at the return matters. The list number is not examined, as GL defines no
    // result without a current context.
    EXPECT_EQ(script.Evaluate("glBegin(GL_TRIANGLES); glVertex2f(0, 0); glEnd(); glFlush(); "
                              "GLuint list = glGenLists(1); return \"done\";"),
              "done")
        << script.Messages();
}

} // namespace
} // namespace Mirren::AngelScriptEngine

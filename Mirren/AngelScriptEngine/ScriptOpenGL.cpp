// The OpenGL module: the fixed-function GL 1.1 types, constants and plain-valued entry points,
// acting on whatever GL context is current on the calling thread.
#include "Mirren/AngelScriptEngine/ScriptModules.h"

#include <GL/gl.h>
#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <cstdint>
#include <string>

namespace Mirren::AngelScriptEngine
{
namespace
{

struct CGLConstant
{
    const char* name;
    bool isBitfield;
    uint32_t value;
};

// Never written after load: the script sees each cell as a constant.
const CGLConstant kGLConstants[] = {
#define MN_GL_CONSTANT(name, isBitfield, value) {#name, isBitfield, static_cast<uint32_t>(value)},
#include "Mirren/AngelScriptEngine/ScriptOpenGLConstants.inc"
#undef MN_GL_CONSTANT
};

struct CGLFunction
{
    const char* declaration;
    asSFuncPtr function;
};

const CGLFunction kGLFunctions[] = {
#define MN_GL_FUNCTION(name, declaration) {declaration, asFUNCTION(name)},
#include "Mirren/AngelScriptEngine/ScriptOpenGLFunctions.inc"
#undef MN_GL_FUNCTION
};

const char* const kTypeAliases[][2] = {
    {"GLenum", "uint"},     {"GLboolean", "uint8"}, {"GLbitfield", "uint"}, {"GLbyte", "int8"},
    {"GLshort", "int16"},   {"GLint", "int"},       {"GLsizei", "int"},     {"GLubyte", "uint8"},
    {"GLushort", "uint16"}, {"GLuint", "uint"},     {"GLfloat", "float"},   {"GLclampf", "float"},
    {"GLdouble", "double"}, {"GLclampd", "double"},
};

// How many values the GL reads for a light parameter, by GL 1.1; an unknown name reads none
// (the GL answers it with an error), so one element is asked for.
asUINT LightValueCount(GLenum name)
{
    switch (name)
    {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION:
        return 4;
    case GL_SPOT_DIRECTION:
        return 3;
    default:
        return 1;
    }
}

// The same for a material parameter.
asUINT MaterialValueCount(GLenum name)
{
    switch (name)
    {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_EMISSION:
    case GL_AMBIENT_AND_DIFFUSE:
        return 4;
    case GL_COLOR_INDEXES:
        return 3;
    default:
        return 1;
    }
}

// The first of count elements of values, or null with the script exception set when the array
// is shorter: the GL would read past its end.
const void* FirstOfValues(const CScriptArray& values, asUINT count)
{
    if (values.GetSize() < count)
    {
        if (asIScriptContext* context = asGetActiveContext())
            context->SetException("Index out of bounds");
        return nullptr;
    }
    return values.At(0);
}

void ScriptLightfv(GLenum light, GLenum name, const CScriptArray& values)
{
    if (const void* first = FirstOfValues(values, LightValueCount(name)))
        glLightfv(light, name, static_cast<const GLfloat*>(first));
}

void ScriptLightiv(GLenum light, GLenum name, const CScriptArray& values)
{
    if (const void* first = FirstOfValues(values, LightValueCount(name)))
        glLightiv(light, name, static_cast<const GLint*>(first));
}

void ScriptMaterialfv(GLenum face, GLenum name, const CScriptArray& values)
{
    if (const void* first = FirstOfValues(values, MaterialValueCount(name)))
        glMaterialfv(face, name, static_cast<const GLfloat*>(first));
}

void ScriptMaterialiv(GLenum face, GLenum name, const CScriptArray& values)
{
    if (const void* first = FirstOfValues(values, MaterialValueCount(name)))
        glMaterialiv(face, name, static_cast<const GLint*>(first));
}

} // namespace

void RegisterOpenGLModule(asIScriptEngine* engine, bool isGeneric)
{
    for (const auto& alias : kTypeAliases)
        engine->RegisterTypedef(alias[0], alias[1]);
    std::string declaration;
    for (const CGLConstant& constant : kGLConstants)
    {
        declaration = constant.isBitfield ? "const GLbitfield " : "const GLenum ";
        declaration += constant.name;
        engine->RegisterGlobalProperty(declaration.c_str(), const_cast<uint32_t*>(&constant.value));
    }
    // The entry points are the GL library's own functions; no portable binding can reach them.
    if (isGeneric)
        return;
    for (const CGLFunction& function : kGLFunctions)
        engine->RegisterGlobalFunction(function.declaration, function.function, asCALL_CDECL);
    engine->RegisterGlobalFunction(
        "void glLightfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
        asFUNCTION(ScriptLightfv), asCALL_CDECL);
    engine->RegisterGlobalFunction(
        "void glLightiv(GLenum light, GLenum pname, const array<GLint>& ) ",
        asFUNCTION(ScriptLightiv), asCALL_CDECL);
    engine->RegisterGlobalFunction(
        "void glMaterialfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
        asFUNCTION(ScriptMaterialfv), asCALL_CDECL);
    engine->RegisterGlobalFunction(
        "void glMaterialiv(GLenum light, GLenum pname, const array<GLint>& ) ",
        asFUNCTION(ScriptMaterialiv), asCALL_CDECL);
}

} // namespace Mirren::AngelScriptEngine

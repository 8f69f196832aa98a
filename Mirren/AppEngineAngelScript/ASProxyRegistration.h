// Registering the proxies' script types with a script engine: each type carries the operations of
// its read-only counterpart and of "Object", and a script class made for one model object gets the
// same operations with implicit casts to every type of its chain.
#pragma once

namespace AngelScript
{
class asIScriptEngine;
} // namespace AngelScript

namespace Mirren::AppEngineAngelScript
{

// Every function has the same shape. With a null typeName it registers the operations on its own
// script type ("Param" for RegisterParamProxyType) in nameSpace; with a typeName it registers the
// type under that name (a script class) with the same operations and the implicit handle casts
// "Mn::Object@ opImplCast()", "Mn::ConstParam@ opImplCast()", "Mn::Param@ opImplCast()" of its
// chain. Operations are bound natively, or through the generic calling convention when the
// library was built for it only or isGenericForced is set. The engine's default namespace is put
// back. False for a null engine and when any registration failed (each failure is written with
// its declaration to the engine's message callback).
//
// The skin script engine registers, with a null type name and the namespace "Mn": Object,
// ConstParam, Param, ConstCurve, Curve, ConstSurface, Surface, ConstProperty, Property,
// ConstString, String (a type must follow the types its declarations name).
bool RegisterObjectProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                             const char* nameSpace, bool isGenericForced = false);
bool RegisterConstParamProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                 const char* nameSpace, bool isGenericForced = false);
bool RegisterParamProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                            const char* nameSpace, bool isGenericForced = false);
bool RegisterConstStringProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                  const char* nameSpace, bool isGenericForced = false);
bool RegisterStringProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                             const char* nameSpace, bool isGenericForced = false);
bool RegisterConstCurveProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                 const char* nameSpace, bool isGenericForced = false);
bool RegisterCurveProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                            const char* nameSpace, bool isGenericForced = false);
bool RegisterConstSurfaceProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                   const char* nameSpace, bool isGenericForced = false);
bool RegisterSurfaceProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                              const char* nameSpace, bool isGenericForced = false);
bool RegisterConstPropertyProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                                    const char* nameSpace, bool isGenericForced = false);
bool RegisterPropertyProxyType(AngelScript::asIScriptEngine* engine, const char* typeName,
                               const char* nameSpace, bool isGenericForced = false);

} // namespace Mirren::AppEngineAngelScript

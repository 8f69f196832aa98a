// The registration of the script types "ConstCurve", "Curve", "ConstSurface", "Surface",
// "ConstProperty" and "Property".
#include "Mirren/AppEngineAngelScript/ASCaptureProxies.h"
#include "Mirren/AppEngineAngelScript/ASProxyRegistration.h"
#include "Mirren/AppEngineAngelScript/ASProxyTypeRegistration.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

namespace Mirren::AppEngineAngelScript
{

using AngelScriptEngine::CASFunction;
using namespace AngelScript;

// Registers six script types, each by the same steps: refuse a null engine, open a registration
// for the type name, run the registration of the simpler type beneath it on that same name, add
// its own methods and cast, and finish with the result of the chain. A writable type chains to its
// read-only one, which chains to RegisterObjectProxyType, so Curve passes through ConstCurve. Each
// method row holds both a native method pointer and a generic wrapper, and isGenericForced is
// handed down unchanged through the whole chain.
bool RegisterConstCurveProxyType(asIScriptEngine* engine, const char* typeName,
                                 const char* nameSpace, bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "ConstCurve", nameSpace, isGenericForced);
    const bool isChainOk =
        RegisterObjectProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASConstCaptureCurveProxy;
    const CASFunction kMethods[] = {
        {"double opCall(double)const", asMETHOD(P, Call), WRAP_MFN(P, Call)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

bool RegisterCurveProxyType(asIScriptEngine* engine, const char* typeName, const char* nameSpace,
                            bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "Curve", nameSpace, isGenericForced);
    // The resolved name goes down the chain, so opCall is registered on this type and not on
    // "ConstCurve". A script can therefore evaluate a writable curve as well as assign to it.
    const bool isChainOk =
        RegisterConstCurveProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASCaptureCurveProxy;
    // The declaration spells out both type names, whatever typeName and nameSpace were passed, so
    // the engine must know Mn::Curve and Mn::ConstCurve when this row is registered.
    const CASFunction kMethods[] = {
        {"Mn::Curve &opAssign(const Mn::ConstCurve & )", asMETHOD(P, Assign),
         WRAP_MFN(P, Assign)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

bool RegisterConstSurfaceProxyType(asIScriptEngine* engine, const char* typeName,
                                   const char* nameSpace, bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "ConstSurface", nameSpace, isGenericForced);
    // A failed chain does not stop the function: the type's own methods and cast are still
    // registered, and the failure reaches the caller only through Finish.
    const bool isChainOk =
        RegisterObjectProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASConstCaptureSurfaceProxy;
    // A script's surface(0.25, 0.5) becomes Call(0.25, 0.5), with x first. The const suffix lets
    // it be called on a read-only reference too.
    const CASFunction kMethods[] = {
        {"double opCall(double,double)const", asMETHOD(P, Call), WRAP_MFN(P, Call)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

bool RegisterSurfaceProxyType(asIScriptEngine* engine, const char* typeName,
                              const char* nameSpace, bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "Surface", nameSpace, isGenericForced);
    const bool isChainOk =
        RegisterConstSurfaceProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASCaptureSurfaceProxy;
    // The parameter is the read-only type, so the source of a copy needs no write access; only the
    // left side must be a writable surface.
    const CASFunction kMethods[] = {
        {"Mn::Surface &opAssign(const Mn::ConstSurface & )", asMETHOD(P, Assign),
         WRAP_MFN(P, Assign)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

bool RegisterConstPropertyProxyType(asIScriptEngine* engine, const char* typeName,
                                    const char* nameSpace, bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "ConstProperty", nameSpace, isGenericForced);
    const bool isChainOk =
        RegisterObjectProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASConstCaptureCustomPropertyProxy;
    // The dictionary parameter is not const because SaveTo fills it. The engine must already know
    // the type "dictionary", or this declaration cannot be parsed.
    const CASFunction kMethods[] = {
        {"bool SaveTo(dictionary&)const", asMETHOD(P, SaveTo), WRAP_MFN(P, SaveTo)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

bool RegisterPropertyProxyType(asIScriptEngine* engine, const char* typeName,
                               const char* nameSpace, bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "Property", nameSpace, isGenericForced);
    const bool isChainOk =
        RegisterConstPropertyProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASCaptureCustomPropertyProxy;
    // The two opAssign rows differ only in their argument type, by which the script compiler
    // chooses: a property goes to Assign, a curve to AssignCurve. The C++ methods have separate
    // names because asMETHOD takes no parameter list and could not tell overloads apart.
    const CASFunction kMethods[] = {
        {"bool LoadFrom(const dictionary&)", asMETHOD(P, LoadFrom), WRAP_MFN(P, LoadFrom)},
        {"Mn::Property &opAssign(const Mn::ConstProperty & )", asMETHOD(P, Assign),
         WRAP_MFN(P, Assign)},
        {"Mn::Property &opAssign(const Mn::ConstCurve & )", asMETHOD(P, AssignCurve),
         WRAP_MFN(P, AssignCurve)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

} // namespace Mirren::AppEngineAngelScript

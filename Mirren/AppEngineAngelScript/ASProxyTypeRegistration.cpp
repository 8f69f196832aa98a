// The registration of the script types "Object", "ConstParam", "Param", "ConstString" and
// "String", and what every proxy type registration shares.
#include "Mirren/AppEngineAngelScript/ASProxyTypeRegistration.h"

#include "Mirren/AppEngineAngelScript/ASCaptureProxies.h"
#include "Mirren/AppEngineAngelScript/ASProxyPool.h"
#include "Mirren/AppEngineAngelScript/ASProxyRegistration.h"

#include <angelscript.h>
#include <angelscript/aswrappedcall.h>

namespace Mirren::AppEngineAngelScript
{

using AngelScriptEngine::CASFunction;
using namespace AngelScript;

namespace
{

void AddRefProxy(CASProxyBase* proxy)
{
    // A proxy has no count of its own. A handle to one member therefore keeps its whole pool
    // alive, with every other proxy in it.
    proxy->GetPool().AddRef();
}

void ReleaseProxy(CASProxyBase* proxy)
{
    // This may delete the pool and the proxy with it, so nothing may use the proxy afterwards.
    proxy->GetPool().Release();
}

// Every implicit cast answers the same proxy: its classes share their first address.
CASProxyBase* CastProxy(CASProxyBase* proxy)
{
    // A handle returned to a script carries its own reference, which the script later releases.
    // Without this AddRef each cast would drop one reference too many and the pool would go while
    // still in use.
    proxy->GetPool().AddRef();
    return proxy;
}

double ConvertParam(const CASConstCaptureParamProxy* proxy)
{
    // The conversion is a free function taking the object as its last argument, so it is
    // registered apart from the member operators, with another calling convention.
    return proxy->ReadValue();
}

std::string ConvertString(const CASConstCaptureStringProxy* proxy)
{
    return proxy->ReadText();
}

} // namespace

// The engine must not be null, as the initializers already call it; the registration functions
// test it first. The former namespace is stored before the body changes it. A null typeName
// selects ownTypeName and leaves isNamed false, which later suppresses the cast of a type to
// itself.
CASProxyTypeRegistration::CASProxyTypeRegistration(asIScriptEngine* engine, const char* typeName,
                                                   const char* ownTypeName,
                                                   const char* nameSpace, bool isGenericForced)
    : registration(engine, isGenericForced || AngelScriptEngine::IsLibraryGenericOnly()),
      typeName(typeName != nullptr ? typeName : ownTypeName), ownTypeName(ownTypeName),
      nameSpace(nameSpace != nullptr ? nameSpace : ""),
      savedNameSpace(engine->GetDefaultNamespace()), isNamed(typeName != nullptr)
{
    // The member is used instead of the parameter of the same name, because the parameter may be
    // null while the member is then an empty string, the global namespace.
    registration.Check(engine->SetDefaultNamespace(this->nameSpace.c_str()),
                       this->nameSpace.c_str());
}

CASProxyTypeRegistration::~CASProxyTypeRegistration()
{
    // The destructor restores the namespace on every way out. In a chain the inner registration
    // puts back the namespace the outer one had set, so the outer one can go on registering, and
    // the outermost restores the engine's original.
    registration.GetEngine()->SetDefaultNamespace(savedNameSpace.c_str());
}

void CASProxyTypeRegistration::RegisterOwnCast()
{
    // Without a given name, the type being registered is ownTypeName itself, and a cast to itself
    // would have no use.
    if (!isNamed)
        return;
    // A class of the global namespace (a class a skin names) still casts to the framework's
    // types, which live in "Mn".
    const std::string prefix = (nameSpace.empty() ? std::string("Mn") : nameSpace) + "::";
    // With ownTypeName "Param", both an empty namespace and "Mn" give "Mn::Param@ opImplCast()".
    // The string is a local variable because kCast keeps only a pointer to its characters until
    // the registration below is done.
    const std::string declaration = prefix + ownTypeName + "@ opImplCast()";
    const CASFunction kCast[] = {
        {declaration.c_str(), asFUNCTION(CastProxy), WRAP_OBJ_LAST(CastProxy)},
    };
    registration.RegisterMethods(typeName.c_str(), kCast, asCALL_CDECL_OBJLAST);
}

bool RegisterObjectProxyType(asIScriptEngine* engine, const char* typeName, const char* nameSpace,
                             bool isGenericForced)
{
    // This test has to precede the helper, whose constructor uses the engine at once.
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "Object", nameSpace, isGenericForced);
    const char* type = r.GetTypeName();
    AngelScriptEngine::CASRegistration& registration = r.Get();
    // Each chain ends here, so this is the one place where the type itself is created; the other
    // functions add operations to it afterwards. The size is 0 because scripts hold such an object
    // only by reference, and no factory is registered, so scripts cannot create one.
    registration.Check(engine->RegisterObjectType(type, 0, asOBJ_REF), type);
    const bool isGeneric = registration.IsGeneric();
    // The convention and the function pointer must change together: a generic wrapper goes with
    // asCALL_GENERIC, a plain function with the native convention. Mixing them would call the
    // function with the wrong arguments.
    const asDWORD convention = isGeneric ? asCALL_GENERIC : asCALL_CDECL_OBJLAST;
    registration.Check(engine->RegisterObjectBehaviour(
                           type, asBEHAVE_ADDREF, "void f()",
                           isGeneric ? WRAP_OBJ_LAST(AddRefProxy) : asFUNCTION(AddRefProxy),
                           convention),
                       "void f() (AddRef)");
    // A reference type with handles needs both behaviours, as the engine pairs each AddRef with a
    // Release.
    registration.Check(engine->RegisterObjectBehaviour(
                           type, asBEHAVE_RELEASE, "void f()",
                           isGeneric ? WRAP_OBJ_LAST(ReleaseProxy) : asFUNCTION(ReleaseProxy),
                           convention),
                       "void f() (Release)");
    // The cast names "Mn::Object", so that type must already be registered when a script class or
    // a derived type comes here.
    r.RegisterOwnCast();
    return r.Finish(true);
}

bool RegisterConstParamProxyType(asIScriptEngine* engine, const char* typeName,
                                 const char* nameSpace, bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "ConstParam", nameSpace, isGenericForced);
    // The resolved name is passed on, not typeName, so the inner call always counts as named.
    // Registering "ConstParam" with a null typeName thus creates the type through the Object step
    // and gives it a cast to Object, but none to itself.
    const bool isChainOk =
        RegisterObjectProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASConstCaptureParamProxy;
    const CASFunction kMethods[] = {
        {"double opAdd(double) const", asMETHOD(P, Add), WRAP_MFN(P, Add)},
        {"double opSub(double) const", asMETHOD(P, Subtract), WRAP_MFN(P, Subtract)},
        {"double opMul(double) const", asMETHOD(P, Multiply), WRAP_MFN(P, Multiply)},
        {"double opDiv(double) const", asMETHOD(P, Divide), WRAP_MFN(P, Divide)},
    };
    // This conversion lets a script use the proxy where a double is expected, reading the value
    // anew at each use.
    const CASFunction kConversions[] = {
        {"double opImplConv() const", asFUNCTION(ConvertParam), WRAP_OBJ_LAST(ConvertParam)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    // Two calls are needed because the operators are member functions and the conversion is a free
    // function; one convention applies to a whole table.
    r.Get().RegisterMethods(r.GetTypeName(), kConversions, asCALL_CDECL_OBJLAST);
    r.RegisterOwnCast();
    // A failure in the inner step is carried into the result, although this step still registers
    // its own operations.
    return r.Finish(isChainOk);
}

bool RegisterParamProxyType(asIScriptEngine* engine, const char* typeName, const char* nameSpace,
                            bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "Param", nameSpace, isGenericForced);
    // For a script class "Gain" the chain runs Param, ConstParam, Object, and then registers back
    // outwards, so Gain receives casts to Object, ConstParam and Param in that order.
    const bool isChainOk =
        RegisterConstParamProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASCaptureParamProxy;
    // The two script assignments differ only in their argument, but asMETHOD takes a plain member
    // name, hence the separate C++ names Assign and AssignBool. The results are declared as
    // Mn::Param even on a script class, so that type has to be known before one is registered.
    const CASFunction kMethods[] = {
        {"Mn::Param &opAssign(double)", asMETHOD(P, Assign), WRAP_MFN(P, Assign)},
        {"Mn::Param &opAssign(bool)", asMETHOD(P, AssignBool), WRAP_MFN(P, AssignBool)},
        {"Mn::Param &opPostInc()", asMETHOD(P, PostIncrement), WRAP_MFN(P, PostIncrement)},
        {"Mn::Param &opPostDec()", asMETHOD(P, PostDecrement), WRAP_MFN(P, PostDecrement)},
        {"Mn::Param &opAddAssign(double)", asMETHOD(P, AddAssign), WRAP_MFN(P, AddAssign)},
        {"Mn::Param &opSubAssign(double)", asMETHOD(P, SubtractAssign),
         WRAP_MFN(P, SubtractAssign)},
        {"Mn::Param &opMulAssign(double)", asMETHOD(P, MultiplyAssign),
         WRAP_MFN(P, MultiplyAssign)},
        {"Mn::Param &opDivAssign(double)", asMETHOD(P, DivideAssign), WRAP_MFN(P, DivideAssign)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

bool RegisterConstStringProxyType(asIScriptEngine* engine, const char* typeName,
                                  const char* nameSpace, bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "ConstString", nameSpace, isGenericForced);
    const bool isChainOk =
        RegisterObjectProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASConstCaptureStringProxy;
    // The first overload takes Mn::ConstString. With a null typeName in "Mn" the inner call above
    // has just created that type; for any other type it must exist beforehand, as must "string".
    const CASFunction kMethods[] = {
        {"string opAdd(const Mn::ConstString &in) const", asMETHOD(P, Add), WRAP_MFN(P, Add)},
        {"string opAdd(const string &in) const", asMETHOD(P, AddText), WRAP_MFN(P, AddText)},
    };
    const CASFunction kConversions[] = {
        {"string opImplConv() const", asFUNCTION(ConvertString), WRAP_OBJ_LAST(ConvertString)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    r.Get().RegisterMethods(r.GetTypeName(), kConversions, asCALL_CDECL_OBJLAST);
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

bool RegisterStringProxyType(asIScriptEngine* engine, const char* typeName, const char* nameSpace,
                             bool isGenericForced)
{
    if (engine == nullptr)
        return false;
    CASProxyTypeRegistration r(engine, typeName, "String", nameSpace, isGenericForced);
    // The inner call supplies the type, its counting, the concatenations and the conversion to
    // string; this step adds only what changes the text.
    const bool isChainOk =
        RegisterConstStringProxyType(engine, r.GetTypeName(), nameSpace, isGenericForced);
    using P = CASCaptureStringProxy;
    // Each operation exists for plain text and for another proxy. The proxy overloads take
    // ConstString, to which String has an implicit cast from the inner step, so one declaration
    // covers both kinds.
    const CASFunction kMethods[] = {
        {"Mn::String &opAssign(const string&)", asMETHOD(P, AssignText),
         WRAP_MFN(P, AssignText)},
        {"Mn::String &opAssign(const Mn::ConstString&)", asMETHOD(P, Assign),
         WRAP_MFN(P, Assign)},
        {"Mn::String &opAddAssign(const Mn::ConstString&)", asMETHOD(P, AddAssign),
         WRAP_MFN(P, AddAssign)},
        {"Mn::String &opAddAssign(const string&)", asMETHOD(P, AddAssignText),
         WRAP_MFN(P, AddAssignText)},
    };
    r.Get().RegisterMethods(r.GetTypeName(), kMethods, asCALL_THISCALL);
    // This comes after the inner step, so a script class gets its cast to String last, following
    // those to Object and ConstString.
    r.RegisterOwnCast();
    return r.Finish(isChainOk);
}

} // namespace Mirren::AppEngineAngelScript

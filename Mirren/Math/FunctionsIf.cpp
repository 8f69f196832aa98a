// The conditional curve and its registration for creation by class id.
#include "Mirren/Math/FunctionsIf.h"

#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace
{

[[nodiscard]] Mirren::Math::IFunction* GetSharedIdentity()
{
    return Mirren::Math::TFunction<&Mirren::Math::FunctionsLibrary::Identity>::GetInstance();
}

} // namespace

CFunctionsIf::CFunctionsIf()
    : CFunctionsIf(GetSharedIdentity(), GetSharedIdentity(), GetSharedIdentity(), false)
{
}

CFunctionsIf::CFunctionsIf(Mirren::Math::IFunction* condition, Mirren::Math::IFunction* ifTrue,
                           Mirren::Math::IFunction* ifFalse, bool owned)
    : TIfFunction<Mirren::Math::IFunction>(condition, ifTrue, ifFalse, owned)
{
}

Mirren::Math::IFunction* CFunctionsIf::Clone() const
{
    return new CFunctionsIf(*this);
}

Mirren::Math::IFunction* CFunctionsIf::CreateDefaultMember() const
{
    return GetSharedIdentity()->Clone();
}

MIRREN_REGISTER_CLASS(CFunctionsIf, Mirren::Math::IFunction);

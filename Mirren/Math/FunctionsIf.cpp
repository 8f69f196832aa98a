// The conditional curve and its registration for creation by class id.
#include "Mirren/Math/FunctionsIf.h"

#include "Mirren/Math/SharedLibraryFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"

// Supplies the construction, cloning and default operands of the conditional curve, while the base
// class holds the operands. With the defaults, x = 3 picks the first branch and x = 0 the second,
// and both return x.
CFunctionsIf::CFunctionsIf()
    : CFunctionsIf(Mirren::Math::GetSharedIdentity(), Mirren::Math::GetSharedIdentity(),
          Mirren::Math::GetSharedIdentity(), false)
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
    // Cloned so the shared instance is never handed out as an owned operand.
    return Mirren::Math::GetSharedIdentity()->Clone();
}

MIRREN_REGISTER_CLASS(CFunctionsIf, Mirren::Math::IFunction);

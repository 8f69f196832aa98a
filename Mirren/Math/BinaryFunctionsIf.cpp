// The conditional surface and its registration for creation by class id.
#include "Mirren/Math/BinaryFunctionsIf.h"

#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace
{

[[nodiscard]] Mirren::Math::IBinaryFunction* GetSharedAverage()
{
    return Mirren::Math::TBinaryFunction<&Mirren::Math::FunctionsLibrary::Average>::GetInstance();
}

} // namespace

CBinaryFunctionsIf::CBinaryFunctionsIf()
    : CBinaryFunctionsIf(GetSharedAverage(), GetSharedAverage(), GetSharedAverage(), false)
{
}

CBinaryFunctionsIf::CBinaryFunctionsIf(Mirren::Math::IBinaryFunction* condition,
                                       Mirren::Math::IBinaryFunction* ifTrue,
                                       Mirren::Math::IBinaryFunction* ifFalse, bool owned)
    : TIfFunction<Mirren::Math::IBinaryFunction>(condition, ifTrue, ifFalse, owned)
{
}

Mirren::Math::IBinaryFunction* CBinaryFunctionsIf::Clone() const
{
    return new CBinaryFunctionsIf(*this);
}

Mirren::Math::IBinaryFunction* CBinaryFunctionsIf::CreateDefaultMember() const
{
    return GetSharedAverage()->Clone();
}

MIRREN_REGISTER_CLASS(CBinaryFunctionsIf, Mirren::Math::IBinaryFunction);

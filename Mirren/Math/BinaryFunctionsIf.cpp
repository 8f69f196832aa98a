// The conditional surface and its registration for creation by class id.
#include "Mirren/Math/BinaryFunctionsIf.h"

#include "Mirren/Math/SharedLibraryFunctions.h"
#include "Mirren/Runtime/StaticFactory.h"

// Picks one of two surfaces by the value of a condition surface at the same point. With the
// defaults, (2, 4) makes the condition 3 and takes ifTrue, while (2, -2) makes it 0 and takes
// ifFalse; both operands are the average, so the choice does not show.
CBinaryFunctionsIf::CBinaryFunctionsIf()
    : CBinaryFunctionsIf(Mirren::Math::GetSharedAverage(), Mirren::Math::GetSharedAverage(),
          Mirren::Math::GetSharedAverage(), false)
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

// Cloned so that deleting the result leaves the shared surface alone.
Mirren::Math::IBinaryFunction* CBinaryFunctionsIf::CreateDefaultMember() const
{
    return Mirren::Math::GetSharedAverage()->Clone();
}

MIRREN_REGISTER_CLASS(CBinaryFunctionsIf, Mirren::Math::IBinaryFunction);

// The conditional constant and its registration for creation by class id.
#include "Mirren/Math/ConstantsIf.h"

#include "Mirren/Runtime/StaticFactory.h"

namespace
{

// The zero that every factory-made conditional constant refers to until it is read. Nobody
// changes it: reading takes clones of borrowed operands first.
[[nodiscard]] Mirren::Math::IConstant* GetSharedZero()
{
    static Mirren::Math::CConstant zero(0.0);
    return &zero;
}

} // namespace

CConstantsIf::CConstantsIf() : CConstantsIf(GetSharedZero(), GetSharedZero(), GetSharedZero(), false)
{
}

CConstantsIf::CConstantsIf(Mirren::Math::IConstant* condition, Mirren::Math::IConstant* ifTrue,
                           Mirren::Math::IConstant* ifFalse, bool owned)
    : TIfFunction<Mirren::Math::IConstant>(condition, ifTrue, ifFalse, owned)
{
}

Mirren::Math::IConstant* CConstantsIf::Clone() const
{
    return new CConstantsIf(*this);
}

Mirren::Math::IConstant* CConstantsIf::CreateDefaultMember() const
{
    return new Mirren::Math::CConstant(0.0);
}

MIRREN_REGISTER_CLASS(CConstantsIf, Mirren::Math::IConstant);

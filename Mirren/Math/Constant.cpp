// The plain number's storage and its registration for creation by class id.
#include "Mirren/Math/Constant.h"

#include "Mirren/Math/ConstantValueEntry.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::Math
{

IConstant* CConstant::Clone() const
{
    return new CConstant(*this);
}

bool CConstant::Serialize(Serialization::IWriteDataStream& stream) const
{
    return WriteConstantValue(stream, value);
}

bool CConstant::DeSerialize(Serialization::IReadDataStream& stream)
{
    return ReadConstantValue(stream, value);
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CConstant, Mirren::Math::IConstant);

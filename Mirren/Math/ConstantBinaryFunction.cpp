// The flat surface's storage and its registration for creation by class id.
#include "Mirren/Math/ConstantBinaryFunction.h"

#include "Mirren/Math/ConstantValueEntry.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::Math
{

IBinaryFunction* CConstantBinaryFunction::Clone() const
{
    return new CConstantBinaryFunction(*this);
}

bool CConstantBinaryFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    return WriteConstantValue(stream, value);
}

bool CConstantBinaryFunction::DeSerialize(Serialization::IReadDataStream& stream)
{
    return ReadConstantValue(stream, value);
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CConstantBinaryFunction, Mirren::Math::IBinaryFunction);

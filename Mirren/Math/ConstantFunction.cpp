// The flat curve's storage and its registration for creation by class id.
#include "Mirren/Math/ConstantFunction.h"

#include "Mirren/Math/ConstantValueEntry.h"
#include "Mirren/Runtime/StaticFactory.h"

namespace Mirren::Math
{

IFunction* CConstantFunction::Clone() const
{
    return new CConstantFunction(*this);
}

bool CConstantFunction::Serialize(Serialization::IWriteDataStream& stream) const
{
    return WriteConstantValue(stream, value);
}

bool CConstantFunction::DeSerialize(Serialization::IReadDataStream& stream)
{
    return ReadConstantValue(stream, value);
}

} // namespace Mirren::Math

MIRREN_REGISTER_CLASS(Mirren::Math::CConstantFunction, Mirren::Math::IFunction);

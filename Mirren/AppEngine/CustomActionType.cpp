// The registry entry of one type of code action.
#include "Mirren/AppEngine/CustomActionType.h"

namespace Mirren::AppEngine
{

CCustomActionType::CCustomActionType(CSkinModelFactory* owner, const char* typeName,
                                     ICustomActionFactory* factory, bool isOwned)
    : typeName(typeName), factory(factory, isOwned), owner(owner)
{
}

CCustomActionType::~CCustomActionType() = default;

} // namespace Mirren::AppEngine

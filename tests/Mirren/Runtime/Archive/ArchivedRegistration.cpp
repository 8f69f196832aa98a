// A class registered by a static archive member that no other code refers to: the archive is
// linked whole, as every framework library is, so the registration must survive the link.
#include "Mirren/Runtime/StaticFactory.h"

#include "../RegistrationProbes.h"

namespace Mirren::Runtime::Testing
{
namespace
{

class CArchivedProbe final : public virtual IRegistrationProbe
{
public:
    static constexpr const char* kClassId = kArchivedProbeClassId;

    [[nodiscard]] const char* GetOrigin() const override { return kArchivedProbeOrigin; }
};

} // namespace
} // namespace Mirren::Runtime::Testing

MIRREN_REGISTER_CLASS(Mirren::Runtime::Testing::CArchivedProbe,
                      Mirren::Runtime::Testing::IRegistrationProbe);

// A class registered by an object file of the test executable that no other code refers to.
#include "Mirren/Runtime/StaticFactory.h"

#include "RegistrationProbes.h"

namespace Mirren::Runtime::Testing
{
namespace
{

class CObjectFileProbe final : public virtual IRegistrationProbe
{
public:
    static constexpr const char* kClassId = kObjectFileProbeClassId;

    [[nodiscard]] const char* GetOrigin() const override { return kObjectFileProbeOrigin; }
};

} // namespace
} // namespace Mirren::Runtime::Testing

MIRREN_REGISTER_CLASS(Mirren::Runtime::Testing::CObjectFileProbe,
                      Mirren::Runtime::Testing::IRegistrationProbe);

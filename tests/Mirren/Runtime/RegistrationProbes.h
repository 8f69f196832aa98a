// Probe classes that translation units of the test executable register while it loads, known to
// the tests by their ids only, so that no test refers to the code that registers them.
#pragma once

namespace Mirren::Runtime::Testing
{

class IRegistrationProbe
{
public:
    static constexpr const char* kInterfaceId = "{69FDA7CA-75F2-4355-803A-B5D25A439FFA}";

    // Where the registered class lives, so that a test sees which factory made the object.
    [[nodiscard]] virtual const char* GetOrigin() const = 0;
    virtual ~IRegistrationProbe() {}
};

// Registered by an object file of the test executable that nothing refers to.
inline constexpr char kObjectFileProbeClassId[] = "{C36982A2-6F05-40A2-9C3F-B3BAD1B2CA43}";
inline constexpr char kObjectFileProbeOrigin[] = "object file";

// Registered by the member of a static archive that nothing refers to; only a whole-archive link
// keeps it.
inline constexpr char kArchivedProbeClassId[] = "{3C6BD1C8-4D83-4E00-89EA-C3F308C56950}";
inline constexpr char kArchivedProbeOrigin[] = "archive";

} // namespace Mirren::Runtime::Testing

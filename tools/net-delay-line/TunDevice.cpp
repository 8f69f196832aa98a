// Opening a TUN device and entering a network namespace, with the machine's refusals told
// apart from other failures.
#include "tools/net-delay-line/TunDevice.h"

#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Corvex::NetDelayLine
{

namespace
{

// Both functions run on the calling thread and report through Fail, which sorts an errno into a
// refusal by the machine or a plain failure. A device is made in whatever namespace the thread is
// in at that moment, so a caller enters the namespace first and opens the device second. The
// descriptor returned belongs to the caller.
constexpr const char* kTunDevicePath = "/dev/net/tun";
constexpr const char* kNamedNamespaces = "/var/run/netns/";

// The errors with which a machine refuses a device or a namespace rather than a bad request.
bool IsRefusal(int error)
{
    return error == EPERM || error == EACCES || error == ENOENT || error == ENODEV ||
           error == ENXIO;
}

// Returns false so that a caller can report and leave in one statement. mayBeRefusal is false
// where an errno such as ENOENT points to a bad argument instead of a limit of the machine.
bool Fail(int systemError, const std::string& what, std::string& error, EOpenFailure& failure,
          bool mayBeRefusal)
{
    error = what + ": " + std::strerror(systemError);
    failure = mayBeRefusal && IsRefusal(systemError) ? EOpenFailure::kRefused
                                                     : EOpenFailure::kFailed;
    return false;
}

} // namespace

bool EnterNetworkNamespace(const std::string& nameOrPath, std::string& error,
                           EOpenFailure& failure)
{
    const std::string path = nameOrPath.find('/') == std::string::npos
                                 ? kNamedNamespaces + nameOrPath
                                 : nameOrPath;
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A namespace that does not exist is a wrong name on the command line, so even ENOENT or
    // EACCES counts as a failure here.
    if (descriptor < 0)
        return Fail(errno, "cannot open the network namespace " + path, error, failure, false);
    const int result = setns(descriptor, CLONE_NEWNET);
    // Saved before close, which may overwrite errno.
    const int setError = errno;
    close(descriptor);
    if (result != 0)
        return Fail(setError, "cannot enter the network namespace " + path, error, failure, true);
    return true;
}

int OpenTunDevice(const std::string& name, std::string& error, EOpenFailure& failure)
{
    ifreq request = {};
    // The name needs a terminating zero within ifr_name. The request starts zeroed, so a name
    // shorter than the field stays terminated after the memcpy below.
    if (name.empty() || name.size() >= sizeof(request.ifr_name))
    {
        error = "bad TUN device name '" + name + "': 1 to " +
                std::to_string(sizeof(request.ifr_name) - 1) + " characters";
        failure = EOpenFailure::kFailed;
        return -1;
    }
    const int descriptor = open(kTunDevicePath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        (void)Fail(errno, std::string("cannot open ") + kTunDevicePath, error, failure, true);
        return -1;
    }
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::memcpy(request.ifr_name, name.data(), name.size());
    if (ioctl(descriptor, TUNSETIFF, &request) != 0)
    {
        const int ioctlError = errno;
        close(descriptor);
        (void)Fail(ioctlError, "cannot make the TUN device " + name, error, failure, true);
        return -1;
    }
    return descriptor;
}

} // namespace Corvex::NetDelayLine

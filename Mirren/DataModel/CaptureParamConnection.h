// The parameter connection: two parameters kept in step in both directions through a response
// curve, absolutely or by differences, with the option to push back a value that the other
// side could not take.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Enable.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/DisconnectAndPause.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ResponseCurve.h"
#include "Mirren/DataModel/Reverse.h"

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::DataModel::Objects
{

using ConnectedParam = TICaptureObject<double, IConstParamInfo>;

// A change of either parameter is mapped onto the other: Map(x) applies the forward response
// curve f in both directions, to raw values (y = f(x), reversed toMax - y + toMin) or, when
// normalized, to positions (y = f(position of x), reversed 1 - y, then the value at y).
// - Normal mode: the other parameter receives Map(value). With the constraint on, a value that
//   the other side clamps or rounds is pushed back, so both sides settle on what both accept.
// - Diff mode: the other parameter moves by Map(new) - Map(previous), in value space or, when
//   normalized, in position space, limited to its range.
// Enabling synchronises param2 from param1 (in diff mode it only takes the current values as the
// starting point). A gesture on either parameter is passed to the other, also while paused.
//
// The connection never owns its parameters; whoever destroys one first disconnects or destroys
// the connection. Single thread: it runs on the thread that changes the parameters, no lock.
class CCaptureParamConnection : public virtual Core::IEnable,
                                public virtual IDisconnectAndPause,
                                public virtual IReverse
{
public:
    // Note the order: the second parameter comes first. Either may be null. The connection
    // starts disabled, with the identity curve and the constraint off.
    explicit CCaptureParamConnection(ConnectedParam* param2 = nullptr,
                                     ConnectedParam* param1 = nullptr);
    CCaptureParamConnection(const CCaptureParamConnection&) = delete;
    CCaptureParamConnection& operator=(const CCaptureParamConnection&) = delete;

    // Replaces one side; an enabled connection reconnects and re-synchronises.
    void SetParam1(ConnectedParam* param);
    void SetParam2(ConnectedParam* param);
    [[nodiscard]] ConnectedParam* GetParam1() const noexcept { return param1; }
    [[nodiscard]] ConnectedParam* GetParam2() const noexcept { return param2; }

    [[nodiscard]] bool IsEnabled() const override { return enabled; }
    [[nodiscard]] Core::IEventProvider& GetEnabledChangedEvent() override { return enabledChanged; }
    // Listens to both parameters only while enabled with both set. Disabling ends the gestures
    // the connection passed on. The enabled-changed event fires after each real change.
    void SetEnabled(bool isEnabled) override;

    // Drops both parameters; the enabled state is kept.
    void Disconnect() override;
    // While paused, value changes are not passed on; gestures still are. Resuming an enabled
    // connection re-synchronises it.
    void Pause(bool isPaused) override;
    [[nodiscard]] bool IsPaused() const noexcept { return paused; }

    void SetReverse(bool isReversed) override;
    [[nodiscard]] bool IsReversed() const override { return reverse; }
    [[nodiscard]] Core::IEventProvider& GetReverseChangedEvent() override { return reverseChanged; }

    // Both functions of the response curve, shared and not owned; re-synchronises an enabled
    // connection.
    void SetResponseCurve(ResponseCurve curve);
    // Never null.
    [[nodiscard]] const Math::IFunction& GetResponseFunction() const noexcept
    {
        return *responseFunction;
    }
    // The inverse of the response curve, kept with it; both directions map through the forward
    // function. Never null.
    [[nodiscard]] const Math::IFunction& GetInverseFunction() const noexcept
    {
        return *inverseFunction;
    }

    void SetNormalized(bool isNormalized);
    [[nodiscard]] bool IsNormalized() const noexcept { return normalized; }
    // Turning diff mode off re-synchronises an enabled connection; turning it on does not.
    void SetDiffMode(bool isDiffMode);
    [[nodiscard]] bool IsDiffMode() const noexcept { return diffMode; }
    // Stored only: applies from the next change on.
    void SetConstraint(bool isConstraint) noexcept { constraint = isConstraint; }
    [[nodiscard]] bool IsConstraint() const noexcept { return constraint; }

    ~CCaptureParamConnection() override;

private:
    using Command = Core::TCommand<CCaptureParamConnection>;

    void Connect();
    void DisconnectListeners();
    void ReplaceParam(ConnectedParam*& side, ConnectedParam* param);
    void Propagate(ConnectedParam* from, ConnectedParam* to, double lastFrom);
    void PropagateDifference(ConnectedParam& from, ConnectedParam& to, double lastFrom);
    void PropagateValue(ConnectedParam& from, ConnectedParam& to);
    [[nodiscard]] double Map(const ConnectedParam& from, const ConnectedParam& to,
                             double value) const;
    void SynchronizeIfEnabled();

    void OnParam1Changed();
    void OnParam1BeginCapture();
    void OnParam1EndCapture();
    void OnParam2Changed();
    void OnParam2BeginCapture();
    void OnParam2EndCapture();

    ConnectedParam* param1;
    ConnectedParam* param2;
    Command param1Changed{this, &CCaptureParamConnection::OnParam1Changed};
    Command param1BeginCapture{this, &CCaptureParamConnection::OnParam1BeginCapture};
    Command param1EndCapture{this, &CCaptureParamConnection::OnParam1EndCapture};
    Command param2Changed{this, &CCaptureParamConnection::OnParam2Changed};
    Command param2BeginCapture{this, &CCaptureParamConnection::OnParam2BeginCapture};
    Command param2EndCapture{this, &CCaptureParamConnection::OnParam2EndCapture};
    bool enabled = false;
    const Math::IFunction* responseFunction;
    const Math::IFunction* inverseFunction;
    bool reverse = false;
    Core::CEventProvider reverseChanged;
    bool normalized = false;
    bool constraint = false;
    int depth = 0;
    bool diffMode = false;
    double lastValue1 = 0.0;
    double lastValue2 = 0.0;
    Core::CEventProvider enabledChanged;
    bool paused = false;
    bool forwardedTo2 = false;
    bool forwardedTo1 = false;
};

} // namespace Mirren::DataModel::Objects

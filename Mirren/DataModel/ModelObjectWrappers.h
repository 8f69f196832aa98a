// The value wrappers that show a setting of a model object (a selector's index, a link's mode and
// reverse flag, a recording's pause, a parameter's value format, a collection's count, an object's
// enabled state and refresh time, a gesture state) as a sub-object of its own that skins, scripts,
// links and the model state read and write like any parameter or string.
#pragma once

#include "Mirren/DataModel/CaptureObjectSelector.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

namespace Mirren::Containers
{
class IConstCount;
class ICount;
} // namespace Mirren::Containers

namespace Mirren::Core
{
class IConstCapture;
class IConstEnable;
class IEnable;
class IRefreshTime;
} // namespace Mirren::Core

namespace Mirren::DataModel
{

class IReverse;

namespace Objects
{
class CCaptureParamConnection;
class CCaptureParamLink;
class CCurveFromParamOverTime;
class CCaptureSurfaceFromCurveOverTime;
class CParamValueToText;
} // namespace Objects

// How each wrapper reads, writes and notifies follows from its template (ValueWrapperForms.h):
// a number written to an integer setting is truncated toward zero, to a flag it is true unless 0,
// and nothing is limited on the way (the description's range is for editors only); the change
// event is the target's when its creator passes one, else the wrapper's own, which fires after
// every write through the wrapper, changed or not.

// "<selector>.selected_index": GetSelectedIndex and SetSelectedIndex of a selector, an own event.
template<typename Selector>
using TSelectedIndexWrapper = TParamValueWrapper<Selector, int>;
// "<selector>.is_target_valid" of a read-only parameter selector: IsTargetValid, notified with the
// ".selected_index" wrapper's event and sharing its gesture state.
using CTargetValidWrapper = TConstParamValueWrapper<CConstParamSelector, bool>;

// "<link>.mode": the diff-mode flag of a connection or a link, an own event.
using CConnectionModeWrapper = TParamValueWrapper<Objects::CCaptureParamConnection, bool>;
using CLinkModeWrapper = TParamValueWrapper<Objects::CCaptureParamLink, bool>;
// "<recording>.paused": IsPaused and SetPaused of what records a value over time, an own event.
using CCurveRecordingPausedWrapper = TParamValueWrapper<Objects::CCurveFromParamOverTime, bool>;
using CSurfaceRecordingPausedWrapper =
    TParamValueWrapper<Objects::CCaptureSurfaceFromCurveOverTime, bool>;
// "<param>.value_format": the short value format of a parameter's text converter (".2" for
// "%.2f"), a writable string with an own event.
using CValueFormatWrapper = TStringValueWrapper<Objects::CParamValueToText>;
// "<collection>.count": the count of a collection, writable or read-only, notified through a
// CCountChangedRelay of the collection's count-changed event.
using CCountWrapper = TParamValueWrapper<Containers::ICount, int, Containers::IConstCount>;
using CConstCountWrapper = TConstParamValueWrapper<Containers::IConstCount, int>;
// "<object>.enabled" and the engine object "alive": an enabled state with its own changed event.
using CEnabledWrapper = TParamValueWrapper<Core::IEnable, bool, Core::IConstEnable>;
// "<object>.refresh_time_ms": a refresh period in milliseconds, an own event.
using CRefreshTimeWrapper = TParamValueWrapper<Core::IRefreshTime, int>;
// "<link>.reverse": a reverse flag with its own changed event.
using CReverseWrapper = TParamValueWrapper<IReverse, bool>;
// "<object>.capturing" and the engine object "gui.capturing": whether a gesture is on, notified
// through an event of both ends of the gesture.
using CCaptureStateWrapper = TConstParamValueWrapper<Core::IConstCapture, bool>;

// The value texts of the boolean wrappers' descriptions (0 first).
inline constexpr const char* kLinkModeTexts = "normal;diff";
inline constexpr const char* kRecordingPausedTexts = "running;paused";
inline constexpr const char* kEnabledTexts = "disabled;enabled";
inline constexpr const char* kReverseTexts = "normal;reverse";
inline constexpr const char* kModelAliveTexts = "asleep;alive";

} // namespace Mirren::DataModel

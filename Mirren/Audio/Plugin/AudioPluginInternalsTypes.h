// The names the plug-in internals' interface is written in: forward declarations of what it only
// refers to, and the thread-safe value collections it publishes.
#pragma once

namespace Mirren::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Mirren::Math

namespace Mirren::DataModel
{
class CObjectInfo;
class IConstObjectInfo;
template<typename T>
class TICaptureValueFactory;
} // namespace Mirren::DataModel

namespace Mirren::Core
{
template<class T>
class Array;
} // namespace Mirren::Core

namespace Mirren::DataModel::Objects
{
class IConstParamInfo;
class CParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class CStringInfo;
class CCurveInfo;
class CSurfaceInfo;
class CCustomPropertyInfo;
class IDynamicPropertyValue;
class CMTCaptureParam;
template<typename Target>
class CCustomPropertyDelayLoadHandler;
} // namespace Mirren::DataModel::Objects

namespace Mirren::Audio::MIDI
{
class CBufferMIDITarget;
class IMIDITarget;
} // namespace Mirren::Audio::MIDI

namespace Mirren::Audio::DSP
{
class CFilterBypassManager;
class CFilterPropertiesVariations;
class CFilterProperties;
class IConstFilterPropertiesVariations;
class IOutputDataSync;
struct CProcessContext;
class CFilterProductInfo;
class COutputDataSync;
template<class Element, class IConstElement>
class TFilterInfos;
} // namespace Mirren::Audio::DSP

namespace Mirren::Audio::Plugin
{

class IAudioPluginStaticSettings;
class IAudioPluginStateModel;
class ICustomPropertyOwner;
class CCustomPropertyHostContext;
class IAudioPluginStateGUI;
class CAudioPluginStateSerializer;
class CAudioPluginMIDIControl;
class CAudioPluginConnections;
class CGUIConnections;
class CMIDIController;
class CPluginCpuMeter;
class CParamSlopeLimits;
class CMIDIControlTables;
template<typename T, typename IConstInfo, typename CInfo>
class TMTRefCountCaptureObjectFactories;
template<typename IConstInfo, typename CInfo>
class TConstMTCaptureObjectFactories;

namespace Internals
{
namespace Objects = DataModel::Objects;
using InputStrings =
    TMTRefCountCaptureObjectFactories<const char*, Objects::IConstStringInfo, Objects::CStringInfo>;
using InputCurves =
    TMTRefCountCaptureObjectFactories<const Math::IFunction&, Objects::IConstCurveInfo,
                                      Objects::CCurveInfo>;
using InputSurfaces =
    TMTRefCountCaptureObjectFactories<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo,
                                      Objects::CSurfaceInfo>;
using InputCustomProperties =
    TMTRefCountCaptureObjectFactories<const Objects::IDynamicPropertyValue&,
                                      Objects::IConstCustomPropertyInfo,
                                      Objects::CCustomPropertyInfo>;
using OutputStrings =
    TConstMTCaptureObjectFactories<Objects::IConstStringInfo, Objects::CStringInfo>;
using OutputCurves = TConstMTCaptureObjectFactories<Objects::IConstCurveInfo, Objects::CCurveInfo>;
using OutputSurfaces =
    TConstMTCaptureObjectFactories<Objects::IConstSurfaceInfo, Objects::CSurfaceInfo>;
using OutputCustomProperties =
    TConstMTCaptureObjectFactories<Objects::IConstCustomPropertyInfo, Objects::CCustomPropertyInfo>;
// Sets a value that finishes loading in the background on its input custom property.
using CustomPropertyDelayLoadHandler = Objects::CCustomPropertyDelayLoadHandler<
    DataModel::TICaptureValueFactory<const Objects::IDynamicPropertyValue&>>;
using CustomPropertyDelayLoadHandlers = Core::Array<CustomPropertyDelayLoadHandler>;
} // namespace Internals

} // namespace Mirren::Audio::Plugin

// The input parameters as the format adapter offers them (index 0 is "Bypass"), and the output
// parameters, for the state writer and reader.
namespace Mirren::Containers
{
template<class I>
class IVector;
template<class I>
class IConstVector;
} // namespace Mirren::Containers

namespace Mirren::DataModel
{
template<typename T, typename Info>
class TICaptureObject;
template<typename T, typename Info>
class TIConstCaptureObject;
} // namespace Mirren::DataModel

namespace Mirren::Audio::Plugin
{
using InputParamValues =
    Containers::IVector<DataModel::TICaptureObject<double, DataModel::Objects::IConstParamInfo>>;
using OutputParamValues = Containers::IConstVector<
    DataModel::TIConstCaptureObject<double, DataModel::Objects::IConstParamInfo>>;
} // namespace Mirren::Audio::Plugin

// Descriptions of one input channel and one output channel of a filter: a name that hosts and
// routing windows show, and nothing more.
#pragma once

#include "Mirren/DataModel/ObjectInfo.h"

namespace Mirren::Audio::DSP
{

class IInputInfo : public virtual DataModel::IObjectInfo
{
public:
    virtual ~IInputInfo() {}
};

class IOutputInfo : public virtual DataModel::IObjectInfo
{
public:
    virtual ~IOutputInfo() {}
};

// A value object, copied into configurations; not synchronised.
class CInputInfo : public DataModel::CObjectInfo, public virtual IInputInfo
{
public:
    explicit CInputInfo(const char* name = nullptr) : CObjectInfo(name) {}
    CInputInfo(const CInputInfo& other) = default;
    CInputInfo& operator=(const CInputInfo& other) = default;
    ~CInputInfo() override = default;
};

class COutputInfo : public DataModel::CObjectInfo, public virtual IOutputInfo
{
public:
    explicit COutputInfo(const char* name = nullptr) : CObjectInfo(name) {}
    COutputInfo(const COutputInfo& other) = default;
    COutputInfo& operator=(const COutputInfo& other) = default;
    ~COutputInfo() override = default;
};

} // namespace Mirren::Audio::DSP

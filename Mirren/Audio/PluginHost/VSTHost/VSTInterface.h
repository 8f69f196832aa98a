// The VST2 binary interface of hosted effects (structures, opcodes, callbacks), as Debian's
// fst-dev declares it. Its #warning notes to its own authors are silenced by the target's
// -Wno-cpp (a pragma cannot silence them). Also the call of an effect's dispatcher that most
// opcodes need, without the float argument.
#pragma once

#include <pluginterfaces/fst/fst.h>

#include <cstdint>

namespace Mirren::Audio::VSTHost
{

inline intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
    void* pointer)
{
    return effect->dispatcher(effect, opcode, index, value, pointer, 0.0f);
}

} // namespace Mirren::Audio::VSTHost

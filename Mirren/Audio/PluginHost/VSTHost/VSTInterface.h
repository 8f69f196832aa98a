// The VST2 binary interface of hosted effects (structures, opcodes, callbacks), as Debian's
// fst-dev declares it. Its #warning notes to its own authors are silenced by the target's
// -Wno-cpp (a pragma cannot silence them).
#pragma once

#include <pluginterfaces/fst/fst.h>

// The rows of the native function table that exist so far.
#include "natives/native_methods.h"

namespace {

// The component and version that every native of the interpreter requires.
constexpr const char* kInterpreter = "interpreter1";
constexpr uint32_t kInterpreterVersion = 11;

}  // namespace

// Rows 0-19, the math natives. Their handlers come with the natives themselves; until then no row may be
// dispatched (the interpreter calls no handler of this table yet).
const NativeMethod g_NativeMethods[] = {
    {"sin", nullptr, kInterpreter, kInterpreterVersion},
    {"cos", nullptr, kInterpreter, kInterpreterVersion},
    {"tan", nullptr, kInterpreter, kInterpreterVersion},
    {"asin", nullptr, kInterpreter, kInterpreterVersion},
    {"acos", nullptr, kInterpreter, kInterpreterVersion},
    {"atan", nullptr, kInterpreter, kInterpreterVersion},
    {"ln", nullptr, kInterpreter, kInterpreterVersion},
    {"exp", nullptr, kInterpreter, kInterpreterVersion},
    {"noise1", nullptr, kInterpreter, kInterpreterVersion},
    {"noise2", nullptr, kInterpreter, kInterpreterVersion},
    {"noise", nullptr, kInterpreter, kInterpreterVersion},
    {"vnoise1", nullptr, kInterpreter, kInterpreterVersion},
    {"vnoise2", nullptr, kInterpreter, kInterpreterVersion},
    {"vnoise", nullptr, kInterpreter, kInterpreterVersion},
    {"trunc", nullptr, kInterpreter, kInterpreterVersion},
    {"round", nullptr, kInterpreter, kInterpreterVersion},
    {"chr", nullptr, kInterpreter, kInterpreterVersion},
    {"ord", nullptr, kInterpreter, kInterpreterVersion},
    {"real", nullptr, kInterpreter, kInterpreterVersion},
    {"imag", nullptr, kInterpreter, kInterpreterVersion},
    {nullptr, nullptr, nullptr, 0},
};

#pragma once

// Readable failure messages for what the console link reports. Included by every test
// source of the console link's programs (through ConsoleLinkCase.h), so each program
// prints these one way.
#include "Console/DHDNetwork.h"

#include <ostream>

namespace vorn {

inline void PrintTo(const DHDControlAPI::Input& input, std::ostream* out) {
    using Kind = DHDControlAPI::Input::Kind;
    const char* kind = input.kind == Kind::logic        ? "logic"
                       : input.kind == Kind::faderStart ? "faderStart"
                       : input.kind == Kind::faderPFL   ? "faderPFL"
                                                        : "faderOn";
    *out << kind << "(number=" << input.number << " on=" << (input.on ? "true" : "false") << ')';
}

} // namespace vorn

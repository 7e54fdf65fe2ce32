// Runner scripts are written by hand. Any text parses or names its first bad line; never a fault.
#include <cstdlib>

#include "FuzzSupport.h"
#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const marovel::ScriptParseResult result = marovel::parseScript(fuzz::text(data, size), "fuzz.script");
    if (!result.ok() && result.error.rfind("fuzz.script:", 0) != 0) std::abort(); // errors name file and line
    for (const marovel::ScriptCommand& command : result.commands) {
        if (command.line < 1 || command.id < 0 || command.seconds < 0) std::abort();
    }
    return 0;
}

// Plist documents come from the content folder and from downloads. Anything parses to a Value without a
// fault, and a dictionary written back reads back equal.
#include <cstdlib>

#include "FuzzSupport.h"
#include "files/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const eng::Value value = eng::plistFromString(fuzz::text(data, size));
    if (value.type() == eng::Value::Type::Map) {
        const std::string written = eng::plistToString(value.asValueMap());
        // Written text is our own: it must survive a second round unchanged (carriage returns included).
        const eng::Value again = eng::plistFromString(written);
        if (again.type() != eng::Value::Type::Map || eng::plistToString(again.asValueMap()) != written) std::abort();
    }
    return 0;
}

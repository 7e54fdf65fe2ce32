// The dev server's service file is written by hand. Any text loads or names its fault in one line, and a
// loaded service answers every ad route without a fault.
#include <cstdlib>

#include "DevServer.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    devserver::Service service;
    std::string error;
    if (!devserver::parseService(fuzz::text(data, size), "fuzz.json", "http://127.0.0.1:1", service, error)) {
        if (error.rfind("fuzz.json: ", 0) != 0) std::abort();
        return 0;
    }
    (void)devserver::nextAdAnswer(service, "");
    for (const auto& ad : service.ads) (void)devserver::nextAdAnswer(service, ad.id);
    return 0;
}

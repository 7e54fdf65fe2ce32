// Base64 text arrives from the network and the store. Decoding writes only within the room it is given,
// whatever the text and the room; what the engine's strict decoder accepts encodes to text that decodes
// back to the same bytes (unused low bits of a last group may differ, so the text itself need not).
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Helper/Share/CBase64.h"
#include "FuzzSupport.h"
#include "files/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte chooses the room, so tight buffers (where overruns live) are tried as often as big ones.
    const unsigned long room = data[0];
    const std::string input = fuzz::text(data + 1, size - 1);
    // An exact-size heap block: AddressSanitizer reports a write one byte past it.
    std::unique_ptr<unsigned char[]> out(new unsigned char[room ? room : 1]);
    unsigned long capacity = room;
    const bool ok = CBase64::Decode(input, room ? out.get() : nullptr, &capacity);
    if (capacity > room || (ok && capacity > input.size())) std::abort();

    std::string bytes, again;
    if (eng::base64Decode(input, bytes) && (!eng::base64Decode(eng::base64Encode(bytes), again) || again != bytes)) {
        std::abort();
    }
    return 0;
}

// Downloaded pictures are probed before anything decodes them. Any bytes answer without a fault, and a
// picture the probe accepts has a positive size.
#include <cstdlib>
#include <fstream>

#include "FuzzSupport.h"
#include "render/ImageProbe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (fuzz::scratch() / "picture").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
    eng::ImageDimensions dimensions;
    if (eng::probeImageDimensions(path, dimensions) && (dimensions.width <= 0 || dimensions.height <= 0)) std::abort();
    return 0;
}

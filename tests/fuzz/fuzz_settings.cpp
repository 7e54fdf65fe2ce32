// The daily settings answer. Any answer is read without a fault; only "error" 0 is a good one.
#include <cstdlib>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "Helper/Share/NetWork/HttpNetwork.h"
#include "Helper/Share/ObjectTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document answer;
    if (!ObjectTools::parseDocument(answer, fuzz::text(data, size))) return 0;
    const HttpNetwork::Settings settings = HttpNetwork::readSettings(answer);
    if (settings.good != (ObjectTools::toInt(ObjectTools::member(answer, "error"), -1) == 0)) std::abort();
    return 0;
}

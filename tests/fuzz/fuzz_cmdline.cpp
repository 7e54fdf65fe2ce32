// The runner's command line (arguments separated by NUL bytes). Any arguments give options within their
// bounds or a one-line error, without a fault.
#include <cstdlib>
#include <ctime>

#include "CommandLine.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz::text(data, size);
    std::vector<std::string> args;
    // With `<=`, empty input still gives one empty argument and a trailing NUL adds a last empty
    // one: "a\0b" ends at 1, then at 3, and start = 4 stops the loop.
    for (size_t start = 0; start <= input.size();) {
        const size_t end = std::min(input.find('\0', start), input.size());
        args.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    const marovel::CommandLineResult result = marovel::parseCommandLine(args);
    if (!result.ok()) return 0;
    const marovel::CommandLine& o = result.options;
    if (o.width < 1 || o.width > 8192 || o.height < 1 || o.height > 8192) std::abort();
    // The range is negated as a whole so that a NaN, which fails every comparison, would abort
    // too.
    if (o.seconds && !(*o.seconds > 0 && *o.seconds <= marovel::kMaxRunSeconds)) std::abort();
    if (o.refresh && !(*o.refresh >= marovel::kMinRefresh && *o.refresh <= marovel::kMaxRefresh)) std::abort();
    // An empty language passes, since the search then finds nothing.
    if (o.language.size() > 16 || o.language.find_first_not_of(
                                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") != std::string::npos) {
        std::abort();
    }
    // The clock plus the longest run must still convert to calendar fields; localtime_r returns
    // null when the year overflows.
    if (o.clock) {
        const auto moment = static_cast<time_t>(*o.clock + marovel::kMaxRunSeconds);
        std::tm fields;
        if (!localtime_r(&moment, &fields)) std::abort();
    }
    return 0;
}

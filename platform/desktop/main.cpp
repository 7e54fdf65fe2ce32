// The desktop program: a window by default, the headless runner with --headless.
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "JavaSideDesktop.h"
#include "Runner.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const marovel::CommandLineResult parsed = marovel::parseCommandLine(args);
    // Tested before the error, so a parse that reports both help and an error prints the usage and
    // exits with 0.
    if (parsed.help) {
        fputs(marovel::usageText(), stdout);
        return 0;
    }
    if (!parsed.ok()) {
        marovel::printErrorLine("marovel: " + parsed.error);
        return 2;
    }
    // Applied before either runner starts; a non-empty answer ends the program with 2, the same
    // code as a bad command line.
    if (std::string problem = marovel::applyJavaSideOptions(parsed.options); !problem.empty()) {
        fprintf(stderr, "marovel: %s\n", problem.c_str());
        return 2;
    }
    return parsed.options.headless ? marovel::runHeadless(parsed.options) : marovel::runWindow(parsed.options);
}

#pragma once
// Starting a program of the build from a test. In a cross build the program is for another processor and
// this machine cannot exec it directly, so it starts through the emulator that runs the tests
// (MAROVEL_EMULATOR, empty in a native build).
#include <sstream>
#include <string>
#include <vector>

namespace testutil {

/// The words of the command that starts the build's program at `path` (the emulator's first).
inline std::vector<std::string> buildProgramArgv(const std::string& path) {
    std::vector<std::string> argv;
    std::istringstream emulator(MAROVEL_EMULATOR);
    for (std::string word; emulator >> word;) argv.push_back(word);
    argv.push_back(path);
    return argv;
}

/// The same command as a shell text, each word quoted.
inline std::string buildProgramCommand(const std::string& path) {
    std::string command;
    for (const std::string& word : buildProgramArgv(path)) command += (command.empty() ? "'" : " '") + word + "'";
    return command;
}

}  // namespace testutil

#pragma once
// The desktop's stand-in for the Java side of "com/varen/utils/NativeUtils": one handler per static
// method the game may call. They record, answer the documented defaults and do the local thing (a
// leaderboard file, shared files in <writable>/shared/); they never start a program or a shell.
#include <set>
#include <string>

#include "CommandLine.h"

namespace marovel {

struct JavaSideOptions {
    std::set<std::string> installed; ///< packages checkInstalled answers true for (--installed)
    bool signInSucceeds = true;      ///< the outcome a sign-in reports on the next frame (--signin)
};

/// The leaderboard file in the writable folder: one "ID SCORE EPOCH" line per submitted score.
inline constexpr const char* kLeaderboardFile = "leaderboard.txt";
/// The folder below the writable one that shares are copied into.
inline constexpr const char* kSharedFolder = "shared/";
/// The text of the last share, in the shared folder.
inline constexpr const char* kSharedTextFile = "share.txt";

/// Registers the 19 handlers (replacing earlier ones).
void installJavaSideHandlers(const JavaSideOptions& options);

/// The desktop program's Java side from its command line (--java-log, --installed, --signin); the problem
/// as one line, or empty.
std::string applyJavaSideOptions(const CommandLine& options);

} // namespace marovel

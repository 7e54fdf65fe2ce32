#include "RunnerCommands.h"

#include <optional>
#include <string>
#include <vector>

#include "GameSelectionLayer.h"
#include "Helper/Share/NetWork/VNet/VHttpRequest.h"
#include "game/AutoPlayer.h"
#include "platform/PlatformHooks.h"

namespace {
using Args = std::vector<std::string>;

/// A whole number from 0 to 9999 as the runner writes one, or nothing.
std::optional<int> smallCount(const std::string& word) {
    if (word.empty() || word.size() > 4 || word.find_first_not_of("0123456789") != std::string::npos) return {};
    return std::stoi(word);
}

/// {MODE, SUB}: empty when the mode started, else the reason it did not.
std::string start(const Args& args) {
    const std::optional<int> sub = args.size() == 2 ? smallCount(args[1]) : std::nullopt;
    if (!sub) return "start takes a mode and a sub-mode from 0 to 9999";
    return GameSelectionLayer::startGameNamed(args[0], *sub);
}

/// "busy" while a request is running or undelivered, empty once none is.
std::string waitnet(const Args&) { return VHttpRequest::pendingCount() > 0 ? "busy" : ""; }

/// {"on"} or {"off"}: the bots never miss; {"miss", N}: they let a target pass once the score reaches N.
std::string autoplay(const Args& args) {
    if (args.size() == 1 && (args[0] == "on" || args[0] == "off")) {
        AutoPlayer::setMissAfter(-1);
        return {};
    }
    const std::optional<int> hits = args.size() == 2 && args[0] == "miss" ? smallCount(args[1]) : std::nullopt;
    if (!hits) return "autoplay takes on, off or miss N (N from 0 to 9999)";
    AutoPlayer::setMissAfter(*hits);
    return {};
}
} // namespace

void RunnerCommands::install() {
    eng::setRunnerCommand("start", start);
    eng::setRunnerCommand("waitnet", waitnet);
    eng::setRunnerCommand("autoplay", autoplay);
}

// The analytics kit's part on a desktop: one line per call, "FRAME WHAT [ARGS]", appended to
// "analytics.log" in the writable folder. The application key stays out of the file.
#include <cstdio>
#include <string>

#include "Helper/Share/Analytics.h"
#include "base/Director.h"
#include "base/Log.h"
#include "files/Files.h"

namespace {

class DesktopAnalytics : public analytics::Backend {
public:
    void start(const std::string&, const std::string& channel) override { append("start " + channel); }
    void setLogEnabled(bool enabled) override { append(enabled ? "log on" : "log off"); }
    void pump() override { append("pump"); }
    void applicationDidEnterBackground() override { append("background"); }
    void applicationWillEnterForeground() override { append("foreground"); }
    void end() override { append("end"); }
    void event(const std::string& name, const std::string& label) override { append("event " + name + " " + label); }

private:
    // Opened per line: the writable folder may change between runs of one process (tests), and a line is
    // on disk when the call returns.
    static void append(const std::string& line) {
        const std::string path = eng::Files::instance().getWritablePath() + "analytics.log";
        FILE* file = std::fopen(path.c_str(), "a");
        if (!file) {
            eng::log("analytics: cannot append to %s", path.c_str());
            return;
        }
        std::fprintf(file, "%llu %s\n", eng::Director::instance().getTotalFrames(), line.c_str());
        std::fclose(file);
    }
};

DesktopAnalytics g_desktopAnalytics;
const bool g_installed = (analytics::setBackend(&g_desktopAnalytics), true);

} // namespace

// The local reference service (tools/devserver) as a program: its routes, its picture folder that no request
// path leaves, its loopback-only socket, its one-line errors, and the game playing its ad through it.
#include "RunnerFixture.h"

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace {

using marovel::test::readFile;
namespace fs = std::filesystem;

// Runs the server as a child process, learns its port from the first line it prints and talks to
// it over HTTP. SetUp lays one servable picture beside files that must stay out of reach, and the
// tests compare exact bodies and statuses. A test calls start() first, takes the port with
// portOf() and sends forms with post(); runToExit() is the separate way in for arguments on which
// the server quits by itself.
class DevServer : public marovel::test::Runner {
protected:
    void SetUp() override {
        Runner::SetUp();
        fs::create_directories(file("pictures"));
        // The explicit length of 15 keeps the zero byte in the middle. Built from the bare
        // literal, the string would end after 9 bytes and the test could not show that binary
        // bodies arrive whole.
        std::ofstream(file("pictures/ad.png"), std::ios::binary) << std::string("\x89PNG fake\0bytes", 15);
        std::ofstream(file("secret.txt")) << "outside the folder";
        // A link inside the folder to a file outside it: its request path has no "..", so looking
        // at the path's text alone would not stop it.
        fs::create_symlink(file("secret.txt"), file("pictures/link.png"));
        std::ofstream(file("pictures/.hidden")) << "hidden";
        std::ofstream(file("service.json")) << R"({"setting": {"error": 0, "af": 2},
            "vads": [{"error": 0, "id": 1, "imageUrl": "{base}/pictures/ad.png"}, {"error": 0, "id": "2"}]})";
    }
    void TearDown() override {
        // Also reached when a failed ASSERT has left the test early; otherwise the child would
        // outlive the test. After a test's own stop() this call finds nothing to end.
        stop();
        Runner::TearDown();
    }
    /// Starts the server on a free port; answers its address line ("" when it exited first).
    std::string start(const std::string& config, std::string pictures = "") {
        if (pictures.empty()) pictures = file("pictures").string();
        int out[2];
        if (pipe(out) != 0) return "";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            const std::string program = MAROVEL_BIN_DIR "/marovel_devserver";
            // No --port is passed, so the port is known only from the line read back below.
            execl(program.c_str(), program.c_str(), "--config", config.c_str(), "--pictures", pictures.c_str(), nullptr);
            // Reached only when execl failed. _exit skips the exit handlers and the buffered
            // output that fork copied from the test process.
            _exit(127);
        }
        // The parent must drop its copy of the write end. With it open, fgets would wait forever
        // on a server that exited without printing, instead of seeing the end of the pipe.
        close(out[1]);
        output_ = fdopen(out[0], "r");
        char line[512] = {};
        if (!fgets(line, sizeof line, output_)) return "";
        return line;
    }
    // Returns the raw waitpid status, or -1 when no child was running. Resetting pid_ and output_
    // lets it be called twice, as a test and TearDown do.
    int stop() {
        int status = -1;
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (output_) fclose(output_);
        output_ = nullptr;
        return status;
    }
    /// The port of the address line "devserver: serving FILE on http://127.0.0.1:PORT/?".
    static int portOf(const std::string& line) {
        const size_t at = line.rfind("127.0.0.1:");
        return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + 10);
    }
    /// Runs the server in the foreground (it exits at once on these arguments); stdout dropped.
    marovel::test::RunResult runToExit(const std::vector<std::string>& args) {
        std::string command = marovel::test::quote(MAROVEL_BIN_DIR "/marovel_devserver");
        for (const std::string& a : args) command += " " + marovel::test::quote(a);
        command += " >/dev/null 2>" + marovel::test::quote(file("stderr.txt").string());
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, readFile(file("stderr.txt"))};
    }
    std::string post(httplib::Client& client, const httplib::Params& form, int* status = nullptr) {
        auto answer = client.Post("/?", form);
        // -1 means that no HTTP answer came at all, as opposed to an answer with an error status.
        if (status) *status = answer ? answer->status : -1;
        return answer ? answer->body : "";
    }

    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

TEST_F(DevServer, AnswersTheRoutesFromItsFileAndServesOnlyItsOwnPictures) {
    const std::string line = start(file("service.json").string());
    const int port = portOf(line);
    ASSERT_GT(port, 0) << line;
    httplib::Client client("127.0.0.1", port);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    EXPECT_EQ(post(client, {{"r", "api/setting"}, {"platformId", "360"}}), "{\"error\":0,\"af\":2}");
    // The ads in turn after the one the game saw last; "{base}" is the server's own address.
    const std::string first = "{\"error\":0,\"id\":1,\"imageUrl\":\"" + base + "/pictures/ad.png\"}";
    EXPECT_EQ(post(client, {{"r", "api/vads"}, {"lastId", ""}}), first);
    // The file has this id as the number 1 while the form sends the text "1", so the two must
    // match across types.
    EXPECT_EQ(post(client, {{"r", "api/vads"}, {"lastId", "1"}}), "{\"error\":0,\"id\":\"2\"}");
    // Past the last ad the turn wraps round to the first.
    EXPECT_EQ(post(client, {{"r", "api/vads"}, {"lastId", "2"}}), first);
    int status = 0;
    post(client, {{"r", "api/unknown"}}, &status);
    EXPECT_EQ(status, 404);

    auto picture = client.Get("/pictures/ad.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->body, std::string("\x89PNG fake\0bytes", 15));
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    // Plain and percent-encoded climbs (%2e is a dot, %2F a slash), the link, a dot file, the
    // folder's parent, a missing name, a file beside the folder and an encoded zero byte after a
    // valid name: each gets the same 404.
    for (const char* escape : {"/pictures/../service.json", "/pictures/..%2Fservice.json", "/pictures/%2e%2e%2fsecret.txt",
                               "/pictures/link.png", "/pictures/.hidden", "/pictures/..", "/pictures/missing.png",
                               "/service.json", "/pictures/ad.png%00.txt"}) {
        auto refused = client.Get(escape);
        ASSERT_TRUE(refused) << escape;
        EXPECT_EQ(refused->status, 404) << escape;
        EXPECT_EQ(refused->body.find("outside"), std::string::npos) << escape;
    }
    EXPECT_EQ(WEXITSTATUS(stop()), 0);
}

TEST_F(DevServer, ListensOnTheLoopbackAddressOnly) {
    const int port = portOf(start(file("service.json").string()));
    ASSERT_GT(port, 0);
    // /proc/net/tcp: "sl local_address rem_address st ...", addresses as hex IP:port, state 0A = listening.
    char wanted[16];
    // The table prints ports as four upper-case hex digits: port 8080 becomes ":1F90".
    snprintf(wanted, sizeof wanted, ":%04X", port);
    std::ifstream tcp("/proc/net/tcp");
    std::vector<std::string> listening;
    for (std::string sl, local, remote, state, rest; tcp >> sl >> local >> remote >> state && std::getline(tcp, rest);) {
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == wanted) listening.push_back(local);
    }
    EXPECT_EQ(listening, std::vector<std::string>{std::string("0100007F") + wanted});
    EXPECT_EQ(readFile("/proc/net/tcp6").find(wanted + std::string(" 00000000000000000000000000000000:0000 0A")),
              std::string::npos);
}

TEST_F(DevServer, ABadCommandLineOrServiceFileIsOneLineAndExitsNonZero) {
    std::ofstream(file("broken.json")) << "{\"setting\": {\"error\": 0}, \"vads\": [";
    std::ofstream(file("shape.json")) << "{\"setting\": [], \"vads\": []}";
    // Parsed without recursion, but its answers are written out by a recursive writer.
    std::ofstream(file("deep.json")) << "{\"setting\": {\"a\": " << std::string(200000, '[') << std::string(200000, ']')
                                     << "}, \"vads\": []}";
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    // Code 2 goes with a faulty command line, code 1 with a file or folder that cannot be used.
    const Case cases[] = {
        {{"--port", "70000"}, 2, "not a port: 70000"},
        {{"--frobnicate", "1"}, 2, "unknown flag --frobnicate"},
        {{"--config"}, 2, "missing value after --config"},
        {{"--config", file("missing.json").string(), "--pictures", file("pictures").string()}, 1, "cannot read the service file"},
        {{"--config", file("broken.json").string(), "--pictures", file("pictures").string()}, 1, "broken.json: "},
        {{"--config", file("shape.json").string(), "--pictures", file("pictures").string()}, 1, "wants an object with"},
        {{"--config", file("deep.json").string(), "--pictures", file("pictures").string()}, 1,
         "deep.json: nested deeper than 64 levels"},
        {{"--config", file("service.json").string(), "--pictures", file("nowhere").string()}, 1, "no picture folder"},
    };
    for (const Case& c : cases) {
        const auto r = runToExit(c.args);
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("marovel_devserver: "), 0u) << r.err;
        // The first newline must be the last character. Empty output would slip through here, as
        // npos equals 0 - 1, but it fails the prefix check above.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

TEST_F(DevServer, TheGamePlaysTheSampleAdThroughIt) {
    // The sample that the build puts beside the program.
    const std::string line = start(MAROVEL_BUILD_DIR "/devserver/service.json", MAROVEL_BUILD_DIR "/devserver/pictures");
    const int port = portOf(line);
    ASSERT_GT(port, 0) << line;
    // Child processes inherit the zone; with the fixed --clock, local time in the game does not
    // depend on the machine.
    setenv("TZ", "UTC", 1);
    const auto r = run({"--headless", "--size", "270x480", "--clock", "1700000000", "--service-url",
                        "http://127.0.0.1:" + std::to_string(port) + "/?", "--script",
                        writeScript("wait 1\nwaitnet 15\nbackground\nforeground\nwaitnet 15\nwait 0.5\ndump d.json\n").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const marovel::test::Json dump = readJson(file("d.json"));
    bool shown = false;
    for (const marovel::test::Json& child : dump["overlay"]["children"].array) shown |= child["type"].string == "VAdsInterstitialLayer";
    EXPECT_TRUE(shown) << r.err;
}

} // namespace

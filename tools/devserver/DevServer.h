#pragma once
// The local reference service: answers the game's form POSTs ("r" = "api/setting" or "api/vads") from a JSON
// file and serves the ad pictures of one folder. It listens on 127.0.0.1 only.
#include <httplib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace devserver {

struct Options {
    int port = 0; ///< 0: a free port the system picks
    std::string config;
    std::string pictures;
};

/// The answers of a service file: {"setting": {...}, "vads": [{...}, ...]}. In every answer the text
/// "{base}" stands for the server's own address (http://127.0.0.1:PORT).
struct Service {
    std::string setting;
    struct Ad {
        std::string id; ///< the text of its "id", as the game sends it back in "lastId"
        std::string answer;
    };
    std::vector<Ad> ads;
};

/// The deepest nesting of arrays and objects a service file may have: its answers are written out again
/// by a recursive writer.
constexpr int kMaxServiceDepth = 64;

/// Reads a service file; false with a one-line reason.
bool loadService(const std::string& path, const std::string& base, Service& out, std::string& error);
/// Reads the text of a service file named `name` (for the reason); false with a one-line reason.
bool parseService(const std::string& text, const std::string& name, const std::string& base, Service& out,
                  std::string& error);
/// The ad after the one the game saw last (by "lastId"), the first one otherwise; "no ad" for an empty list.
std::string nextAdAnswer(const Service& service, const std::string& lastId);
/// The file `name` in `folder` when it is a plain file name of a regular file there, else empty: a request's
/// path never reaches outside the folder, through ".." or a link.
std::filesystem::path pictureInFolder(const std::filesystem::path& folder, const std::string& name);

class Server {
public:
    /// Binds 127.0.0.1 and loads the service; false with a one-line reason.
    bool start(const Options& options, std::string& error);
    /// Serves until stop() (from another thread).
    void serve();
    void stop() { http_.stop(); }
    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void answerPost(const httplib::Request& request, httplib::Response& response);
    void answerPicture(const httplib::Request& request, httplib::Response& response);

    httplib::Server http_;
    Service service_;
    std::filesystem::path pictures_;
    int port_ = 0;
};

} // namespace devserver

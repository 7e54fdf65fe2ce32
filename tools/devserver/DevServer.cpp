/*
 * Serves canned JSON answers and picture files over HTTP from a service description read once at
 * startup. loadService and parseService turn that JSON into ready-made answer strings, with
 * "{base}" already replaced, so a request only picks a string. Server::start checks the picture
 * folder, binds the port, loads the service and registers the handlers; serve may run only after
 * start has returned true. The handlers read service_ and pictures_ without changing them, which
 * lets httplib's worker threads share both without a lock.
 */
#include "DevServer.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace devserver {
namespace fs = std::filesystem;
namespace {

constexpr const char* kJson = "application/json";
constexpr const char* kNoAd = "{\"error\":0,\"id\":0}";

std::string serialized(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

/// The deepest nesting of arrays and objects in `root` (a scalar is 0), walked without recursion.
int depthOf(const rapidjson::Value& root) {
    // Each entry pairs a value with the number of containers around it. For {"a":[1]} the object
    // raises deepest to 1, the array at depth 1 raises it to 2, and the number inside changes
    // nothing.
    std::vector<std::pair<const rapidjson::Value*, int>> pending{{&root, 0}};
    int deepest = 0;
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (value->IsObject()) {
            deepest = std::max(deepest, depth + 1);
            for (const auto& member : value->GetObject()) pending.emplace_back(&member.value, depth + 1);
        } else if (value->IsArray()) {
            deepest = std::max(deepest, depth + 1);
            for (const auto& item : value->GetArray()) pending.emplace_back(&item, depth + 1);
        }
    }
    return deepest;
}

std::string withBase(std::string text, const std::string& base) {
    const std::string marker = "{base}";
    // The search resumes behind the inserted text, so a base that itself contains the marker is
    // not expanded again and the loop ends.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + base.size()))
        text.replace(at, marker.size(), base);
    return text;
}

// Gives the id as text, because lastId arrives as a request parameter: 7 and "7" both become 7. An
// ad without an id gets the empty string.
std::string idText(const rapidjson::Value& ad) {
    if (!ad.HasMember("id")) return "";
    const rapidjson::Value& id = ad["id"];
    if (id.IsString()) return id.GetString();
    if (id.IsInt64()) return std::to_string(id.GetInt64());
    return serialized(id);
}

bool isPlainName(const std::string& name) {
    static const char kAllowed[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-";
    return !name.empty() && name[0] != '.' && name.find_first_not_of(kAllowed) == std::string::npos;
}

std::string contentTypeOf(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    return "application/octet-stream";
}

} // namespace

bool loadService(const std::string& path, const std::string& base, Service& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the service file " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseService(text.str(), path, base, out, error);
}

bool parseService(const std::string& text, const std::string& name, const std::string& base, Service& out,
                  std::string& error) {
    rapidjson::Document document;
    // The iterative parser keeps its state off the call stack, so deeply nested input reaches the
    // depth check below instead of overflowing the stack here.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (document.HasParseError()) {
        error = name + ": " + rapidjson::GetParseError_En(document.GetParseError()) + " at byte " +
                std::to_string(document.GetErrorOffset());
        return false;
    }
    // This must precede any call to serialized, since Accept recurses once per nesting level.
    if (depthOf(document) > kMaxServiceDepth) {
        error = name + ": nested deeper than " + std::to_string(kMaxServiceDepth) + " levels";
        return false;
    }
    if (!document.IsObject() || !document.HasMember("setting") || !document["setting"].IsObject() ||
        !document.HasMember("vads") || !document["vads"].IsArray()) {
        error = name + ": wants an object with \"setting\" (an object) and \"vads\" (a list)";
        return false;
    }
    // The base goes into finished JSON text unescaped, so it must be valid inside a JSON string.
    // From here on out is being overwritten: a bad entry in the list below leaves it partly
    // filled.
    out.setting = withBase(serialized(document["setting"]), base);
    out.ads.clear();
    for (const rapidjson::Value& ad : document["vads"].GetArray()) {
        if (!ad.IsObject()) {
            error = name + ": every entry of \"vads\" must be an object";
            return false;
        }
        out.ads.push_back({idText(ad), withBase(serialized(ad), base)});
    }
    return true;
}

// Rotates through the ads without keeping state per client. With three ads, a lastId matching
// index 2 gives (2 + 1) % 3 = 0, the first again. An unmatched lastId also starts at the front,
// and the first match decides when ids repeat.
std::string nextAdAnswer(const Service& service, const std::string& lastId) {
    if (service.ads.empty()) return kNoAd;
    for (size_t i = 0; i < service.ads.size(); ++i) {
        if (service.ads[i].id == lastId) return service.ads[(i + 1) % service.ads.size()].answer;
    }
    return service.ads.front().answer;
}

fs::path pictureInFolder(const fs::path& folder, const std::string& name) {
    if (!isPlainName(name)) return {};
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return {};
    // canonical resolves symbolic links, so a link whose target lies outside the folder has a
    // different parent and is refused. Comparing with root works only because root is canonical
    // too.
    const fs::path file = fs::canonical(root / name, ec);
    if (ec || file.parent_path() != root || !fs::is_regular_file(file, ec)) return {};
    return file;
}

bool Server::start(const Options& options, std::string& error) {
    pictures_ = options.pictures;
    std::error_code ec;
    if (!fs::is_directory(pictures_, ec)) {
        error = "no picture folder " + options.pictures;
        return false;
    }
    // Loopback only: the service is for this machine's game.
    port_ = options.port == 0 ? http_.bind_to_any_port("127.0.0.1") : (http_.bind_to_port("127.0.0.1", options.port) ? options.port : -1);
    if (port_ <= 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(options.port);
        return false;
    }
    // Loaded after the bind so that port_ is settled when base() is called, even if port 0 let the
    // system choose.
    if (!loadService(options.config, base(), service_, error)) return false;
    // The handlers capture this, so the Server must stay in place for as long as http_ can serve
    // requests.
    http_.Post("/", [this](const httplib::Request& q, httplib::Response& r) { answerPost(q, r); });
    http_.Get(R"(/pictures/([^/]+))", [this](const httplib::Request& q, httplib::Response& r) { answerPicture(q, r); });
    http_.set_logger([](const httplib::Request& q, const httplib::Response& r) {
        std::printf("devserver: %s %s%s%s -> %d\n", q.method.c_str(), q.path.c_str(), q.has_param("r") ? " r=" : "",
                    q.get_param_value("r").c_str(), r.status);
        // Flushed per request so that lines show up at once when stdout is a pipe or file.
        std::fflush(stdout);
    });
    return true;
}

// Blocks until the HTTP server stops.
void Server::serve() { http_.listen_after_bind(); }

void Server::answerPost(const httplib::Request& request, httplib::Response& response) {
    // A missing parameter reads as an empty string, which ends in the 404 branch.
    const std::string route = request.get_param_value("r");
    if (route == "api/setting") {
        response.set_content(service_.setting, kJson);
    } else if (route == "api/vads") {
        response.set_content(nextAdAnswer(service_, request.get_param_value("lastId")), kJson);
    } else {
        response.status = 404;
        response.set_content("{\"error\":404,\"error_info\":\"unknown route\"}", kJson);
    }
}

void Server::answerPicture(const httplib::Request& request, httplib::Response& response) {
    const fs::path file = pictureInFolder(pictures_, request.matches[1]);
    std::ifstream in(file, std::ios::binary);
    // An empty path means pictureInFolder refused the name; a file that cannot be opened gets the
    // same 404.
    if (file.empty() || !in) {
        response.status = 404;
        return;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    response.set_content(bytes.str(), contentTypeOf(file).c_str());
}

} // namespace devserver

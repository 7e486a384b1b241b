#pragma once
// The updater's network calls: a GET that returns the whole (small) body, and
// one that streams a download to disk.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace tavrel {

struct HttpResponse {
    int status = 0;
    std::vector<uint8_t> body;
};

struct HttpDownload {
    int status = 0;
    std::optional<std::filesystem::path> file;  // the body, for a success status
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Any answer from the server is a response, whatever its status; errors
    // are failures to get one (name resolution, connection, TLS, redirects to
    // a URL that update_url_allowed refuses).
    virtual Result<HttpResponse> get(const std::string& url, const std::string& accept) = 0;
    // Streams the body into a new file that only this user can write, created
    // exclusively in `directory` and flushed to disk before the answer, so an
    // installer is never held in memory. For a status outside 200 to 299
    // nothing is kept. Errors as for `get`.
    virtual Result<HttpDownload> download(const std::string& url, const std::string& accept,
                                          const std::filesystem::path& directory) = 0;
};

// Update traffic must use HTTPS; plain HTTP is accepted only to a loopback
// host (localhost, 127.0.0.0/8, [::1]) so that updates can be served locally.
bool update_url_allowed(const std::string& url);

}  // namespace tavrel

#pragma once
// The one network call the updater makes: a GET that returns the whole body.
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"

namespace tavrel {

struct HttpResponse {
    int status = 0;
    std::vector<uint8_t> body;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Any answer from the server is a response, whatever its status; errors
    // are failures to get one (name resolution, connection, TLS, redirects to
    // a URL that update_url_allowed refuses).
    virtual Result<HttpResponse> get(const std::string& url, const std::string& accept) = 0;
};

// Update traffic must use HTTPS; plain HTTP is accepted only to a loopback
// host (localhost, 127.0.0.0/8, [::1]) so that updates can be served locally.
bool update_url_allowed(const std::string& url);

}  // namespace tavrel

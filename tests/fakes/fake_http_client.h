#pragma once
// Answers from a table of URLs; anything else is a 404. Records every request.
#include <map>
#include <string>
#include <vector>

#include "updater/http_client.h"

namespace tavrel::fakes {

class FakeHttpClient : public HttpClient {
public:
    struct Request {
        std::string url;
        std::string accept;
    };
    std::map<std::string, HttpResponse> routes;
    std::vector<Request> requests;

    void serve(const std::string& url, std::vector<uint8_t> body, int status = 200) {
        routes[url] = HttpResponse{status, std::move(body)};
    }
    Result<HttpResponse> get(const std::string& url, const std::string& accept) override {
        requests.push_back({url, accept});
        auto it = routes.find(url);
        return it == routes.end() ? HttpResponse{404, {}} : it->second;
    }
};

}  // namespace tavrel::fakes

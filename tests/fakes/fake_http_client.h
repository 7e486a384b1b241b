/*
 * Plays the web server for update tests: serve sets the answers, get looks them up by exact URL,
 * and download builds on get and writes the body to disk. The request list is shared by both
 * calls, and its length also numbers the files.
 */
#pragma once
// Answers from a table of URLs; anything else is a 404. Records every
// request; a download of a success answer becomes a numbered file.
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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
    Result<HttpDownload> download(const std::string& url, const std::string& accept,
                                  const std::filesystem::path& directory) override {
        // Going through get records the download as a request as well. This get never returns an
        // error, so the result is used unchecked.
        auto response = get(url, accept);
        if (response->status < 200 || response->status > 299) return HttpDownload{response->status, std::nullopt};
        // The number counts every request so far, so one get followed by one download gives
        // download-2.
        std::filesystem::path file = directory / ("download-" + std::to_string(requests.size()));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. The directory must already exist.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(response->body.data()),
                   static_cast<std::streamsize>(response->body.size()));
        return HttpDownload{response->status, file};
    }
};

}  // namespace tavrel::fakes

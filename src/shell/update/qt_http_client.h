#pragma once
// Blocking GET over Qt's network stack, for the update thread.
#include <chrono>
#include <cstdint>
#include <string>

#include "updater/http_client.h"

namespace tavrel {

class QtHttpClient : public HttpClient {
public:
    // Anything larger is refused.
    static constexpr int64_t MAX_BODY_BYTES = int64_t{1} << 30;
    // A transfer that receives nothing for this long is abandoned.
    static constexpr std::chrono::milliseconds STALL_TIMEOUT{60000};
    // What Qt may hold of a download before it is written out.
    static constexpr int64_t READ_BUFFER_BYTES = int64_t{1} << 20;

    // `user_agent` names the client to the download host ("Tavrel/0.3.0").
    explicit QtHttpClient(std::string user_agent = {}) : user_agent_(std::move(user_agent)) {}

    // Both run a local event loop until the reply is complete: call them from
    // a thread that may block (the update thread, or a test).
    Result<HttpResponse> get(const std::string& url, const std::string& accept) override;
    Result<HttpDownload> download(const std::string& url, const std::string& accept,
                                  const std::filesystem::path& directory) override;

private:
    std::string user_agent_;
};

}  // namespace tavrel

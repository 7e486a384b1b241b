#pragma once
// Blocking GET over Qt's network stack, for the update thread.
#include <chrono>
#include <cstdint>

#include "updater/http_client.h"

namespace tavrel {

class QtHttpClient : public HttpClient {
public:
    // Installers are held in memory whole; anything larger is refused.
    static constexpr int64_t MAX_BODY_BYTES = int64_t{1} << 30;
    // A transfer that receives nothing for this long is abandoned.
    static constexpr std::chrono::milliseconds STALL_TIMEOUT{60000};

    // Runs a local event loop until the reply is complete: call it from a
    // thread that may block (the update thread, or a test).
    Result<HttpResponse> get(const std::string& url, const std::string& accept) override;
};

}  // namespace tavrel

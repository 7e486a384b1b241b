#include "win_process_source.h"

#include <windows.h>

#include <tlhelp32.h>

#include "win_text.h"

namespace tavrel::win {

namespace {

Error system_error(const char* what) {
    return make_error(std::string(what) + " failed with error " + std::to_string(GetLastError()));
}

}  // namespace

Result<std::unique_ptr<ProcessSource>> WinProcessSource::create() {
    std::unique_ptr<WinProcessSource> source(new WinProcessSource());
    if (auto status = source->refresh(); !status.ok()) return make_error(status.error());
    return std::unique_ptr<ProcessSource>(std::move(source));
}

Status WinProcessSource::refresh() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return system_error("CreateToolhelp32Snapshot");
    std::vector<ProcessEntry> processes;
    processes.reserve(processes_.size() + 16);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        processes.push_back(ProcessEntry{static_cast<uint32_t>(entry.th32ProcessID), utf16_to_utf8(entry.szExeFile)});
    CloseHandle(snapshot);
    processes_ = std::move(processes);
    return {};
}

}  // namespace tavrel::win

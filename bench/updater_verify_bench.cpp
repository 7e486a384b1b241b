// Verifying a 100 MB installer in memory against `minisign -V` on the same
// file and key. Run: build/bench/updater_verify_bench
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <sys/resource.h>

#include <cstdlib>
#include <memory>

#include "core/updater/minisign_tool.h"
#include "updater/minisign.h"

namespace {
using namespace tavrel;
using namespace tavrel::testing;

// 104,857,600 bytes, which still fits a 32-bit unsigned value.
constexpr size_t INSTALLER_BYTES = 100u * 1024 * 1024;

// One key, one signed 100 MB file, made once for all runs.
struct SignedInstaller {
    // Members are initialised in declaration order: `dir` must stay above `file`, whose
    // initialiser calls dir.path().
    fakes::TempDir dir;
    MinisignKey key;
    std::filesystem::path file = dir.path() / "Tavrel_setup.exe";
    // Parentheses give a vector of INSTALLER_BYTES zeroed elements; braces around the count would
    // ask for a list holding one element.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(INSTALLER_BYTES);
    std::string signature_base64;
    std::string public_key_base64;

    // Memory and disk hold the same random bytes, so both verifiers work on equal input. The
    // signature is read back from the ".minisig" file beside the installer, hence signing has to
    // come first.
    explicit SignedInstaller(SignatureAlgorithm algorithm) {
        randombytes_buf(bytes.data(), bytes.size());
        write_file(file, bytes);
        key.sign_file(file, algorithm);
        signature_base64 = base64_of(read_file(file.string() + ".minisig"));
        public_key_base64 = key.public_key_base64();
    }
};

// The first call builds both fixtures, whichever algorithm it asks for, and they live until exit
// with about 200 MB in memory. The benchmarks call this before their loops, so that cost is not
// timed.
SignedInstaller& installer(SignatureAlgorithm algorithm) {
    static auto prehashed = std::make_unique<SignedInstaller>(SignatureAlgorithm::prehashed);
    static auto legacy = std::make_unique<SignedInstaller>(SignatureAlgorithm::legacy);
    return algorithm == SignatureAlgorithm::prehashed ? *prehashed : *legacy;
}

void BM_VerifyInMemory(benchmark::State& state, SignatureAlgorithm algorithm) {
    auto& signed_installer = installer(algorithm);
    for (auto _ : state) {
        auto status = verify_minisign(signed_installer.bytes, signed_installer.signature_base64,
                                      signed_installer.public_key_base64);
        if (!status.ok()) state.SkipWithError(status.error().c_str());
    }
    // Total bytes over all iterations, from which the library derives a throughput: 10 iterations
    // count as 1,048,576,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * INSTALLER_BYTES));
}

// CPU seconds (user + system) used so far by waited-for child processes.
double children_cpu_seconds() {
    // The kernel adds a child's time only once it has been waited for. std::system waits for its
    // shell before returning, so reading this after the loop includes the finished runs.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // Joins whole seconds and microseconds: 2 s and 500,000 us give 2.5.
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_MinisignTool(benchmark::State& state, SignatureAlgorithm algorithm) {
    auto& signed_installer = installer(algorithm);
    // Single quotes keep a path with spaces as one shell argument. The wall time measured below
    // includes starting the shell and the tool.
    std::string command = "minisign -V -q -p '" + signed_installer.key.public_key_file().string() + "' -m '" +
                          signed_installer.file.string() + "' >/dev/null 2>&1";
    // The children's total covers the whole life of this process, so only the difference from this
    // baseline belongs to the benchmark. A difference of 1.5 s over 10 iterations is reported as
    // 150 ms.
    double cpu_before = children_cpu_seconds();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("minisign -V failed");
    }
    // The tool's own CPU time, comparable to the in-process benchmark's CPU column.
    state.counters["tool_cpu_ms"] =
        benchmark::Counter((children_cpu_seconds() - cpu_before) * 1000, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * INSTALLER_BYTES));
}

// Wall time is used for both verifiers, since the tool's work happens in a child process and
// barely shows in this process's own CPU time.
BENCHMARK_CAPTURE(BM_VerifyInMemory, prehashed, SignatureAlgorithm::prehashed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_MinisignTool, prehashed, SignatureAlgorithm::prehashed)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_VerifyInMemory, legacy, SignatureAlgorithm::legacy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_MinisignTool, legacy, SignatureAlgorithm::legacy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

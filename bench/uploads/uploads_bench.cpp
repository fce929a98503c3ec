// An 8 MiB attachment written into its call body: straight from the bytes, and as one JSON value
// per byte (the anchor). `--peak` encodes once and prints the time and the memory it took.

#include "protocol/call_body.h"
#include "protocol/json.h"
#include "protocol/wire_args.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

namespace {

using tessarine_client::Json;

// Both benchmarks and the `--peak` run encode this many bytes, 8,388,608, and the throughput
// figures are counted from it.
constexpr qsizetype kFileBytes = 8 * 1024 * 1024;

// The fixed seed gives the same bytes on each call, so both encoders get equal input. The array
// can start uninitialised because the loop writes each byte.
QByteArray attachment() {
    QByteArray bytes(kFileBytes, Qt::Uninitialized);
    std::mt19937 random(84);
    for (char& b : bytes) b = static_cast<char>(random() & 0xff);
    return bytes;
}

QByteArray directBody(const QByteArray& bytes) {
    Json::object_t args;
    args.emplace_back("fileBytes", tessarine_client::wire::arg(bytes));
    args.emplace_back("fileName", "attachment.bin");
    return tessarine_client::callBody(args, "uploadAttachment");
}

QByteArray valuePerByteBody(const QByteArray& bytes) {
    Json list = Json::array();
    auto& a = list.get_ref<Json::array_t&>();
    a.reserve(static_cast<std::size_t>(bytes.size()));
    // The cast through unsigned char comes first so that byte 0xFF is written as 255; where char
    // is signed, a direct cast would give -1.
    for (char c : bytes) a.emplace_back(static_cast<std::int64_t>(static_cast<unsigned char>(c)));
    Json body = {{"fileBytes", std::move(list)}, {"fileName", "attachment.bin"}, {"method", "uploadAttachment"}};
    const std::string text = tessarine_client::dumpJson(body);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void BM_CallBodyFromBytes(benchmark::State& state) {
    const QByteArray bytes = attachment();
    for (auto _ : state) benchmark::DoNotOptimize(directBody(bytes));
    // Counts the attachment's bytes, not the longer encoded body, so the two rates compare
    // directly.
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_CallBodyFromBytes)->Unit(benchmark::kMillisecond);

void BM_CallBodyValuePerByte(benchmark::State& state) {
    const QByteArray bytes = attachment();
    for (auto _ : state) benchmark::DoNotOptimize(valuePerByteBody(bytes));
    state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_CallBodyValuePerByte)->Unit(benchmark::kMillisecond);

// Kilobytes of a /proc/self/status line ("VmHWM", "VmRSS").
long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // For "VmRSS:" the cut removes seven characters, the key and the tab after it. std::stol then
    // skips the padding and stops at the unit.
    while (std::getline(status, line))
        if (line.starts_with(key)) return std::stol(line.substr(std::strlen(key) + 1));
    // Reached when the file can't be opened or holds no such line, so 0 means unknown.
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // `--peak direct` picks the direct encoder and any other second word the per-byte one.
    // `--peak` alone falls through to the benchmarks.
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        const bool direct = std::strcmp(argv[2], "direct") == 0;
        const QByteArray bytes = attachment();
        // Read after the attachment exists, so its own memory is part of the baseline. VmHWM is
        // the peak of the whole process, which is why one run encodes only once.
        const long before = statusKiB("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        const QByteArray body = direct ? directBody(bytes) : valuePerByteBody(bytes);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%.1f %ld %lld\n", ms, statusKiB("VmHWM:") - before, static_cast<long long>(body.size()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

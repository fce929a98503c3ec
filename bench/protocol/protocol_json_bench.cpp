// Parses and re-writes a ~2 MB JSON document made of records, as the cache and the queue do.
// QJsonDocument on the same text is printed beside it as a reference point.
// Like for like: both sides parse the same text into a tree of values and write it back as text.
#include "protocol/json.h"
#include "protocol/value_codec.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace tessarine_client;

namespace {

std::string makeDocument(std::size_t targetBytes) {
    Json scenes = Json::array();
    std::size_t size = 0;
    for (int i = 0; size < targetBytes; ++i) {
        Json scene;
        scene["__className__"] = "Scene";
        scene["id"] = UuidValue::random().toString();
        scene["chapterId"] = UuidValue::random().toString();
        scene["title"] = "Scene " + std::to_string(i) + " — the long night at the harbour";
        scene["sortOrder"] = i;
        scene["wordCount"] = 1200 + i % 700;
        scene["progress"] = (i % 100) / 100.0;
        scene["isPinned"] = i % 7 == 0;
        scene["synopsis"] = std::string(120, 'x');
        scene["createdAt"] = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000 + i).toIso8601Utc();
        scene["tags"] = Json::array({"draft", "harbour", "night"});
        size += dumpJson(scene).size() + 1;
        scenes.push_back(std::move(scene));
    }
    Json doc;
    doc["__className__"] = "Book";
    doc["id"] = UuidValue::random().toString();
    doc["scenes"] = std::move(scenes);
    return dumpJson(doc);
}

const std::string& document() {
    static const std::string doc = makeDocument(2 * 1024 * 1024);
    return doc;
}

void BM_ParseAndWrite(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        Json v = parseJson(text);
        std::string out = dumpJson(v);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_ParseAndWrite)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        Json v = parseJson(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State& state) {
    const Json v = parseJson(document());
    for (auto _ : state) {
        std::string out = dumpJson(v);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * document().size());
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

// Reference: Qt's own JSON on the same text (sorts keys, loses the int/real difference).
void BM_QJsonDocumentParseAndWrite(benchmark::State& state) {
    const QByteArray text = QByteArray::fromStdString(document());
    for (auto _ : state) {
        const QJsonDocument d = QJsonDocument::fromJson(text);
        QByteArray out = d.toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.size());
}
BENCHMARK(BM_QJsonDocumentParseAndWrite)->Unit(benchmark::kMillisecond);

// Decoding the value forms of every scene: ids, times, numbers, booleans.
void BM_ReadValueForms(benchmark::State& state) {
    const Json v = parseJson(document());
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& s : v["scenes"]) {
            sum += readUuid(s["id"]).isNil() ? 0 : 1;
            sum += readDateTime(s["createdAt"]).millisecondsSinceEpoch() & 1;
            sum += readInt(s["wordCount"]);
            sum += readBool(s["isPinned"]) ? 1 : 0;
            sum += static_cast<std::int64_t>(readDouble(s["progress"]));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * document().size());
}
BENCHMARK(BM_ReadValueForms)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

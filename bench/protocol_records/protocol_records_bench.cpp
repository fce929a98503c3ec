// Decodes and encodes a project tree of 5,000 scenes (2 books, 50 chapters each, 50 scenes per
// chapter, with tags and comments on some scenes), as the cache and the server answers carry it.
// Throughput is counted against the size of the JSON text.
// No anchor: no other library reads these records; the figure is our codec's own throughput.
// Building records from stored values (the last two) has its anchor below.
#include "protocol/protocol.h"
#include "protocol/records.h"

#include <benchmark/benchmark.h>

using namespace tessarine_client;

namespace {

constexpr int kBooks = 2;
constexpr int kChaptersPerBook = 50;
constexpr int kScenesPerChapter = 50;

std::string uuid() { return UuidValue::random().toString(); }
std::string time(int i) { return DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000 + i * 1000LL).toIso8601Utc(); }

Json sceneJson(int i, const std::string& chapterId) {
    Json s{{"__className__", "Scene"},
           {"id", uuid()},
           {"chapterId", chapterId},
           {"contentId", uuid()},
           {"title", "Scene " + std::to_string(i) + " — the long night at the harbour"},
           {"summary",
            "Mara waits on the quay while the storm closes in; the harbour master refuses "
            "to raise the chain, and the fishing boats are still out beyond the breakwater."},
           {"sceneNumber", i % kScenesPerChapter + 1},
           {"sortOrder", i % kScenesPerChapter},
           {"povCharacter", "Mara"},
           {"location", "The harbour"},
           {"status", i % 3 == 0 ? "draft" : "revised"},
           {"wordCount", 1200 + i % 700},
           {"targetWordCount", 1500},
           {"characterCount", 7000 + i % 900},
           {"createdAt", time(i)},
           {"updatedAt", time(i + 7)}};
    if (i % 5 == 0) {
        s["tagLinks"] = Json::array({Json{{"__className__", "SceneTagLink"},
                                          {"id", uuid()},
                                          {"sceneId", s["id"]},
                                          {"tagId", uuid()},
                                          {"createdAt", time(i)}}});
    }
    if (i % 10 == 0) {
        s["comments"] = Json::array({Json{{"__className__", "SceneComment"},
                                          {"id", uuid()},
                                          {"sceneId", s["id"]},
                                          {"authorProfileId", uuid()},
                                          {"authorPenName", "Ada"},
                                          {"body", "Tighten this paragraph; the storm arrives too early."},
                                          {"anchorIndex", 120},
                                          {"anchorLength", 42},
                                          {"createdAt", time(i)}}});
    }
    return s;
}

std::string makeProjectText() {
    const std::string projectId = uuid();
    const std::string authorId = uuid();
    Json books = Json::array();
    int scene = 0;
    for (int b = 0; b < kBooks; ++b) {
        const std::string bookId = uuid();
        const std::string draftId = uuid();
        Json chapters = Json::array();
        for (int c = 0; c < kChaptersPerBook; ++c) {
            const std::string chapterId = uuid();
            Json scenes = Json::array();
            for (int s = 0; s < kScenesPerChapter; ++s) scenes.push_back(sceneJson(scene++, chapterId));
            chapters.push_back(Json{{"__className__", "Chapter"},
                                    {"id", chapterId},
                                    {"draftId", draftId},
                                    {"title", "Chapter " + std::to_string(c + 1)},
                                    {"chapterNumber", c + 1},
                                    {"sortOrder", c},
                                    {"wordCount", 60000},
                                    {"createdAt", time(c)},
                                    {"scenes", std::move(scenes)}});
        }
        Json draft{{"__className__", "Draft"},
                   {"id", draftId},
                   {"bookId", bookId},
                   {"name", "First draft"},
                   {"version", 1},
                   {"status", "active"},
                   {"isActive", true},
                   {"isLocked", false},
                   {"wordCount", 150000},
                   {"createdAt", time(b)},
                   {"chapters", std::move(chapters)}};
        books.push_back(Json{{"__className__", "Book"},
                             {"id", bookId},
                             {"projectId", projectId},
                             {"title", "The Harbour, book " + std::to_string(b + 1)},
                             {"status", "Draft"},
                             {"sortOrder", b},
                             {"createdAt", time(b)},
                             {"drafts", Json::array({std::move(draft)})}});
    }
    Json project{{"__className__", "Project"},
                 {"id", projectId},
                 {"name", "The Harbour"},
                 {"type", "fiction"},
                 {"isPinned", false},
                 {"createdAt", time(0)},
                 {"authorId", authorId},
                 {"author", Json{{"__className__", "AuthorProfile"}, {"authUserId", uuid()}, {"penName", "Ada"}}},
                 {"books", std::move(books)}};
    // Written by the records themselves, so that the text is in the canonical form.
    return dumpJson(Project::fromJson(project).toJson());
}

const std::string& projectText() {
    static const std::string text = makeProjectText();
    return text;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(projectText().size()));
}

// Parsed JSON to records.
void BM_DecodeProjectTree(benchmark::State& state) {
    const Json json = parseJson(projectText());
    for (auto _ : state) {
        Project p = Protocol::instance().deserialize<Project>(json);
        benchmark::DoNotOptimize(p);
    }
    setBytes(state);
}
BENCHMARK(BM_DecodeProjectTree)->Unit(benchmark::kMillisecond);

// JSON text to records, parsing included.
void BM_ParseAndDecodeProjectTree(benchmark::State& state) {
    for (auto _ : state) {
        Project p = Protocol::instance().deserialize<Project>(parseJson(projectText()));
        benchmark::DoNotOptimize(p);
    }
    setBytes(state);
}
BENCHMARK(BM_ParseAndDecodeProjectTree)->Unit(benchmark::kMillisecond);

// Records to JSON.
void BM_EncodeProjectTree(benchmark::State& state) {
    const Project p = Project::fromJson(parseJson(projectText()));
    for (auto _ : state) {
        Json j = p.toJson();
        benchmark::DoNotOptimize(j);
    }
    setBytes(state);
}
BENCHMARK(BM_EncodeProjectTree)->Unit(benchmark::kMillisecond);

// Records to JSON text.
void BM_EncodeAndWriteProjectTree(benchmark::State& state) {
    const Project p = Project::fromJson(parseJson(projectText()));
    for (auto _ : state) {
        std::string text = dumpJson(p.toJson());
        benchmark::DoNotOptimize(text.data());
    }
    setBytes(state);
}
BENCHMARK(BM_EncodeAndWriteProjectTree)->Unit(benchmark::kMillisecond);

// copyWith() of the whole tree.
void BM_CopyProjectTree(benchmark::State& state) {
    const Project p = Project::fromJson(parseJson(projectText()));
    for (auto _ : state) {
        Project copy = p.copyWith();
        benchmark::DoNotOptimize(copy);
    }
    setBytes(state);
}
BENCHMARK(BM_CopyProjectTree)->Unit(benchmark::kMillisecond);

// The parse alone, for reference.
void BM_ParseOnly(benchmark::State& state) {
    for (auto _ : state) {
        Json j = parseJson(projectText());
        benchmark::DoNotOptimize(j);
    }
    setBytes(state);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

// 100,000 scenes built from stored values field by field, as readers of stored rows do: each
// starts as a blank record, whose id draw the stored id replaces at once. Anchor, in the same
// run: the same with the draw QUuid makes (the processor's random instruction) on top of it,
// which is what each blank record cost before ids came from the kernel in batches.
constexpr int kStoredScenes = 100'000;

const std::vector<UuidValue>& storedIds() {
    static const std::vector<UuidValue> ids = [] {
        std::vector<UuidValue> out;
        out.reserve(kStoredScenes);
        for (int i = 0; i < kStoredScenes; ++i) out.push_back(UuidValue::random());
        return out;
    }();
    return ids;
}

template <bool drawLikeQUuid>
void buildStoredScenes(benchmark::State& state) {
    const auto& ids = storedIds();
    const UuidValue chapterId = UuidValue::random();
    for (auto _ : state) {
        for (int i = 0; i < kStoredScenes; ++i) {
            if constexpr (drawLikeQUuid) benchmark::DoNotOptimize(QUuid::createUuid());
            Scene scene;
            scene.id = ids[std::size_t(i)];
            scene.chapterId = chapterId;
            scene.sortOrder = i;
            benchmark::DoNotOptimize(scene);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kStoredScenes);
}

void BM_BuildStoredScenes(benchmark::State& state) { buildStoredScenes<false>(state); }
BENCHMARK(BM_BuildStoredScenes)->Unit(benchmark::kMillisecond);
void BM_BuildStoredScenes_AnchorQUuidDraw(benchmark::State& state) { buildStoredScenes<true>(state); }
BENCHMARK(BM_BuildStoredScenes_AnchorQUuidDraw)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

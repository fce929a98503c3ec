// One offline update of a world node in a cached list of 5,000 nodes with 1 KB of notes each
// (about 6 MB): the list read, every record decoded, one replaced and encoded, and the list
// written back with the other records as they were stored.
// The anchor, in the same run, parses the same text with QJsonDocument, changes one name and
// writes it back with QSaveFile; the ratio is the patch's cost over that plain JSON round trip.
// Fair: both sides have the new file synced and renamed into place before the clock stops (ours
// waits for the cache's writer thread). Two more
// figures: the same update through the facade (patch, queue append, invalidation) and an
// offline folder deletion's raw purge of a 5,000-note list.

#include "core/local/cache_keys.h"
#include "core/local/cache_store.h"
#include "core/local/cache_store_provider.h"
#include "core/providers/connectivity_provider.h"
#include "core/providers/write_queue_provider.h"
#include "features/world/cached_list.h"
#include "features/world/world_builder_provider.h"
#include "features/world/world_queue.h"

#include "protocol/definitions/world_building_records.h"
#include "protocol/json.h"
#include "test_task.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tessarine_studio;
using tessarine_client::Json;
using tessarine_client::UuidValue;
using tessarine_client::WorldNode;

constexpr int kNodes = 5000;
const std::string kProject = "cc000000-0000-4000-8000-00000000c001";

std::string id(int kind, int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012d", kind, n);
    return text;
}

std::string notesOfOneKilobyte(int n) {
    std::string words;
    while (words.size() < 1000) words += "She keeps the lighthouse log and trusts nobody from the mainland. ";
    words.resize(1000);
    return Json::array({Json{{"insert", words + std::to_string(n) + "\n"}}}).dump();
}

Json worldNode(int n) {
    return Json{{"__className__", "WorldNode"},
                {"id", id(0xe, n)},
                {"projectId", kProject},
                {"name", "Node " + std::to_string(n)},
                {"notes", notesOfOneKilobyte(n)},
                {"type", "character"},
                {"sortOrder", n},
                {"tags", Json::array({"cast", "north"})},
                {"extraFields", Json{{"eye_color", "grey"}}},
                {"createdAt", "2026-01-01T00:00:00.000Z"}};
}

Json noteItem(int n) {
    Json note{{"__className__", "Note"},
              {"id", id(0xa, n)},
              {"projectId", kProject},
              {"name", "Note " + std::to_string(n)},
              {"content", notesOfOneKilobyte(n)},
              {"createdAt", "2026-01-01T00:00:00.000Z"}};
    if (n % 10 == 0) note["folderId"] = id(0xf, n % 100);
    return note;
}

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<CacheStore> store = std::make_shared<CacheStore>(dir.path());
    std::string nodesText;
    std::string notesText;
    Fixture() {
        Json nodes = Json::array();
        Json notes = Json::array();
        for (int n = 0; n < kNodes; ++n) {
            nodes.push_back(worldNode(n));
            notes.push_back(noteItem(n));
        }
        nodesText = tessarine_client::dumpJson(nodes);
        notesText = tessarine_client::dumpJson(notes);
        store->put(CK::worldNodes(kProject), nodesText);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_QJsonDocumentParseChangeWrite(benchmark::State& state) {
    state.SetLabel("row=offline world node update, 6 MB list written;side=anchor");
    auto& f = fixture();
    const QByteArray bytes = QByteArray::fromStdString(f.nodesText);
    const QString path = f.dir.path() + QStringLiteral("/anchor.json");
    int n = 0;
    for (auto _ : state) {
        QJsonArray list = QJsonDocument::fromJson(bytes).array();
        QJsonObject node = list[kNodes / 2].toObject();
        node[QStringLiteral("name")] = QStringLiteral("Edited %1").arg(n++);
        list[kNodes / 2] = node;
        QSaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
        file.commit();
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_QJsonDocumentParseChangeWrite)->Unit(benchmark::kMillisecond);

void BM_OfflineWorldNodePatch(benchmark::State& state) {
    state.SetLabel("row=offline world node update, 6 MB list written;side=ours");
    auto& f = fixture();
    f.store->drain();
    int n = 0;
    for (auto _ : state) {
        Json changed = worldNode(kNodes / 2);
        changed["name"] = "Edited " + std::to_string(n++);
        world_cache::patchRecordList<WorldNode>(*f.store, CK::worldNodes(kProject), "world nodes",
                                                world_cache::ListChange::update(std::move(changed)));
        f.store->drain();
    }
}
BENCHMARK(BM_OfflineWorldNodePatch)->Unit(benchmark::kMillisecond);

void BM_OfflineUpdateThroughTheFacade(benchmark::State& state) {
    auto& f = fixture();
    ProviderContainer container(
        {cacheStoreProvider.overrideWithValue(f.store),
         connectivityProvider.overrideWith([](Ref, StreamSink<bool> sink) { sink.add(false); }),
         worldSelfSaveMarkProvider.overrideWithValue([](ProviderContainer&, const UuidValue&) {})});
    container.read(connectivityProvider);
    WorldNode edited = WorldNode::fromJson(worldNode(kNodes / 2));
    int n = 0;
    for (auto _ : state) {
        edited.name = "Facade " + std::to_string(n++);
        tessarine_testing::waitForTask(WorldBuilderActions::updateNode(container, edited));
        f.store->drain();
    }
}
BENCHMARK(BM_OfflineUpdateThroughTheFacade)->Unit(benchmark::kMillisecond);

void BM_PurgeNotesInFolders(benchmark::State& state) {
    auto& f = fixture();
    const std::set<std::string> folders{id(0xf, 10), id(0xf, 20)};
    for (auto _ : state) {
        state.PauseTiming();
        f.store->put(CK::notes(kProject), f.notesText);
        state.ResumeTiming();
        benchmark::DoNotOptimize(world_cache::purgeItemsInFolders(*f.store, CK::notes(kProject), folders));
    }
}
BENCHMARK(BM_PurgeNotesInFolders)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

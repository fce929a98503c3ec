// A stored comic read into the layout model and written back: every text the model writes equals
// the stored one byte for byte where nothing changed, and python's own JSON reader confirms key
// order and the integer or real kind of every number.

#include "features/comics/comic_layout.h"

#include "protocol/definitions/comic_book_records.h"
#include "protocol/json.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine_studio {
namespace {

using tessarine_client::ComicBookSpread;
using tessarine_client::dumpJson;
using tessarine_client::Json;
using tessarine_client::RecordList;

struct Written {
    std::string what;
    std::string stored;
    std::string rewritten;
};

RecordList<ComicBookSpread> fixture() {
    QFile file(QStringLiteral(COMICS_TEST_DATA "/comic_book.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return RecordList<ComicBookSpread>::decode(tessarine_client::parseJson(file.readAll().toStdString()));
}

// Every stored text beside the text the model writes for it.
std::vector<Written> rewriteAll(const RecordList<ComicBookSpread>& spreads) {
    std::vector<Written> out;
    for (const auto& spread : spreads) {
        for (const auto& page : *spread.pages) {
            const ComicPageData data = ComicPageData::fromStorage(page);
            for (std::size_t i = 0; i < page.panels->size(); ++i) {
                const auto& record = (*page.panels)[i];
                out.push_back({"panel geometry", record.geometryJson, dumpJson(data.panels[i].geometryJson())});
                out.push_back({"panel style", record.styleJson, dumpJson(data.panels[i].style.toJson())});
            }
            for (const auto& record : *page.elements) {
                const ComicElementData e = ComicElementData::fromRecord(record);
                out.push_back({"geometry of " + record.type, record.geometryJson, dumpJson(e.geometryJson())});
                out.push_back({"payload of " + record.type, record.payloadJson, dumpJson(e.payloadJson())});
            }
        }
    }
    return out;
}

const char* kShout = R"({"kind":"shout","text":"RUN!","tail":{"x":0.5,"y":1},"style":{}})";

TEST(ComicFixtureRoundTrip, WritesBackWhatItReadByteForByte) {
    const auto written = rewriteAll(fixture());
    ASSERT_EQ(written.size(), 4u + 14u);
    int changed = 0;
    for (const auto& w : written) {
        if (w.stored == kShout) {
            // The one stored "kind": it becomes "shape" in the same place, all else as it was.
            EXPECT_EQ(w.rewritten, R"({"shape":"shout","text":"RUN!","tail":{"x":0.5,"y":1},"style":{}})");
            ++changed;
            continue;
        }
        EXPECT_EQ(w.rewritten, w.stored) << w.what;
    }
    EXPECT_EQ(changed, 1);
}

// python3's json keeps key order (object_pairs_hook) and tells int from float; the texts the
// model wrote must read exactly as the stored ones, value, kind and order.
const char* kPythonCheck = R"PY(
import json, sys
def same(a, b, path):
    if type(a) is not type(b):
        sys.exit(f"{path}: {type(a).__name__} became {type(b).__name__}")
    if isinstance(a, list):
        if len(a) != len(b): sys.exit(f"{path}: length changed")
        for i, (x, y) in enumerate(zip(a, b)):
            same(x, y, f"{path}[{i}]")
    elif a != b:
        sys.exit(f"{path}: {a!r} became {b!r}")
pairs = json.load(open(sys.argv[1]))
for n, (stored, rewritten) in enumerate(pairs):
    hook = lambda kv: ["object"] + [[k, v] for k, v in kv]
    same(json.loads(stored, object_pairs_hook=hook), json.loads(rewritten, object_pairs_hook=hook), f"text {n}")
sfx = [json.loads(r) for s, r in pairs if '"KRAK"' in r][0]
if type(sfx["style"]["fontSize"]) is not int: sys.exit("fontSize is no longer an integer")
print(len(pairs))
)PY";

TEST(ComicFixtureRoundTrip, PythonReadsTheSameKeysInTheSameOrderAndKinds) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) GTEST_SKIP() << "python3 is not installed";
    Json pairs = Json::array();
    for (const auto& w : rewriteAll(fixture()))
        if (w.stored != kShout) pairs.push_back(Json::array({w.stored, w.rewritten}));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pairs.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(dumpJson(pairs)));
    file.close();
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(kPythonCheck), path});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.readAllStandardOutput().trimmed().toStdString(), std::to_string(pairs.size()));
}

}  // namespace
}  // namespace tessarine_studio

// tessarine-manuscript-search FOLDER QUERY...: reads every .txt file in FOLDER as one scene (in
// name order), builds the manuscript search over them and prints, for each query, the number of
// matches (case ignored, as the search panel does by default) and the scenes they are in:
// "<matches>\t<scenes>\t<query>". Exits 1 when the folder cannot be read, 2 on a wrong call.
#include "features/writing_rail/manuscript_search.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <set>

using namespace tessarine_studio;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("usage: tessarine-manuscript-search FOLDER QUERY...\n", stderr);
        return 2;
    }
    const QDir folder(args[0]);
    if (!folder.exists()) {
        std::fprintf(stderr, "%s: no such folder\n", qPrintable(args[0]));
        return 1;
    }
    std::vector<SearchEntry> entries;
    std::vector<QString> texts;
    for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 1;
        }
        texts.push_back(QString::fromUtf8(file.readAll()));
        entries.push_back({name, tessarine_client::UuidValue::random(), name, qint64(entries.size()) + 1});
    }
    const ManuscriptSearchIndex index(std::move(entries), std::move(texts));
    for (const QString& query : args.mid(1)) {
        const std::vector<SearchMatch> found = index.search(query, false);
        std::set<int> scenes;
        for (const SearchMatch& m : found) scenes.insert(m.entry);
        std::printf("%zu\t%zu\t%s\n", found.size(), scenes.size(), qPrintable(query));
    }
    return 0;
}

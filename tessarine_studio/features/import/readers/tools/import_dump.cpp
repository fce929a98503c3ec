// tessarine-import-dump [--summary] [--peak-memory] FILE|FOLDER [--files A.md B.md …]
// Prints what the manuscript readers make of a Word, Markdown, RTF or Scrivener file (or a
// Scrivener folder, or a set of Markdown files read one section per file) as JSON, and exits 0;
// prints the error and exits 1. With --peak-memory it also prints on stderr the most memory the
// reading held and the size of the text it produced (each section's Delta or content, in UTF-16
// bytes, as the studio holds it).

#include "common/read_error.h"
#include "features/import/readers/docx_parser.h"
#include "features/import/readers/markdown_parser.h"
#include "features/import/readers/rtf_to_rich.h"
#include "features/import/readers/scrivener_parser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <cstdio>

using namespace tessarine_studio;
using Json = nlohmann::ordered_json;

namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

// With --summary the texts are left out: only titles, kinds and counts.
bool summaryOnly = false;
// The text produced, in UTF-16 bytes.
qint64 producedBytes = 0;

void produced(const QString& text) { producedBytes += qint64(text.size()) * 2; }

// The most this program held resident. Not getrusage's figure: that carries over the memory of
// the process that started it.
long long peakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

Json deltaOf(const QString& deltaJson) {
    if (summaryOnly) return Json(nullptr);
    return Json::parse(deltaJson.toStdString(), nullptr, false);
}

Json sceneJson(const ScrivenerScene& scene) {
    const delta_text::Counts counts = scene.counts();
    produced(scene.deltaJson);
    Json j = {{"title", utf8(scene.title)}, {"wordCount", counts.words}, {"charCount", counts.chars}};
    j["synopsis"] = scene.synopsis ? Json(utf8(*scene.synopsis)) : Json(nullptr);
    j["delta"] = deltaOf(scene.deltaJson);
    return j;
}

Json projectJson(const std::optional<ScrivenerProject>& project) {
    if (!project) return Json(nullptr);
    Json chapters = Json::array();
    for (const auto& chapter : project->chapters) {
        Json scenes = Json::array();
        for (const auto& scene : chapter.scenes) scenes.push_back(sceneJson(scene));
        chapters.push_back({{"title", utf8(chapter.title)}, {"scenes", scenes}});
    }
    Json front = Json::array(), research = Json::array();
    for (const auto& scene : project->frontMatter) front.push_back(sceneJson(scene));
    for (const auto& scene : project->research) research.push_back(sceneJson(scene));
    return {{"title", utf8(project->title)},
            {"totalScenes", project->totalScenes()},
            {"totalWords", project->totalWords()},
            {"chapters", chapters},
            {"frontMatter", front},
            {"research", research}};
}

Json markdownJson(const QList<ParsedSection>& sections) {
    Json out = Json::array();
    for (const auto& s : sections) {
        produced(s.content);
        out.push_back({{"id", utf8(s.id)},
                       {"title", utf8(s.title)},
                       {"kind", utf8(sectionKindName(s.kind))},
                       {"wordCount", s.wordCount()},
                       {"content", summaryOnly ? Json(nullptr) : Json(utf8(s.content))}});
    }
    return out;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw tessarine_export::ReadError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

Json dump(const QStringList& args) {
    const int filesAt = int(args.indexOf(QStringLiteral("--files")));
    if (filesAt >= 0) {
        QList<MarkdownFile> files;
        for (const QString& path : args.mid(filesAt + 1))
            files.push_back({QFileInfo(path).fileName(), QString::fromUtf8(readAll(path))});
        return markdownJson(MarkdownParser::parseFiles(files));
    }
    const QString path = args.first();
    const QFileInfo info(path);
    if (info.isDir()) return projectJson(ScrivenerParser::parseDirectory(path));
    const QString suffix = info.suffix().toLower();
    const QByteArray bytes = readAll(path);
    if (suffix == u"docx" || suffix == u"rtf") {
        Json out = Json::array();
        for (const auto& s : suffix == u"rtf" ? RtfToRich::sections(bytes) : DocxParser::parse(bytes)) {
            const delta_text::Counts counts = s.counts();
            produced(s.deltaJson);
            out.push_back({{"id", utf8(s.id)},
                           {"title", utf8(s.title)},
                           {"kind", utf8(sectionKindName(s.kind))},
                           {"wordCount", counts.words},
                           {"charCount", counts.chars},
                           {"delta", deltaOf(s.deltaJson)}});
        }
        return out;
    }
    if (suffix == u"md" || suffix == u"markdown" || suffix == u"txt")
        return markdownJson(MarkdownParser::parseFile(QString::fromUtf8(bytes), info.fileName()));
    if (suffix == u"zip") return projectJson(ScrivenerParser::parse(bytes));
    throw tessarine_export::ReadError(
        QStringLiteral("Unknown kind of file: %1 (docx, md, rtf, zip or a folder)").arg(path));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    summaryOnly = args.removeAll(QStringLiteral("--summary")) > 0;
    const bool peakMemory = args.removeAll(QStringLiteral("--peak-memory")) > 0;
    if (args.isEmpty() || args.first() == u"--help" || (args.first() == u"--files" && args.size() < 2)) {
        std::fprintf(stderr,
                     "usage: tessarine-import-dump [--summary] [--peak-memory] FILE|FOLDER | --files A.md B.md ...\n");
        return 1;
    }
    try {
        const Json out = dump(args);
        std::puts(out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        if (peakMemory) std::fprintf(stderr, "peak KiB %lld produced KiB %lld\n", peakKiB(), producedBytes / 1024);
        return 0;
    } catch (const tessarine_export::ReadError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}

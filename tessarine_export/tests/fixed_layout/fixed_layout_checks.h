#pragma once

// Reading back what the fixed-layout writers made: archive entries, XML that must parse with
// unique ids, and the outside checkers (a check skips when its tool is missing).

#include "common/archive_reader.h"
#include "pdf/font_bytes_loader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <set>
#include <string>

namespace fixed_layout_test {

inline tessarine_export::RootBundleFontLoader testFonts() {
    // The loader reads "<root>/fonts/<name>".
    return tessarine_export::RootBundleFontLoader(QFileInfo(QStringLiteral(FIXED_LAYOUT_FONTS_DIR)).path());
}

inline std::string entryText(const QByteArray& archive, const char* name) {
    tessarine_export::ArchiveReader reader(archive);
    const QString n = QString::fromUtf8(name);
    return reader.contains(n) ? reader.read(n).toStdString() : std::string();
}

inline std::vector<std::string> entryNames(const QByteArray& archive) {
    tessarine_export::ArchiveReader reader(archive);
    std::vector<std::string> out;
    for (const auto& e : reader.entries()) out.push_back(e.name.toStdString());
    return out;
}

// "" when the XML is well-formed and no id repeats; else what is wrong.
inline std::string xmlProblem(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    std::set<QString> ids;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString id = r.attributes().value(QStringLiteral("id")).toString();
            if (!id.isEmpty() && !ids.insert(id).second) return "repeated id " + id.toStdString();
        }
    }
    if (r.hasError())
        return r.errorString().toStdString() + " at line " + std::to_string(r.lineNumber());
    return {};
}

struct ToolRun {
    bool started = false;
    int exitCode = -1;
    QString output;
};

inline QString findTool(const char* name) {
    const QString n = QString::fromLatin1(name);
    const QString system = QStandardPaths::findExecutable(n, {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(n) : system;
}

inline ToolRun runTool(const QString& program, const QStringList& args, int timeoutMs = 300000) {
    ToolRun r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) return r;
    r.started = true;
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.output = QStringLiteral("timed out");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// epubcheck's report, "" when it finds no error and no warning; `skipped` when it is not here.
inline std::string epubcheck(const QByteArray& epub, const QString& name, bool* skipped) {
    // Debian's epubcheck is a jar behind a symlink: run it through java.
    const QString checker = findTool("epubcheck");
    const QString java = findTool("java");
    *skipped = checker.isEmpty() || java.isEmpty();
    if (*skipped) return {};
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!writeBytes(path, epub)) return "cannot write " + path.toStdString();
    const ToolRun r = runTool(java, {QStringLiteral("-jar"), QFileInfo(checker).canonicalFilePath(), path});
    if (!r.started) return "epubcheck did not start";
    if (r.exitCode == 0 && r.output.contains(QStringLiteral("No errors or warnings detected"))) return {};
    return r.output.toStdString();
}

}  // namespace fixed_layout_test

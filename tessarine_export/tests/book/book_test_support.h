#pragma once

// Shared helpers of the book export tests: external checkers run when present.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace book_test {

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct Run {
    bool started = false;
    int exitCode = -1;
    QString output;
};

// Runs a program to its end (a deadline of two minutes), output merged.
inline Run run(const QString& program, const QStringList& args, const QByteArray& input = {},
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    Run r;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) return r;
    r.started = true;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        r.output = QStringLiteral("timed out");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// The system's programs first: a per-user Python shim starts ten times slower.
inline QString tool(const char* name) {
    const QString n = QString::fromLatin1(name);
    const QString system = QStandardPaths::findExecutable(n, {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(n) : system;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write(bytes) == bytes.size();
}

// Checks an archive with python3's zipfile: every entry reads back with a good CRC, no directory
// entries, mode 0644, UTF-8 flag on every non-ASCII name. Prints one line per entry:
// name<TAB>method<TAB>size<TAB>extra length<TAB>flags. Empty result with a message when the check fails.
inline std::string zipListing(const QByteArray& archive, std::string* error) {
    static const char* script = R"PY(
import sys, zipfile, io
data = sys.stdin.buffer.read()
z = zipfile.ZipFile(io.BytesIO(data))
bad = z.testzip()
if bad is not None:
    sys.exit("bad CRC in " + bad)
for i in z.infolist():
    if i.is_dir():
        sys.exit("directory entry " + i.filename)
    if (i.external_attr >> 16) != 0o100644:
        sys.exit("mode %o on %s" % (i.external_attr >> 16, i.filename))
    if any(ord(c) > 127 for c in i.filename) and not (i.flag_bits & 0x800):
        sys.exit("no UTF-8 flag on " + i.filename)
    print("%s\t%d\t%d\t%d\t%d" % (i.filename, i.compress_type, i.file_size, len(i.extra), i.flag_bits))
)PY";
    const QString python = tool("python3");
    if (python.isEmpty()) {
        *error = "python3 absent";
        return {};
    }
    const Run r = run(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, archive);
    if (r.exitCode != 0) {
        *error = r.output.toStdString();
        return {};
    }
    return r.output.toStdString();
}

// Every entry of an archive as read back by python3's zipfile (empty when python3 is absent).
inline std::map<std::string, std::string> zipEntries(const QByteArray& archive) {
    std::map<std::string, std::string> out;
    const QString python = tool("python3");
    if (python.isEmpty()) return out;
    static const char* script =
        "import sys,zipfile,io\n"
        "z=zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))\n"
        "for n in z.namelist():\n"
        "  d=z.read(n);b=n.encode()\n"
        "  sys.stdout.buffer.write(b'%d %d\\n'%(len(b),len(d))+b+d)\n";
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromLatin1(script)});
    if (!p.waitForStarted(10000)) return out;
    p.write(archive);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) return out;
    const QByteArray data = p.readAllStandardOutput();
    qsizetype i = 0;
    while (i < data.size()) {
        const qsizetype nl = data.indexOf('\n', i);
        if (nl < 0) break;
        const QList<QByteArray> sizes = data.mid(i, nl - i).split(' ');
        if (sizes.size() != 2) break;
        const qsizetype nameLen = sizes[0].toLongLong(), dataLen = sizes[1].toLongLong();
        out[data.mid(nl + 1, nameLen).toStdString()] = data.mid(nl + 1 + nameLen, dataLen).toStdString();
        i = nl + 1 + nameLen + dataLen;
    }
    return out;
}

}  // namespace book_test

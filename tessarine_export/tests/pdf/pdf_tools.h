#pragma once

// The command-line PDF tools the checks read files with; a check skips when one is missing.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace tessarine_testing {

inline bool hasTool(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

struct ToolResult {
    int exitCode = -1;
    QString out;
};

inline ToolResult runTool(const QString& name, const QStringList& args) {
    QProcess p;
    p.start(name, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

}  // namespace tessarine_testing

#pragma once

// For the programs that end their application object and look at what is left running.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace tessarine_client::testing {

// Threads of this process whose name begins with `prefix` (Linux names them from QThread's
// object name, cut to 15 characters).
inline int threadsNamed(const QByteArray& prefix) {
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix)) ++count;
    }
    return count;
}

}  // namespace tessarine_client::testing

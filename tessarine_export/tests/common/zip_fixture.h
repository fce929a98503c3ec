#pragma once

// Writes ZIP archives byte by byte for tests, so a test can make any name (NUL, "..", "\"),
// any count of entries and any lie in a header that a well-behaved writer would refuse.

#include <QByteArray>
#include <QtEndian>

#include <quazip/quacrc32.h>

#include <vector>

namespace zip_fixture {

struct Entry {
    QByteArray name;
    QByteArray data;
    bool deflate = true;
    // When set, the header claims this inflated size instead of the true one.
    qint64 declaredSize = -1;
};

inline void put16(QByteArray& out, quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
inline void put32(QByteArray& out, quint32 v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Raw deflate: qCompress gives a 4-byte size, a 2-byte zlib header, the stream and a 4-byte sum.
inline QByteArray rawDeflate(const QByteArray& data) {
    const QByteArray z = qCompress(data, 9);
    return z.mid(6, z.size() - 10);
}

inline QByteArray build(const std::vector<Entry>& entries) {
    QByteArray out;
    QByteArray central;
    for (const Entry& e : entries) {
        QuaCrc32 crc;
        const quint32 sum = quint32(crc.calculate(e.data));
        const QByteArray stored = e.deflate ? rawDeflate(e.data) : e.data;
        const quint32 size = quint32(e.declaredSize >= 0 ? e.declaredSize : e.data.size());
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, e.deflate ? 8 : 0);
        put16(out, 0);
        put16(out, 0x21);
        put32(out, sum);
        put32(out, quint32(stored.size()));
        put32(out, size);
        put16(out, quint16(e.name.size()));
        put16(out, 0);
        out.append(e.name);
        out.append(stored);

        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, e.deflate ? 8 : 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, sum);
        put32(central, quint32(stored.size()));
        put32(central, size);
        put16(central, quint16(e.name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, 0);
        put32(central, offset);
        central.append(e.name);
    }
    const quint32 centralOffset = quint32(out.size());
    out.append(central);
    if (entries.size() >= 0xFFFF) {
        // Too many for the classic end record: a zip64 end record and its locator come first.
        const quint32 zip64Offset = quint32(out.size());
        put32(out, 0x06064b50);
        put32(out, 44);
        put32(out, 0);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put32(out, quint32(entries.size()));
        put32(out, 0);
        put32(out, quint32(entries.size()));
        put32(out, 0);
        put32(out, quint32(central.size()));
        put32(out, 0);
        put32(out, centralOffset);
        put32(out, 0);
        put32(out, 0x07064b50);
        put32(out, 0);
        put32(out, zip64Offset);
        put32(out, 0);
        put32(out, 1);
    }
    const auto count = quint16(std::min<size_t>(entries.size(), 0xFFFF));
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

}  // namespace zip_fixture

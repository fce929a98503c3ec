/*
 * Turns colour texts into QColor and back. stringToColor() tries the palette name first, then the
 * rgba, inherit and # forms, and throws on text it cannot read; hexToColor() takes bare or
 * #-marked digits and falls back to opaque black instead. Both build their hexadecimal values as
 * alpha, red, green, blue in 32 bits, the order in which colorToHex() writes them.
 */
#include "common/color.h"

#include <QRegularExpression>

#include <cmath>
#include <unordered_map>

namespace rich_text_editor {

namespace {

const std::unordered_map<QString, QRgb>& palette() {
    // Built at the first call and shared from then on. Values carry alpha in the top byte, so
    // 0x1F000000 is black at 31/255, about 12 percent; names must match exactly, capitals
    // included.
    static const std::unordered_map<QString, QRgb> names{
        {QStringLiteral("transparent"), 0x00000000},
        {QStringLiteral("black"), 0xFF000000},
        {QStringLiteral("black12"), 0x1F000000},
        {QStringLiteral("black26"), 0x42000000},
        {QStringLiteral("black38"), 0x61000000},
        {QStringLiteral("black45"), 0x73000000},
        {QStringLiteral("black54"), 0x8A000000},
        {QStringLiteral("black87"), 0xDD000000},
        {QStringLiteral("white"), 0xFFFFFFFF},
        {QStringLiteral("white10"), 0x1AFFFFFF},
        {QStringLiteral("white12"), 0x1FFFFFFF},
        {QStringLiteral("white24"), 0x3DFFFFFF},
        {QStringLiteral("white30"), 0x4DFFFFFF},
        {QStringLiteral("white38"), 0x62FFFFFF},
        {QStringLiteral("white54"), 0x8AFFFFFF},
        {QStringLiteral("white60"), 0x99FFFFFF},
        {QStringLiteral("white70"), 0xB3FFFFFF},
        {QStringLiteral("red"), 0xFFF44336},
        {QStringLiteral("redAccent"), 0xFFFF5252},
        {QStringLiteral("amber"), 0xFFFFC107},
        {QStringLiteral("amberAccent"), 0xFFFFD740},
        {QStringLiteral("yellow"), 0xFFFFEB3B},
        {QStringLiteral("yellowAccent"), 0xFFFFFF00},
        {QStringLiteral("teal"), 0xFF009688},
        {QStringLiteral("tealAccent"), 0xFF64FFDA},
        {QStringLiteral("purple"), 0xFF9C27B0},
        {QStringLiteral("purpleAccent"), 0xFFE040FB},
        {QStringLiteral("pink"), 0xFFE91E63},
        {QStringLiteral("pinkAccent"), 0xFFFF4081},
        {QStringLiteral("orange"), 0xFFFF9800},
        {QStringLiteral("orangeAccent"), 0xFFFFAB40},
        {QStringLiteral("deepOrange"), 0xFFFF5722},
        {QStringLiteral("deepOrangeAccent"), 0xFFFF6E40},
        {QStringLiteral("indigo"), 0xFF3F51B5},
        {QStringLiteral("indigoAccent"), 0xFF536DFE},
        {QStringLiteral("lime"), 0xFFCDDC39},
        {QStringLiteral("limeAccent"), 0xFFEEFF41},
        {QStringLiteral("grey"), 0xFF9E9E9E},
        {QStringLiteral("blueGrey"), 0xFF607D8B},
        {QStringLiteral("green"), 0xFF4CAF50},
        {QStringLiteral("greenAccent"), 0xFF69F0AE},
        {QStringLiteral("lightGreen"), 0xFF8BC34A},
        {QStringLiteral("lightGreenAccent"), 0xFFB2FF59},
        {QStringLiteral("blue"), 0xFF2196F3},
        {QStringLiteral("blueAccent"), 0xFF448AFF},
        {QStringLiteral("lightBlue"), 0xFF03A9F4},
        {QStringLiteral("lightBlueAccent"), 0xFF40C4FF},
        {QStringLiteral("cyan"), 0xFF00BCD4},
        {QStringLiteral("cyanAccent"), 0xFF18FFFF},
        {QStringLiteral("brown"), 0xFF795548},
    };
    return names;
}

int parseInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt() answers 0 for unreadable text, so the flag is what tells a failure from a real zero.
    if (!ok) throw std::invalid_argument("Invalid number " + text.toStdString());
    return value;
}

QColor fromArgb(quint64 value) {
    // Keeps the low 32 bits: 0x1FF000000 becomes 0xFF000000. fromRgba() is needed below, as
    // fromRgb() would ignore the alpha.
    const auto argb = static_cast<QRgb>(value & 0xFFFFFFFFu);
    return QColor::fromRgba(argb);
}

}  // namespace

QColor stringToColor(const QString& text) {
    if (auto it = palette().find(text); it != palette().end()) return QColor::fromRgba(it->second);
    if (text.startsWith(QStringLiteral("rgba"))) {
        // Cuts off the five characters of "rgba(" and the closing bracket: "rgba(255, 0, 300,
        // 0.5)" has 22 characters, so 16 are kept and split into four parts.
        const QStringList parts = text.mid(5, text.size() - 6).split(QLatin1Char(','));
        if (parts.size() < 4) throw std::out_of_range("rgba needs four parts: " + text.toStdString());
        // Wraps into 0 to 255 instead of clamping: 300 becomes 44. Adding 256 is needed because %
        // keeps the sign in C++; with it, -1 gives 255.
        const auto channel = [&](int i) { return ((parseInt(parts[i].trimmed()) % 256) + 256) % 256; };
        bool ok = false;
        const double opacity = parts[3].trimmed().toDouble(&ok);
        if (!ok) throw std::invalid_argument("Invalid number " + parts[3].toStdString());
        QColor colour(channel(0), channel(1), channel(2));
        // Opacity is clamped, unlike the channels, so 1.5 counts as fully opaque.
        colour.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0)));
        return colour;
    }
    if (text.startsWith(QStringLiteral("inherit"))) return QColor::fromRgba(0xFF000000);
    if (text.startsWith(QLatin1Char('#'))) {
        QString hex = text.mid(1);
        // Six digits carry no alpha, so they are made opaque: "2196F3" is read as ff2196F3.
        if (hex.size() == 6) hex.prepend(QStringLiteral("ff"));
        bool ok = false;
        const quint64 value = hex.toULongLong(&ok, 16);
        if (!ok) throw std::invalid_argument("Invalid hexadecimal colour " + text.toStdString());
        return fromArgb(value);
    }
    throw UnsupportedValueError("Color code not supported");
}

QColor hexToColor(const std::optional<QString>& text) {
    const QColor black = QColor::fromRgba(0xFF000000);
    if (!text) return black;
    QString hex = *text;
    hex.remove(QLatin1Char('#'));
    // Anchored at the end only, so "xyz123" passes here; the digit loop below then turns it down
    // at x.
    static const QRegularExpression pattern(QStringLiteral("([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    if (!pattern.match(hex).hasMatch()) return black;
    // Three digits are short for six, as in CSS: "00f" is opaque blue, not a transparent black.
    if (hex.size() == 3) {
        const QString shortForm = hex;
        hex.clear();
        for (const QChar c : shortForm) hex.append(c).append(c);
    }
    if (hex.size() == 6 || hex.size() == 7) hex.prepend(QStringLiteral("ff"));
    // Only the low 32 bits count, however many digits there are.
    quint64 value = 0;
    for (const QChar c : hex) {
        const int digit = QString(c).toInt(nullptr, 16);
        bool ok = false;
        QString(c).toInt(&ok, 16);
        if (!ok) return black;
        value = (value << 4) | static_cast<quint64>(digit);
    }
    return fromArgb(value);
}

// Writes alpha first and without a #, so opaque red is "FFFF0000", a form that hexToColor() reads
// back.
QString colorToHex(const QColor& color) {
    const auto pair = [](float component) {
        // Rounds to the nearest of 256 steps; the padding below keeps two digits, so a component
        // of 5/255 gives "05".
        const int value = static_cast<int>(std::round(static_cast<double>(component) * 255.0)) & 0xFF;
        return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
    };
    return (pair(color.alphaF()) + pair(color.redF()) + pair(color.greenF()) + pair(color.blueF())).toUpper();
}

}  // namespace rich_text_editor

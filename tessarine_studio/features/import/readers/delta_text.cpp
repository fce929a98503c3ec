#include "features/import/readers/delta_text.h"

namespace tessarine_studio::delta_text {

void appendInsert(Ops& ops, const QString& text, bool bold, bool italic, bool underline, bool strike) {
    Ops op = Ops::object();
    op["insert"] = text.toStdString();
    if (bold || italic || underline || strike) {
        Ops attributes = Ops::object();
        if (bold) attributes["bold"] = true;
        if (italic) attributes["italic"] = true;
        if (underline) attributes["underline"] = true;
        if (strike) attributes["strike"] = true;
        op["attributes"] = std::move(attributes);
    }
    ops.push_back(std::move(op));
}

std::string dump(const Ops& ops) { return ops.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

QString toQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

int wordsIn(QStringView text) {
    int words = 0;
    bool inWord = false;
    for (QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

Counts count(const QString& deltaJson) {
    Counts out;
    const QByteArray utf8 = deltaJson.toUtf8();
    const auto parsed = nlohmann::json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return out;
    for (const auto& op : parsed) {
        if (!op.is_object()) continue;
        auto it = op.find("insert");
        if (it == op.end() || !it->is_string()) continue;
        const QString text = toQString(it->get_ref<const std::string&>());
        out.chars += int(text.size() - text.count(u'\n'));
        out.joined += text;
    }
    out.words = wordsIn(out.joined);
    return out;
}

}  // namespace tessarine_studio::delta_text

#include "toolbar/toolbar_link.h"

#include <QDesktopServices>

namespace rich_text_editor::toolbar_link {

namespace {

const QStringList& prefixes() {
    static const QStringList all = {
        QStringLiteral("mailto:"), QStringLiteral("tel:"),     QStringLiteral("sms:"),      QStringLiteral("callto:"),
        QStringLiteral("wtai:"),   QStringLiteral("market:"),  QStringLiteral("geopoint:"), QStringLiteral("ymsgr:"),
        QStringLiteral("msnim:"),  QStringLiteral("gtalk:"),   QStringLiteral("skype:"),    QStringLiteral("sip:"),
        QStringLiteral("whatsapp:"), QStringLiteral("http://"), QStringLiteral("https://")};
    return all;
}

// A link attribute with a null or other non-string value counts as no link, so a removal marker in
// a style is not taken for a target.
std::optional<QString> linkValue(const Style& style) {
    const Attribute* link = style.attribute("link");
    if (!link || !link->value().is_string()) return std::nullopt;
    return QString::fromStdString(link->value().get<std::string>());
}

}  // namespace

bool validate(const QString& link, const QStringList& extraPrefixes) {
    if (link.trimmed().isEmpty()) return false;
    for (const QString& p : prefixes()) {
        if (link.startsWith(p)) return true;
    }
    for (const QString& p : extraPrefixes) {
        if (link.startsWith(p)) return true;
    }
    return false;
}

QUrl addressToOpen(const QString& link, const QStringList& extraPrefixes) {
    QString address = link.trimmed();
    if (!validate(address, extraPrefixes)) address.prepend(QStringLiteral("https://"));
    return QUrl(address, QUrl::StrictMode);
}

bool openLink(const QString& link) {
    if (link.trimmed().isEmpty()) return false;
    const QUrl url = addressToOpen(link);
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

LinkText LinkText::prepare(const RichController& controller) {
    LinkText result;
    result.link = linkValue(controller.getSelectionStyle());
    const TextSelection& s = controller.selection();
    bool found = false;
    if (result.link) {
        if (const Leaf* leaf = controller.document().querySegmentLeafNode(s.start()).leaf) {
            // The text is that of the whole leaf, even when the selection covers part of it. An
            // embed has no text, so the object replacement character stands for it.
            result.text = leaf->isEmbed() ? QString(QChar(0xFFFC)) : controller.document().getPlainText(leaf->documentOffset(), leaf->length());
            found = true;
        }
    }
    if (!found) result.text = s.isCollapsed() ? QString() : controller.document().getPlainText(s.start(), s.end() - s.start());
    return result;
}

bool LinkText::isSelected(const Style& selectionStyle) { return linkValue(selectionStyle).has_value(); }

void LinkText::submit(RichController& controller) const {
    const TextSelection s = controller.selection();
    int start = s.start();
    int length = s.end() - s.start();
    if (linkValue(controller.getSelectionStyle())) {
        if (const Leaf* leaf = controller.document().querySegmentLeafNode(s.start()).leaf) {
            // The whole link: neighbours in the line that carry the same target.
            const Attribute* target = leaf->style().attribute("link");
            // Start and length grow together. With linked leaves at 4 and 6, each 2 long, and the
            // selection in the second, 6 and 2 become 4 and 4.
            start = leaf->documentOffset();
            length = leaf->length();
            for (const Node* n = leaf->previous(); n; n = n->previous()) {
                const Attribute* a = n->style().attribute("link");
                if (!a || !target || !(*a == *target)) break;
                start = n->documentOffset();
                length += n->length();
            }
            for (const Node* n = leaf->next(); n; n = n->next()) {
                const Attribute* a = n->style().attribute("link");
                if (!a || !target || !(*a == *target)) break;
                length += n->length();
            }
        }
    }
    controller.replaceText(start, length, text, std::nullopt);
    // Formatting comes second because its range is measured by the new text. A null value takes
    // the link off.
    controller.formatText(start, static_cast<int>(text.size()),
                          Attribute::link(link ? Json(link->toStdString()) : Json(nullptr)));
}

}  // namespace rich_text_editor::toolbar_link

/*
 * Gives tab builders a plain text fallback and a target id parser that does not throw on malformed
 * text.
 */
#include "core/registry/tab_content.h"

#include "protocol/uuid_value.h"

#include <QLabel>

namespace tessarine_studio {

TabContent tabMessage(const QString& text) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return TabContent{label, nullptr};
}

std::optional<tessarine_client::UuidValue> tabTargetId(const TabContentRequest& request) {
    try {
        return tessarine_client::UuidValue::parse(request.targetId.toStdString());
    } catch (const std::exception&) {
        // A parse failure becomes an empty result, so callers must check before use.
        return std::nullopt;
    }
}

}  // namespace tessarine_studio

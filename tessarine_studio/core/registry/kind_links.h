#pragma once

// What a link to a record on a research board or a mind map knows of the record's kind: the
// glyph of its card and the records the link picker offers. Filled by the kind's feature, so the
// boards name no kind they link to.

#include "protocol/uuid_value.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessarine_studio {

class ProviderContainer;

// One record the picker offers.
struct KindLinkTarget {
    QString kind;  // its kind's stored name: a source may offer its kind's parts (a chapter's scenes)
    QString id;
    QString title;
    std::optional<QString> type;  // the record's type where its kind has types ("character")
};

struct KindLinks {
    QString icon;        // the glyph of a link card to one of its records; empty: a broken link's
    QString pickerIcon;  // the glyph of its rows in the picker
    // The picker's heading over the records of `targets` ("Planning"); the picker lists its
    // sources by place, then as the kinds were added. A kind without targets is not offered.
    QString section;
    int place = 0;
    // The project's records to offer, read from what the providers hold now.
    std::function<std::vector<KindLinkTarget>(ProviderContainer&, const tessarine_client::UuidValue& projectId)>
        targets;
};

// The records of a list (none while it is not loaded) as targets of the kind, named by their
// names; typeOf gives a record's type where the kind has types.
template <typename Record>
std::vector<KindLinkTarget> kindLinkTargets(const QString& kind, const std::vector<Record>* records,
                                            std::function<std::optional<QString>(const Record&)> typeOf = {}) {
    std::vector<KindLinkTarget> out;
    if (!records) return out;
    for (const Record& r : *records)
        out.push_back({kind, QString::fromStdString(r.id.toString()), QString::fromStdString(r.name),
                       typeOf ? typeOf(r) : std::nullopt});
    return out;
}

}  // namespace tessarine_studio

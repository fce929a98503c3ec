#pragma once

// A planning category's list made from its provider's records: any record with an id, an
// optional folder id, a name and an optional thumbnail path.

#include "core/registry/kind_tree.h"
#include "core/state/async_value.h"

#include <QUuid>

#include <vector>

namespace tessarine_studio {

template <typename R>
TreePlanningList treePlanningList(const AsyncValue<std::vector<R>>& records) {
    auto text = [](const tessarine_client::UuidValue& id) { return id.toQUuid().toString(QUuid::WithoutBraces); };
    TreePlanningList list;
    list.settled = records.hasValue() || records.hasError();
    if (const auto* value = records.valueOrNull()) {
        list.items.reserve(value->size());
        for (const R& r : *value) {
            TreePlanningItem item;
            item.id = text(r.id);
            if (r.folderId) item.folderId = text(*r.folderId);
            item.name = QString::fromStdString(r.name);
            if (r.thumbnailPath) item.thumbnailPath = QString::fromStdString(*r.thumbnailPath);
            list.items.push_back(std::move(item));
        }
    }
    return list;
}

}  // namespace tessarine_studio

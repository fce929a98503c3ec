/*
 * Tracks the shown panel by id rather than position, so a rebuilt list that still has the active
 * id keeps its selection wherever that entry has moved.
 */
#include "features/writing_rail/editor_right_toolbar_model.h"

namespace tessarine_studio {

EditorRightToolbarModel::EditorRightToolbarModel(std::vector<QString> ids) : ids_(std::move(ids)) {
    if (!ids_.empty()) activeId_ = ids_.front();
}

void EditorRightToolbarModel::setIds(std::vector<QString> ids) { ids_ = std::move(ids); }

int EditorRightToolbarModel::activeIndex() const {
    for (int i = 0; i < static_cast<int>(ids_.size()); ++i)
        if (ids_[i] == activeId_) return i;
    // An empty list gives 0 as well, so check ids() before indexing.
    return 0;
}

bool EditorRightToolbarModel::highlighted(const QString& id) const { return panelOpen_ && id == activeId_; }

void EditorRightToolbarModel::tap(const QString& id) {
    activeId_ = id;
    panelOpen_ = true;
    collapsed_ = false;
}

}  // namespace tessarine_studio

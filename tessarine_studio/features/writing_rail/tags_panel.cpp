/*
 * Builds one rail panel whose widgets are made once in the constructor, while the two chip lists
 * in it are emptied and refilled by the callback given to the WidgetBinding. That callback watches
 * the scene's tags, the loaded project and the project's tags, and shows either the scene part or
 * a hint to select a scene. Chip clicks and the name field lead to submit, link and unlink, which
 * start a SceneTagActions task and do not touch the lists themselves. A failed task comes back
 * through a callback that fills the shared error label, which the next write or scene change
 * hides.
 */
#include "features/writing_rail/tags_panel.h"

#include "features/writing_rail/rail_layout.h"
#include "features/writing_rail/rail_providers.h"
#include "features/writing_rail/rail_style.h"
#include "features/writing_rail/scene_tag_actions.h"

#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/widget_binding.h"
#include "ui/components/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace tessarine_studio {

namespace {

// Chips wrap in rows of a few; enough for the panel's width.
constexpr int kChipsPerRow = 3;

// An empty iconName gives a plain text chip. With an icon, the right-to-left layout puts it after
// the text, where a remove cross is expected.
QPushButton* chip(const QString& text, const QString& iconName, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    if (!iconName.isEmpty()) {
        b->setIcon(materialIcon(iconName, railPx(14), kRailLightInk));
        b->setLayoutDirection(Qt::RightToLeft);
    }
    b->setStyleSheet(QStringLiteral("QPushButton { border-radius: %1px; padding: %2px %3px; }")
                         .arg(railPx(12))
                         .arg(railPx(3))
                         .arg(railPx(10)));
    return b;
}

// Calls make(i) once per index, in order, and before returning, so callers may pass a lambda that
// captures their locals by reference. A count of 0 adds no row.
template <typename Make>
void addChips(QVBoxLayout* layout, int count, Make make) {
    QHBoxLayout* row = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % kChipsPerRow == 0) {
            row = new QHBoxLayout;
            row->setSpacing(railPx(6));
            layout->addLayout(row);
        }
        row->addWidget(make(i));
        // The stretch closes each full row and the last one, keeping chips at the left instead of
        // spread out. With 4 chips, it follows i = 2 and i = 3, and the second row holds one chip.
        if (i % kChipsPerRow == kChipsPerRow - 1 || i == count - 1) row->addStretch(1);
    }
}

}  // namespace

TagsPanel::TagsPanel(const RailPanelContext& context, QWidget* parent) : RailPanel(parent), context_(context) {
    setObjectName(QStringLiteral("tagsPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(railPx(16), railPx(16), railPx(16), railPx(16));
    // The hint and scenePart_ share the outer layout; the render callback shows exactly one of
    // them.
    noScene_ = makeCentredMessage(QStringLiteral("Select a scene to manage tags"), this);
    outer->addWidget(noScene_);
    scenePart_ = new QWidget(this);
    auto* column = new QVBoxLayout(scenePart_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(railPx(10));
    column->addWidget(makeSectionLabel(QStringLiteral("Linked Tags"), scenePart_));
    linked_ = new QVBoxLayout;
    column->addLayout(linked_);
    column->addWidget(makeSectionLabel(QStringLiteral("Add Tag"), scenePart_));
    auto* addRow = new QHBoxLayout;
    field_ = new QLineEdit(scenePart_);
    field_->setObjectName(QStringLiteral("tagName"));
    field_->setPlaceholderText(QStringLiteral("Enter tag name..."));
    // Enter in the field and the add button both run submit, so its checks cover the two ways in.
    connect(field_, &QLineEdit::returnPressed, this, &TagsPanel::submit);
    auto* add = new QToolButton(scenePart_);
    add->setObjectName(QStringLiteral("addTag"));
    add->setToolTip(QStringLiteral("Add"));
    add->setIcon(materialIcon(QStringLiteral("add"), railPx(18), kRailLightInk));
    connect(add, &QToolButton::clicked, this, &TagsPanel::submit);
    addRow->addWidget(field_, 1);
    addRow->addWidget(add);
    column->addLayout(addRow);
    error_ = new QLabel(scenePart_);
    error_->setObjectName(QStringLiteral("tagError"));
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: #E57373;"));
    error_->hide();
    column->addWidget(error_);
    // The heading and the list sit in one widget so that both disappear together when no project
    // is loaded.
    othersSection_ = new QWidget(scenePart_);
    auto* othersColumn = new QVBoxLayout(othersSection_);
    othersColumn->setContentsMargins(0, 0, 0, 0);
    othersColumn->addWidget(makeSectionLabel(QStringLiteral("Existing Project Tags"), othersSection_));
    others_ = new QVBoxLayout;
    othersColumn->addLayout(others_);
    column->addWidget(othersSection_);
    column->addStretch(1);
    outer->addWidget(scenePart_);

    // Created last because the callback uses the widgets and layouts built above.
    binding_ = new WidgetBinding(this, *context_.container, [this](ConsumerRef& ref) {
        // Both lists are emptied before the first early return, so no path below can leave chips
        // from the previous scene or add a second set.
        clearRailLayout(linked_);
        clearRailLayout(others_);
        const bool hasScene = context_.sceneId.has_value();
        noScene_->setVisible(!hasScene);
        scenePart_->setVisible(hasScene);
        if (!hasScene) return;  // nothing is watched without a scene
        const auto tags = ref.watch(sceneTagsProvider(context_.sceneId));
        std::set<tessarine_client::UuidValue> linkedIds;
        // The busy bar appears only when there is no value yet. While a reload still carries the
        // earlier value, the chips stay on screen.
        if (tags.isLoading() && !tags.hasValue()) {
            auto* spinner = new QProgressBar(scenePart_);
            // Equal minimum and maximum make Qt draw a busy indicator instead of a percentage.
            spinner->setRange(0, 0);
            spinner->setFixedHeight(railPx(4));
            linked_->addWidget(spinner);
        } else if (tags.hasError()) {
            auto* label = new QLabel(QStringLiteral("Error: ") + tags.errorMessage(), scenePart_);
            label->setObjectName(QStringLiteral("linkedTagsError"));
            label->setWordWrap(true);
            linked_->addWidget(label);
        } else {
            const auto& list = *tags.valueOrNull();
            for (const auto& t : list) linkedIds.insert(t.id);
            if (list.empty()) {
                linked_->addWidget(new QLabel(QStringLiteral("No tags linked to this scene."), scenePart_));
            } else {
                addChips(linked_, static_cast<int>(list.size()), [&](int i) {
                    // The id and name are copied because the click handler outlives this callback
                    // and the list it reads from.
                    const auto id = list[i].id;
                    const QString name = QString::fromStdString(list[i].name);
                    QPushButton* b = chip(name, QStringLiteral("close"), scenePart_);
                    b->setObjectName(QStringLiteral("linkedTag"));
                    b->setToolTip(QStringLiteral("Remove"));
                    connect(b, &QPushButton::clicked, this, [this, id, name] { unlink(id, name); });
                    return b;
                });
            }
        }
        const auto project = ref.watch(initialLoadProvider);
        // Two things can be absent: the pointer is null until the load has a value, and the loaded
        // value may itself hold no project.
        const auto* current = project.valueOrNull();
        const bool hasProject = current && *current;
        othersSection_->setVisible(hasProject);
        if (!hasProject) return;
        const auto all = ref.watch(projectTagsProvider(OptionalId((*current)->id)));
        // Stricter than the linked list: a reload leaves this list empty even if an earlier value
        // exists, and an error shows no text here. The heading stays visible.
        if (all.isLoading() || all.hasError() || !all.valueOrNull()) return;
        // The pointers refer into the provider's list and are used only inside this callback; the
        // click handlers copy the id. With A and C linked and A, B, C in the project, only B is
        // offered.
        std::vector<const tessarine_client::SceneTag*> offered;
        for (const auto& t : *all.valueOrNull())
            if (!linkedIds.count(t.id)) offered.push_back(&t);
        if (offered.empty()) {
            others_->addWidget(new QLabel(QStringLiteral("No other project tags available."), othersSection_));
            return;
        }
        addChips(others_, static_cast<int>(offered.size()), [&](int i) {
            const auto id = offered[i]->id;
            QPushButton* b = chip(QString::fromStdString(offered[i]->name), QString(), othersSection_);
            b->setObjectName(QStringLiteral("projectTag"));
            connect(b, &QPushButton::clicked, this, [this, id] { link(id); });
            return b;
        });
    });
}

// The error is hidden because it spoke of the scene being left. A name already typed in the field
// is kept.
void TagsPanel::setScene(const std::optional<tessarine_client::UuidValue>& sceneId,
                         const std::optional<RailChapter>& chapter) {
    context_.sceneId = sceneId;
    context_.chapter = chapter;
    error_->hide();
    binding_->render();
}

// isHidden() reflects the label's own hide and show calls, so the text is reported even while a
// parent widget is not on screen.
QString TagsPanel::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void TagsPanel::showError(const QString& text) {
    error_->setText(text);
    error_->show();
}

// With an empty name, no scene or no loaded project it returns before changing anything, so the
// typed text stays in the field.
void TagsPanel::submit() {
    const QString name = field_->text();
    if (name.isEmpty() || !context_.sceneId) return;
    const auto* project = context_.container->read(initialLoadProvider).valueOrNull();
    if (!project || !*project) return;
    error_->hide();
    // The field is emptied at once, not on success, which lets the author type the next tag during
    // the write. The copy in name is what a failure puts back.
    field_->clear();
    // The task may finish after the panel is destroyed. QPointer then reads as null and the
    // callback does nothing.
    QPointer<TagsPanel> self(this);
    launch(QStringLiteral("TagsPanel"),
           SceneTagActions(*context_.container).createAndLinkTag((*project)->id, *context_.sceneId, name),
           [self, name](const QString& error) {
               if (!self) return;
               self->showError(QStringLiteral("Could not add tag: ") + error);
               // The name comes back unless the author has started typing another.
               if (self->field_->text().isEmpty()) self->field_->setText(name);
           });
}

// Run by a click on a project tag chip. The chip stays where it is until the binding renders
// again.
void TagsPanel::link(const tessarine_client::UuidValue& tagId) {
    if (!context_.sceneId) return;
    error_->hide();
    QPointer<TagsPanel> self(this);
    launch(QStringLiteral("TagsPanel"), SceneTagActions(*context_.container).addTagToScene(*context_.sceneId, tagId),
           [self](const QString& error) {
               if (self) self->showError(QStringLiteral("Could not add tag: ") + error);
           });
}

// Takes the same path as link with the removing action. Since no chip is taken away here, a
// failure needs no undo, just the message.
void TagsPanel::unlink(const tessarine_client::UuidValue& tagId, const QString& /*name*/) {
    if (!context_.sceneId) return;
    error_->hide();
    QPointer<TagsPanel> self(this);
    launch(QStringLiteral("TagsPanel"),
           SceneTagActions(*context_.container).removeTagFromScene(*context_.sceneId, tagId),
           [self](const QString& error) {
               if (self) self->showError(QStringLiteral("Could not remove tag: ") + error);
           });
}

}  // namespace tessarine_studio

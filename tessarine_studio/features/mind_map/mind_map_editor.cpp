#include "features/mind_map/mind_map_editor.h"

#include "features/boards/board_dialogs.h"
#include "features/boards/entity_links.h"
#include "features/mind_map/mind_map_actions.h"
#include "features/mind_map/mind_map_dialogs.h"
#include "features/mind_map/mind_map_mermaid.h"
#include "core/registry/note_commands.h"

#include "core/preferences/display_preferences.h"
#include "core/providers/project_providers.h"
#include "features/mind_map/mind_map_provider.h"
#include "core/registry/registries.h"
#include "core/registry/workspace_commands.h"
#include "core/services/thumbnail_service.h"
#include "core/state/guarded.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/material_icon.h"
#include "ui/components/record_tab_content.h"
#include "ui/components/shell_message.h"

#include "protocol/date_time.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace tessarine_studio {

using tessarine_client::MindMap;
using tessarine_client::UuidValue;

namespace {

const QColor kSoftInk(0x66, 0x6B, 0x88);
const QColor kDanger(0x8A, 0x4A, 0x4A);

std::string textOf(const MindMap& m) { return m.content.value_or(std::string()); }

std::optional<QDateTime> timeOf(const MindMap& m) {
    if (!m.updatedAt) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(m.updatedAt->toUtc().microsecondsSinceEpoch() / 1000);
}

}  // namespace

// ---- the editor ----

MindMapEditor::MindMapEditor(ProviderContainer& container, MindMap map, std::function<void()> onDeleted, QString tabId,
                             QWidget* parent)
    : QWidget(parent),
      container_(container),
      map_(std::move(map)),
      onDeleted_(std::move(onDeleted)),
      tabId_(std::move(tabId)),
      autosaveTimer_(makeQtAutosaveTimer()) {
    setObjectName(QStringLiteral("mindMapEditor"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("mindMapTopBar"));
    bar->setStyleSheet(QStringLiteral("#mindMapTopBar{background:#F7F7FC;}"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    auto* titleColumn = new QVBoxLayout;
    auto* titleRow = new QHBoxLayout;
    nameLabel_ = new QLabel;
    nameLabel_->setObjectName(QStringLiteral("mindMapName"));
    nameLabel_->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;color:#0A0B12;"));
    titleRow->addWidget(nameLabel_);
    auto* renameButton = new QToolButton;
    renameButton->setObjectName(QStringLiteral("mindMapRename"));
    renameButton->setIcon(materialIcon(QStringLiteral("edit"), 15, kSoftInk));
    renameButton->setToolTip(QStringLiteral("Rename"));
    renameButton->setAccessibleName(QStringLiteral("Rename"));
    renameButton->setAutoRaise(true);
    titleRow->addWidget(renameButton);
    titleRow->addStretch();
    titleColumn->addLayout(titleRow);
    lastSavedLabel_ = new QLabel;
    lastSavedLabel_->setStyleSheet(QStringLiteral("font-size:10px;"));
    titleColumn->addWidget(lastSavedLabel_);
    row->addLayout(titleColumn, 1);

    auto tool = [&](const char* icon, const char* tip, QColor color = QColor(0x26, 0x2A, 0x3C)) {
        auto* b = new QToolButton;
        b->setIcon(materialIcon(QLatin1String(icon), 20, color));
        b->setToolTip(QLatin1String(tip));
        b->setAccessibleName(QLatin1String(tip));
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    auto* png = tool("image", "Export as image (.png)");
    auto* mermaid = tool("download", "Export as Mermaid (.mmd)");
    auto* remove = tool("delete", "Delete mind map", kDanger);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color:#E3E4EE;"));
    row->addWidget(divider);
    spinner_ = new QLabel(QStringLiteral("Saving\u2026"));
    spinner_->setObjectName(QStringLiteral("mindMapSaving"));
    spinner_->hide();
    row->addWidget(spinner_);
    autoSave_ = new QCheckBox(QStringLiteral("Auto Save"));
    autoSave_->setStyleSheet(QStringLiteral("font-size:12px;color:#666B88;"));
    row->addWidget(autoSave_);
    saveButton_ = new QToolButton;
    saveButton_->setObjectName(QStringLiteral("mindMapSave"));
    saveButton_->setIcon(materialIcon(QStringLiteral("save"), 20, QColor(0x26, 0x2A, 0x3C)));
    saveButton_->setAutoRaise(true);
    row->addWidget(saveButton_);
    auto* help = tool("help_outline", "Mind map help", QColor(102, 107, 136, 178));
    auto* helpMenu = new QMenu(help);
    auto* tips = new QLabel;
    tips->setTextFormat(Qt::RichText);
    tips->setMaximumWidth(280);
    tips->setWordWrap(true);
    tips->setContentsMargins(12, 8, 12, 8);
    QString tipsText = QStringLiteral("<div style='font-size:13px;font-weight:bold;color:#0A0B12'>Mind map tips</div>");
    for (const char* tip :
         {"Double tap canvas to add node", "Double-click a node to edit \u2022 Enter to save",
          "Right-click a node to select its branch", "Arrow keys nudge the selected node \u2022 Shift for larger steps",
          "Ctrl/Cmd+Z to undo \u2022 Ctrl/Cmd+F to find a node",
          "Link a node to a character, scene or note, or convert a branch to a Note"})
        tipsText += QStringLiteral("<div style='font-size:12px;color:#666B88;margin-top:6px'>%1</div>")
                        .arg(QString::fromUtf8(tip).toHtmlEscaped());
    tips->setText(tipsText);
    auto* tipsAction = new QWidgetAction(helpMenu);
    tipsAction->setDefaultWidget(tips);
    tipsAction->setEnabled(false);
    helpMenu->addAction(tipsAction);
    help->setMenu(helpMenu);
    help->setPopupMode(QToolButton::InstantPopup);
    column->addWidget(bar);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#E3E4EE;"));
    column->addWidget(line);
    body_ = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_, 1);

    autoSave_->setChecked(container_.read(mindMapAutoSaveProvider));
    connect(autoSave_, &QCheckBox::toggled, this, [this](bool on) {
        container_.read(mindMapAutoSaveProvider.notifier()).setEnabled(on);
        if (on && dirty_) startAutosaveTimer();
        refreshBar();
    });
    connect(saveButton_, &QToolButton::clicked, this,
            [this] { launch(QStringLiteral("MindMapEditor"), saveMindMap(true)); });
    connect(png, &QToolButton::clicked, this, [this] { launch(QStringLiteral("MindMapEditor"), exportAsPng()); });
    connect(mermaid, &QToolButton::clicked, this,
            [this] { launch(QStringLiteral("MindMapEditor"), exportAsMermaid()); });
    connect(renameButton, &QToolButton::clicked, this, [this] { launch(QStringLiteral("MindMapEditor"), rename()); });
    connect(remove, &QToolButton::clicked, this, [this] {
        launch(QStringLiteral("MindMapEditor"), [](QPointer<MindMapEditor> self) -> QCoro::Task<void> {
            const bool confirmed = co_await ConfirmDeleteDialog::show(
                self, QStringLiteral("Delete Mind Map"),
                QStringLiteral("Are you sure you want to delete \"%1\"? This cannot be undone.")
                    .arg(QString::fromStdString(self->map_.name)));
            if (!confirmed || !self) co_return;
            try {
                co_await MindMapActions::deleteMindMap(self->container_, self->map_);
                if (self && self->onDeleted_) self->onDeleted_();
            } catch (...) {
                if (self)
                    self->showMessage(
                        QStringLiteral("Error deleting mind map: %1").arg(errorText(std::current_exception())));
            }
        }(QPointer<MindMapEditor>(this)));
    });
    load(map_);
    ownTexts_.reset(lastText_);
}

MindMapEditor::~MindMapEditor() = default;

void MindMapEditor::load(const MindMap& map) {
    autosaveTimer_->stop();
    map_ = map;
    ownTexts_.clear();
    chain_ = MindMapSaveChain::forMap(QString::fromStdString(map_.id.toString()));
    followChain();
    lastText_ = textOf(map);
    unreadable_.reset();
    try {
        content_ = lastText_.empty() ? MindMapContent{} : MindMapContent::deserialize(lastText_);
    } catch (const std::exception& e) {
        content_ = MindMapContent{};
        unreadable_ = QString::fromUtf8(e.what());
    }
    dirty_ = false;
    lastSaved_ = timeOf(map);
    ++version_;
    buildCanvas();
    refreshBar();
}

void MindMapEditor::followChain() {
    disconnect(chainChanges_);
    // A rename or move from the tree or the dialog: later saves carry it, and the bar shows it.
    chainChanges_ = connect(chain_.get(), &MindMapSaveChain::changed, this, [this](const MindMapRecordChange& change) {
        change(map_);
        refreshBar();
    });
}

void MindMapEditor::buildCanvas() {
    delete canvas_;
    delete errorView_;
    errorView_ = nullptr;
    if (unreadable_) {
        // Never an empty map in its place: saving that would lose the map.
        errorView_ =
            new QLabel(QStringLiteral("This mind map cannot be opened: its content is damaged (%1). It has not been "
                                      "changed; nothing is saved over it.")
                           .arg(*unreadable_));
        errorView_->setObjectName(QStringLiteral("mindMapErrorView"));
        errorView_->setWordWrap(true);
        errorView_->setAlignment(Qt::AlignCenter);
        errorView_->setStyleSheet(QStringLiteral("color:#8A4A4A;font-size:14px;padding:40px;"));
        body_->layout()->addWidget(errorView_);
        return;
    }
    QPointer<MindMapEditor> self(this);
    MindMapCanvasServices services;
    services.pickEntity = [self]() -> QCoro::Task<std::optional<MindMapEntityTarget>> {
        if (!self) co_return std::nullopt;
        const auto target = co_await showEntityLinkPicker(self, self->container_);
        if (!target) co_return std::nullopt;
        co_return MindMapEntityTarget{target->entityKind, target->entityId, target->entityTitle, target->worldNodeType};
    };
    services.openEntity = [self](const MindMapNode& node) {
        if (self) self->openLinkedEntity(node);
    };
    services.createOutlineNote = [self](QString title, std::string delta) -> QCoro::Task<void> {
        if (!self) co_return;
        co_await self->createOutlineNote(std::move(title), std::move(delta));
    };
    services.confirmDelete = [self](MindMapDeleteQuestion q) -> QCoro::Task<bool> {
        if (!self) co_return false;
        co_return co_await ConfirmDeleteDialog::show(self, q.title, q.message);
    };
    canvas_ = new MindMapCanvasView(
        content_, [this](MindMapContent&) { onCanvasChanged(); }, std::move(services));
    body_->layout()->addWidget(canvas_);
}

void MindMapEditor::setMap(const MindMap& map) {
    if (map.id != map_.id) {
        // The old map's unsaved work goes out first, as values: the chain does not need us.
        if (dirty_ && !unreadable_)
            launch(
                QStringLiteral("MindMapEditor"),
                [](std::shared_ptr<MindMapSaveChain> chain, ProviderContainer& c, MindMap record) -> QCoro::Task<void> {
                    try {
                        co_await chain->save(c, std::move(record));
                    } catch (...) {
                    }
                }(chain_, container_, recordToSave()));
        load(map);
        ownTexts_.reset(lastText_);
        return;
    }
    if (dirty_ || saving_) return;  // unsaved work is never replaced
    const std::string stored = textOf(map);
    bool same = false;
    if (unreadable_) {
        same = stored == lastText_;
    } else {
        // Compared as read, so a text that differs only in form keeps the canvas and its history.
        try {
            same = stored.empty() ? content_.nodes.empty() && content_.links.empty()
                                  : MindMapContent::deserialize(stored).serialize() == content_.serialize();
        } catch (...) {
            same = false;
        }
    }
    if (!same) return load(map);
    const auto thumbnail = map_.thumbnailPath;
    map_ = map;
    if (!map_.thumbnailPath) map_.thumbnailPath = thumbnail;
    lastText_ = stored;
    refreshBar();
}

bool MindMapEditor::isOwnText(const std::optional<std::string>& stored) const {
    return ownTexts_.holds(stored.value_or(std::string()));
}

void MindMapEditor::onCanvasChanged() {
    if (!dirty_) {
        dirty_ = true;
        refreshBar();
    }
    startAutosaveTimer();
}

void MindMapEditor::startAutosaveTimer() {
    autosaveTimer_->stop();
    if (!container_.read(mindMapAutoSaveProvider)) return;
    autosaveTimer_->start(std::chrono::seconds(std::max(1, container_.read(autoSaveDelayProvider))), [this] {
        if (dirty_) launch(QStringLiteral("MindMapEditor"), saveMindMap(false));
    });
}

void MindMapEditor::refreshBar() {
    nameLabel_->setText(QString::fromStdString(map_.name));
    if (lastSaved_) {
        const QTime t = lastSaved_->toLocalTime().time();
        lastSavedLabel_->setText(QStringLiteral("Last saved: %1:%2:%3")
                                     .arg(t.hour())
                                     .arg(t.minute(), 2, 10, QLatin1Char('0'))
                                     .arg(t.second(), 2, 10, QLatin1Char('0')));
    }
    lastSavedLabel_->setVisible(lastSaved_.has_value());
    spinner_->setVisible(saving_);
    autoSave_->setVisible(!saving_);
    saveButton_->setVisible(!saving_);
    if (unreadable_) {
        saveButton_->setToolTip(QStringLiteral("No unsaved changes"));
        saveButton_->setEnabled(false);
    } else if (autoSave_->isChecked()) {
        saveButton_->setToolTip(QStringLiteral("Auto Save is on"));
        saveButton_->setEnabled(false);
    } else if (dirty_) {
        saveButton_->setToolTip(QStringLiteral("Save"));
        saveButton_->setEnabled(true);
    } else {
        saveButton_->setToolTip(QStringLiteral("No unsaved changes"));
        saveButton_->setEnabled(false);
    }
    saveButton_->setAccessibleName(saveButton_->toolTip());
}

void MindMapEditor::showMessage(const QString& text) {
    Q_EMIT message(text);
    showShellMessage(this, text);
}

MindMap MindMapEditor::recordToSave() const {
    MindMap record = map_;
    record.content = content_.serialize();
    record.nodeCount = std::int64_t(content_.nodes.size());
    record.updatedAt = tessarine_client::DateTime::now();
    return record;
}

QCoro::Task<void> MindMapEditor::saveMindMap(bool showSnackBar) {
    if (unreadable_) co_return;  // the stored text stays as it is
    QPointer<MindMapEditor> self(this);
    dirty_ = false;
    saving_ = true;
    ++activeSaves_;
    autosaveTimer_->stop();
    refreshBar();
    const MindMap record = recordToSave();
    const std::string text = *record.content;
    ownTexts_.note(text);
    const QDateTime now = QDateTime::currentDateTime();
    std::shared_ptr<MindMapSaveChain> chain = chain_;
    try {
        co_await chain->save(container_, record);
        if (!self) co_return;
        if (record.id == map_.id) {
            map_.content = text;
            map_.nodeCount = record.nodeCount;
            map_.updatedAt = record.updatedAt;
            lastText_ = text;
            lastSaved_ = now;
            captureThumbnail(showSnackBar);
            if (showSnackBar) showMessage(QStringLiteral("Mind map saved"));
        }
    } catch (...) {
        if (!self) co_return;
        if (record.id == map_.id) {
            dirty_ = true;
            showMessage(QStringLiteral("Error saving mind map: %1").arg(errorText(std::current_exception())));
        }
    }
    if (--activeSaves_ > 0) co_return;
    saving_ = false;
    refreshBar();
    Q_EMIT savesIdle();
}

QCoro::Task<void> MindMapEditor::flushPendingSaves() {
    autosaveTimer_->stop();
    if (unreadable_) co_return;  // nothing is ever written over damaged content
    std::shared_ptr<MindMapSaveChain> chain = chain_;
    if (dirty_) {
        // Queued behind a save under way, with the newest content.
        co_await saveMindMap(false);
        co_return;
    }
    co_await chain->idle();
}

void MindMapEditor::captureThumbnail(bool force) {
    if (!canvas_) return;
    QPointer<MindMapEditor> self(this);
    auto onUploaded = std::function<void(const QString&)>([self](const QString& path) {
        if (!self) return;
        self->map_.thumbnailPath = path.toStdString();
        MindMap saved = self->map_;
        saved.content = self->lastText_;
        self->ownTexts_.note(self->lastText_);
        launch(QStringLiteral("MindMapEditor"),
               self->chain_->saveThumbnail(self->container_, std::move(saved), path.toStdString()));
    });
    launch(QStringLiteral("MindMapEditor"),
           ThumbnailService::instance().capture(QString::fromStdString(map_.id.toString()),
                                                QPointer<QWidget>(canvas_->surface()), onUploaded, force));
}

QCoro::Task<bool> MindMapEditor::writeExport(QString title, QString suggested, QString extension, QByteArray bytes) {
    const QString path = fileDialogs().savePath(this, title, suggested, QStringList{extension});
    if (path.isEmpty()) co_return false;  // cancelled
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        showMessage(
            QStringLiteral("Error exporting mind map: could not write \"%1\": %2").arg(path, file.errorString()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> MindMapEditor::exportAsPng() {
    std::optional<QByteArray> png;
    try {
        if (canvas_) png = ThumbnailService::capturePng(QPointer<QWidget>(canvas_->surface()), 2.0);
    } catch (...) {
        png.reset();
    }
    if (!png) {
        showMessage(QStringLiteral("Could not capture the canvas."));
        co_return;
    }
    QString base = mindMapExportBaseName(QString::fromStdString(map_.name));
    if (base.isEmpty()) base = QStringLiteral("Mind Map");
    QPointer<MindMapEditor> self(this);
    const bool written = co_await writeExport(QStringLiteral("Export as PNG"), base + QStringLiteral(".png"),
                                              QStringLiteral("png"), *png);
    if (self && written) showMessage(QStringLiteral("Exported \"%1.png\" successfully.").arg(base));
}

QCoro::Task<void> MindMapEditor::exportAsMermaid() {
    const QString text = buildMindMapMermaid(content_, QString::fromStdString(map_.name));
    QString base = mindMapExportBaseName(QString::fromStdString(map_.name));
    if (base.isEmpty()) base = QStringLiteral("Mind Map");
    QPointer<MindMapEditor> self(this);
    const bool written = co_await writeExport(QStringLiteral("Export as Mermaid"), base + QStringLiteral(".mmd"),
                                              QStringLiteral("mmd"), text.toUtf8());
    if (self && written) showMessage(QStringLiteral("Exported \"%1.mmd\" successfully.").arg(base));
}

QCoro::Task<void> MindMapEditor::rename() {
    QPointer<MindMapEditor> self(this);
    MindMap record = map_;
    record.content = lastText_;  // the rename carries the saved content, never unsaved work
    ownTexts_.note(lastText_);
    const auto renamed = co_await showRenameMindMapDialog(this, container_, record);
    if (!self || !renamed || !*renamed) co_return;
    map_.name = record.name;  // only after the save succeeded
    refreshBar();
}

QCoro::Task<void> MindMapEditor::createOutlineNote(QString title, std::string delta) {
    QPointer<MindMapEditor> self(this);
    const auto* make = registries(container_).command(commands::makeOutlineNote);
    if (!make) {
        showMessage(QStringLiteral("Notes are not available, so the branch was not converted."));
        co_return;
    }
    try {
        const KindLinkTarget created = co_await (*make)(container_, map_.projectId, title, std::move(delta));
        if (!self) co_return;
        if (const auto* open = registries(container_).command(commands::openWorkspaceTab))
            (*open)(container_, created.kind, created.id.toLower(), created.title);
        showMessage(QStringLiteral("Created note \"%1\"").arg(title));
    } catch (...) {
        if (self) showMessage(QStringLiteral("Error creating note: %1").arg(errorText(std::current_exception())));
    }
}

void MindMapEditor::openLinkedEntity(const MindMapNode& node) {
    const Registries& table = registries(container_);
    const KindSpec* linked = node.entityKind ? table.kind(*node.entityKind) : nullptr;
    if (!linked || !node.entityId) return;
    const QString* kind = &linked->storedName;
    // A stored id that is no UUID opens nothing rather than a tab of no record.
    try {
        (void)UuidValue::parse(node.entityId->toStdString());
    } catch (...) {
        return;
    }
    const QString title = node.entityTitle.value_or(QStringLiteral("Untitled"));
    if (node.worldNodeType) {
        if (const auto* open = table.command(commands::openTypedWorkspaceTab)) {
            (*open)(container_, *kind, node.entityId->toLower(), title, *node.worldNodeType);
            return;
        }
    }
    if (const auto* open = table.command(commands::openWorkspaceTab))
        (*open)(container_, *kind, node.entityId->toLower(), title);
}

// ---- the tab ----

TabContent makeMindMapTabContent(ProviderContainer& container, UuidValue projectId, UuidValue mapId, QString tabId) {
    RecordTabEditor<MindMap, MindMapEditor> editorKind;
    editorKind.notFound = QStringLiteral("Mind map not found");
    editorKind.make = [&container, tabId](const MindMap& map, std::function<void()> onDeleted, QWidget* parent) {
        return new MindMapEditor(container, map, std::move(onDeleted), tabId, parent);
    };
    editorKind.reload = [](MindMapEditor& editor, const MindMap& map) { editor.setMap(map); };
    // The list's fresh copy of the map is this editor's own write, however late the server's
    // notice of it came: the editor keeps its canvas and its undo history.
    editorKind.entityType = "mindMap";
    editorKind.isOwnCopy = [](const MindMapEditor& editor, const MindMap& map) { return editor.isOwnText(map.content); };
    return makeRecordTabContent<MindMap, MindMapEditor>(container,
                                                        mindMapsProvider(std::optional<UuidValue>(projectId)), mapId,
                                                        std::move(tabId), std::move(editorKind));
}

}  // namespace tessarine_studio

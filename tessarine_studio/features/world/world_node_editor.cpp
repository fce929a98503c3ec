/*
 * Builds the tab in which a world node is edited: its name, template, template fields, tags and
 * notes, plus the scenes that mention it. Edits go straight into a WorldNodeEditorState, and the
 * signals of that state call the show methods, which refill their part of the form from it. A
 * stacked layout shows a progress bar until the state has a node, then the form. The tab handle at
 * the end gives the workspace access to unsaved changes and tells live reload whether fresh data
 * came from this editor.
 */
#include "features/world/world_node_editor.h"
#include "ui/components/menu_text.h"

#include "core/providers/live_reload_tabs.h"
#include "core/providers/project_providers.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "features/manuscript/spell_checked_rich_editor.h"
#include "features/world/tag_editor.h"
#include "features/world/template_dialogs.h"
#include "features/world/world_builder_provider.h"
#include "features/world/wrap_layout.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/markdown/markdown_note.h"
#include "ui/components/material_icon.h"
#include "ui/theme/tessarine_colors.h"

#include "controller/rich_controller.h"
#include "l10n/rich_localizations.h"
#include "toolbar/simple_toolbar.h"

#include "protocol/definitions/project_record.h"
#include "ui/theme/theme_fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::UuidValue;
using tessarine_client::WorldNodeTemplateField;
using tessarine_client::WorldNodeType;
namespace rte = rich_text_editor;

namespace {

const QColor kEditorBackground{0xF7, 0xF7, 0xFC};

// The text is put in capitals here once, not by the font. Code that later calls setText on the
// label must pass capitals itself, as showNode and showFields do.
QLabel* smallCaps(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text.toUpper(), parent);
    QFont f = label->font();
    setScaledSize(f, f, 0.8);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, TessarineColors::softInk);
    label->setPalette(p);
    return label;
}

// A section: its title in capitals with a thin line filling the row, then the content.
QWidget* section(QLabel*& title, const QString& text, QWidget* content, QWidget* parent) {
    // The title label goes back through the reference so that the caller can change its text
    // later. The fields section needs this, because its title is the name of the selected
    // template.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    title = smallCaps(text, box);
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E2E2EA;"));
    row->addWidget(title);
    row->addWidget(line, 1);
    column->addLayout(row);
    // The box takes ownership, so callers may pass content that was created without a parent.
    content->setParent(box);
    column->addWidget(content);
    return box;
}

// Switches off the buttons the notes do not offer; whatever is not named here keeps the default of
// the toolbar's configuration.
rte::RichSimpleToolbarConfig notesToolbarConfig() {
    rte::RichSimpleToolbarConfig c;
    c.showUndo = false;
    c.showRedo = false;
    c.showFontFamily = false;
    c.showFontSize = false;
    c.showTextColor = false;
    c.showBackgroundColor = false;
    c.showInlineCode = false;
    c.showSubscript = false;
    c.showSuperscript = false;
    c.showAlignment = false;
    c.showHeaderStyle = false;
    c.showCodeBlock = false;
    c.showQuote = false;
    c.showSearch = false;
    return c;
}

}  // namespace

// The node and tab ids are used only when no state is passed in; a given state brings its own. The
// state has to exist before the body runs, because the toolbar, the notes editor and the
// connections below are all bound to it.
WorldNodeEditor::WorldNodeEditor(ProviderContainer& container, UuidValue nodeId, QString tabId,
                                 std::unique_ptr<WorldNodeEditorState> state, QWidget* parent)
    : QWidget(parent),
      container_(container),
      state_(state ? std::move(state)
                   : std::make_unique<WorldNodeEditorState>(container, std::move(nodeId), std::move(tabId))) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kEditorBackground);
    setPalette(pal);
    // Pages are picked by index: the waiting page is added first and is 0, the form is 1. showNode
    // relies on this order.
    stack_ = new QStackedLayout(this);
    auto* progress = new QProgressBar(this);
    // Equal minimum and maximum make Qt draw a busy indicator instead of a percentage.
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    auto* waiting = new QWidget(this);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(progress, 0, Qt::AlignCenter);
    stack_->addWidget(waiting);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; the scroll area takes ownership in setWidget, once the form is
    // filled.
    detail_ = new QWidget;
    detail_->setAutoFillBackground(true);
    detail_->setPalette(pal);
    auto* column = new QVBoxLayout(detail_);
    column->setContentsMargins(28, 28, 28, 48);
    column->setSpacing(28);

    // Header row.
    auto* header = new QHBoxLayout;
    typeIcon_ = new QLabel(detail_);
    typeIcon_->setFixedSize(44, 44);
    typeIcon_->setAlignment(Qt::AlignCenter);
    // The icon's background is the highlight colour at alpha 36 of 255, about 14 percent, so the
    // icon drawn in the full colour stands out on it.
    const QColor accent = palette().color(QPalette::Highlight);
    typeIcon_->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,36); border-radius: 10px;")
                                 .arg(accent.red())
                                 .arg(accent.green())
                                 .arg(accent.blue()));
    auto* titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(2);
    typeLabel_ = smallCaps(QString(), detail_);
    name_ = new QLineEdit(detail_);
    name_->setObjectName(QStringLiteral("nodeName"));
    name_->setFrame(false);
    QFont big = name_->font();
    big.setPointSize(22);
    big.setBold(true);
    name_->setFont(big);
    name_->setStyleSheet(QStringLiteral("background: transparent;"));
    titleColumn->addWidget(typeLabel_);
    titleColumn->addWidget(name_);
    auto* manage = new QToolButton(detail_);
    manage->setIcon(materialIcon(QStringLiteral("tune"), 20, TessarineColors::ink));
    manage->setToolTip(QStringLiteral("Manage Templates"));
    manage->setAutoRaise(true);
    manage_ = manage;
    templateBox_ = new QWidget(detail_);
    auto* templateColumn = new QVBoxLayout(templateBox_);
    templateColumn->setContentsMargins(0, 0, 0, 0);
    templateColumn->setSpacing(2);
    templateColumn->addWidget(smallCaps(QStringLiteral("Template"), templateBox_));
    templateChoice_ = new QComboBox(templateBox_);
    templateChoice_->setObjectName(QStringLiteral("templateChoice"));
    templateChoice_->setFixedWidth(150);
    templateColumn->addWidget(templateChoice_);
    save_ = new DialogActionButton(QStringLiteral("Save"), DialogActionButton::Kind::primary);
    save_->setParent(detail_);
    header->addWidget(typeIcon_);
    header->addLayout(titleColumn, 1);
    header->addWidget(manage);
    header->addWidget(templateBox_);
    header->addWidget(save_);
    column->addLayout(header);

    folderHint_ = new QLabel(detail_);
    folderHint_->setText(QStringLiteral("Folder — drag nodes here to organise them."));
    column->addWidget(folderHint_);

    // Sections of a node that is not a folder.
    sections_ = new QWidget(detail_);
    auto* sectionColumn = new QVBoxLayout(sections_);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    sectionColumn->setSpacing(28);
    auto* fields = new QWidget;
    fieldsLayout_ = new QVBoxLayout(fields);
    fieldsLayout_->setContentsMargins(0, 0, 0, 0);
    fieldsLayout_->setSpacing(12);
    // The title starts empty; showFields sets it whenever a template with fields is selected.
    fieldsSection_ = section(fieldsTitle_, QString(), fields, sections_);
    sectionColumn->addWidget(fieldsSection_);
    // The sections below have fixed titles, so each call overwrites this pointer and nobody reads
    // it. The labels belong to their section boxes.
    QLabel* ignored = nullptr;
    // Starts without tags. Changes made in the widget reach the state through this callback;
    // showNode and tagsChanged bring the state's tags back to the widget.
    tags_ = new WorldNodeTagEditor({}, [this](std::vector<std::string> tags) { state_->setTags(std::move(tags)); });
    sectionColumn->addWidget(section(ignored, QStringLiteral("Tags"), tags_, sections_));
    scenesBox_ = new QWidget;
    scenesLayout_ = new WrapLayout(scenesBox_, 6, 6);
    sectionColumn->addWidget(section(ignored, QStringLiteral("Appears In"), scenesBox_, sections_));
    auto* notesBox = new QFrame;
    notesBox->setFrameShape(QFrame::StyledPanel);
    notesBox->setFixedHeight(340);
    auto* notesColumn = new QVBoxLayout(notesBox);
    notesColumn->setContentsMargins(0, 0, 0, 0);
    notesColumn->setSpacing(0);
    // The toolbar's texts, also where the editor stands outside the studio's window.
    rte::installRichLocalizations(notesBox, rte::RichLocale(QStringLiteral("en"), QStringLiteral("US")));
    // The toolbar and the editor below share the state's notes controller, so formatting chosen in
    // one applies to the text shown in the other, with no copying between widget and state.
    auto* toolbar = new rte::RichSimpleToolbar(state_->notes(), notesToolbarConfig(), notesBox);
    auto* divider = new QFrame(notesBox);
    divider->setFrameShape(QFrame::HLine);
    auto* notesEditor = new SpellCheckedRichEditor(state_->notes(), rte::RichEditorConfig{}, nullptr, notesBox);
    notesEditor->setObjectName(QStringLiteral("nodeNotes"));
    toolbar->attachShortcuts(*notesEditor);
    notesEditor_ = notesEditor;
    notesColumn->addWidget(toolbar);
    notesColumn->addWidget(divider);
    notesColumn->addWidget(notesEditor, 1);
    sectionColumn->addWidget(section(ignored, QStringLiteral("Notes"), notesBox, sections_));
    column->addWidget(sections_);
    column->addStretch(1);
    scroll->setWidget(detail_);
    stack_->addWidget(scroll);

    // textEdited is emitted for the user's typing but not for setText, so filling the field in
    // showNode does not come back to the state as an edit.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { state_->setName(text); });
    connect(manage, &QToolButton::clicked, this,
            [this] { launch(QStringLiteral("WorldNodeEditor"), openTemplateManager()); });
    // activated is emitted only when the user picks an entry. With currentIndexChanged, the
    // clearing and refilling in showTemplates would select templates by itself.
    connect(templateChoice_, &QComboBox::activated, this, [this](int index) {
        const QString id = templateChoice_->itemData(index).toString();
        // The "None" entry carries no id and clears the selection; other ids travel through the
        // combo box as text and are parsed back here.
        state_->selectTemplate(id.isEmpty() ? std::nullopt
                                            : std::optional<UuidValue>(UuidValue::parse(id.toStdString())));
    });
    connect(save_, &QPushButton::clicked, this,
            [this] { launch(QStringLiteral("WorldNodeEditor"), state_->saveNode()); });
    connect(state_.get(), &WorldNodeEditorState::loaded, this, &WorldNodeEditor::showNode);
    // The fields come from the selected template, so a change in the templates has to redraw both
    // the list and the fields.
    connect(state_.get(), &WorldNodeEditorState::templatesChanged, this, [this] {
        showTemplates();
        showFields();
    });
    connect(state_.get(), &WorldNodeEditorState::scenesChanged, this, &WorldNodeEditor::showScenes);
    connect(state_.get(), &WorldNodeEditorState::tagsChanged, this, [this] { tags_->setTags(state_->tags()); });
    connect(state_.get(), &WorldNodeEditorState::dirtyChanged, this, &WorldNodeEditor::showSaveButton);
    connect(state_.get(), &WorldNodeEditorState::savingChanged, this, &WorldNodeEditor::showSaveButton);
    // Sets the button once by hand, since no signal has arrived yet.
    showSaveButton();
    // A state that was passed in may already have its node, and then the form is shown at once.
    // Otherwise the progress bar stays until loaded is emitted.
    if (state_->node()) showNode();
    else launch(QStringLiteral("WorldNodeEditor"), state_->load());
}

// Members are destroyed after this body but before the QWidget base deletes its children, so
// without this step the child widgets would outlive state_. Only direct children are listed: each
// deletes its own descendants, and listing those too would delete them twice.
WorldNodeEditor::~WorldNodeEditor() {
    // The toolbar and the text view listen to the state's document: they go first.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

// Refills the whole form from the state and then switches from the progress bar to it. Does
// nothing while the state has no node.
void WorldNodeEditor::showNode() {
    const auto& node = state_->node();
    if (!node) return;
    const bool folder = state_->isFolder();
    typeIcon_->setPixmap(
        materialIcon(worldNodeTypeIconName(node->type), 24, palette().color(QPalette::Highlight)).pixmap(24, 24));
    typeLabel_->setText(worldNodeTypeLabel(node->type).toUpper());
    // setText moves the caret to the end and clears the undo history, so it is skipped when the
    // text already matches.
    if (name_->text() != state_->name()) name_->setText(state_->name());
    manage_->setVisible(!folder);
    folderHint_->setVisible(folder);
    sections_->setVisible(!folder);
    tags_->setTags(state_->tags());
    showTemplates();
    showFields();
    showScenes();
    stack_->setCurrentIndex(1);
}

// Rebuilds the choice from the state. The box is hidden for folders and when the type has no
// templates.
void WorldNodeEditor::showTemplates() {
    const auto& templates = state_->templates();
    templateBox_->setVisible(!state_->isFolder() && !templates.empty());
    templateChoice_->clear();
    templateChoice_->addItem(QStringLiteral("None"), QString());
    QFont italic = templateChoice_->font();
    italic.setItalic(true);
    templateChoice_->setItemData(0, italic, Qt::FontRole);
    // Index 0 is "None" and stays current if no template matches. With templates A and B and B
    // selected, the count is 3 once B is added, so current becomes 2.
    int current = 0;
    for (const auto& t : templates) {
        templateChoice_->addItem(QString::fromStdString(t.name),
                                 t.id ? QString::fromStdString(t.id->toString()) : QString());
        if (state_->selectedTemplate() && state_->selectedTemplate()->id == t.id)
            current = templateChoice_->count() - 1;
    }
    templateChoice_->setCurrentIndex(current);
}

// Recreates the inputs from the selected template and the state's stored values. Existing inputs
// are thrown away, so caret and focus in them are lost on each call.
void WorldNodeEditor::showFields() {
    // takeAt hands over the layout item but leaves the widget with its parent, so both have to be
    // removed. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = fieldsLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->setParent(nullptr);  // out of the tree at once; deleted once its signal has returned
            w->deleteLater();
        }
        delete item;
    }
    const auto& selected = state_->selectedTemplate();
    // The old inputs are already gone at this point, so a folder, no selection or a template
    // without fields leaves the section empty and hidden.
    const bool shown = !state_->isFolder() && selected && !selected->fields.empty();
    fieldsSection_->setVisible(shown);
    if (!shown) return;
    fieldsTitle_->setText(QString::fromStdString(selected->name).toUpper());
    const std::string nodeId = state_->node() ? state_->node()->id.toString() : std::string();
    for (const WorldNodeTemplateField& field : selected->fields) {
        // Copied because the handlers below capture it by value and run long after this loop's
        // reference into the template may have ended.
        const std::string key = field.name;
        const auto found = state_->extraFields().find(key);
        // A field without a stored value is shown as empty text; it is not added to the state
        // until the user changes it.
        const QString value = found != state_->extraFields().end() ? QString::fromStdString(found->second) : QString();
        const QString label = QString::fromStdString(field.label);
        QWidget* input = nullptr;
        if (field.fieldType == "checkbox") {
            auto* box = new QCheckBox(menuText(label));
            // Checkbox values are stored as the texts "true" and "false"; a missing or different
            // text shows as unchecked. The value is set before connecting, because toggled also
            // fires for changes made by code and would write it back as an edit.
            box->setChecked(value == QStringLiteral("true"));
            connect(box, &QCheckBox::toggled, this,
                    [this, key](bool on) { state_->setFieldValue(key, on ? "true" : "false"); });
            input = box;
        } else if (field.fieldType == "multiline") {
            // Rendered Markdown until clicked; the raw text while editing.
            MarkdownNoteStyle style;
            style.fontSize = 12;
            style.minLines = 6;
            style.placeholder = QStringLiteral("Click to add ") + label.toLower() + QStringLiteral("…");
            auto* edit = new MarkdownTextField(value, label, std::move(style));
            edit->setAccessibleName(label);
            connect(edit, &MarkdownTextField::changed, this,
                    [this, key](const QString& text) { state_->setFieldValue(key, text.toStdString()); });
            input = edit;
        } else {
            // Takes "number" and every type not handled above, so an unknown type still gets a
            // plain text line.
            auto* edit = new QLineEdit(value);
            TessarineDialog::inputDecoration(label).applyTo(edit);
            // This is a hint for input methods such as on-screen keyboards. The value is stored as
            // the text typed, without conversion to a number.
            if (field.fieldType == "number") edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            connect(edit, &QLineEdit::textEdited, this,
                    [this, key](const QString& text) { state_->setFieldValue(key, text.toStdString()); });
            input = edit;
        }
        // Names the input after node and field: key "age" on node N gives "N_age", which keeps
        // equal fields of different nodes apart.
        input->setObjectName(QString::fromStdString(nodeId + "_" + key));
        // The checkbox and the Markdown field carry their label themselves.
        if (field.fieldType != "checkbox" && field.fieldType != "multiline") {
            auto* caption = new QLabel(label);
            fieldsLayout_->addWidget(caption);
        }
        fieldsLayout_->addWidget(input);
    }
}

// Rebuilds the row of scene labels from the state. They are plain labels without handlers, so
// nothing flows back from here.
void WorldNodeEditor::showScenes() {
    while (QLayoutItem* item = scenesLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->setParent(nullptr);  // out of the tree at once; deleted once its signal has returned
            w->deleteLater();
        }
        delete item;
    }
    const auto& scenes = state_->mentionedScenes();
    // The clearing above comes first, so this hint replaces old chips when the last mention
    // disappears.
    if (scenes.empty()) {
        scenesLayout_->addWidget(new QLabel(QStringLiteral("Not yet detected in any scene."), scenesBox_));
        return;
    }
    for (const auto& scene : scenes) {
        auto* chip = new QLabel(scenesBox_);
        // The style sheet below selects by this name; change both together or the chip loses its
        // look.
        chip->setObjectName(QStringLiteral("sceneChip"));
        chip->setText(QStringLiteral("▤ ") + QString::fromStdString(scene.title));
        chip->setStyleSheet(
            QStringLiteral("#sceneChip { background: #ECECF4; border-radius: 8px; padding: 3px 8px; }"));
        scenesLayout_->addWidget(chip);
    }
}

// Connected to both dirtyChanged and savingChanged, because either can change the result. With
// unsaved changes and a save running, the button is disabled and shows loading; when the save ends
// with changes left, it can be clicked again.
void WorldNodeEditor::showSaveButton() {
    save_->setEnabled(state_->isDirty() && !state_->isSaving());
    save_->setLoading(state_->isSaving());
}

QCoro::Task<void> WorldNodeEditor::openTemplateManager() {
    // Two levels can be empty: the provider may have no value yet, or its value may hold no
    // project. Either way the manager does not open.
    const auto* project = container_.read(initialLoadProvider).valueOrNull();
    if (!project || !*project || !state_->node()) co_return;
    // The tab can be closed while the dialog is open, which would destroy this editor during the
    // co_await. The guarded pointer then becomes null.
    QPointer<WorldNodeEditor> self(this);
    const WorldNodeType type = state_->node()->type;
    co_await WorldNodeTemplateManager::show(this, container_, (*project)->id, type);
    // self must be tested first, since reading state_ goes through this.
    if (!self || !state_->node()) co_return;
    // Reads type and template from the node again instead of using the copy made earlier, as the
    // node may have changed while the dialog was open.
    co_await state_->loadTemplatesForType(state_->node()->type, state_->node()->templateId);
}

namespace {

// The tab's handle for the workspace; it also tells live reload when the project's fresh copy of
// the node is this editor's own write, however late the server's notice of it came, so the
// editor keeps its fields, caret and undo.
class WorldNodeTabHandle final : public TabEditorHandle, public LiveReloadAware {
public:
    WorldNodeTabHandle(WorldNodeEditor* editor, ProviderContainer& container)
        : editor_(editor), container_(container) {}
    // Answers false once the editor is gone, since nothing is left to save.
    bool hasUnsavedChanges() const override { return editor_ && editor_->state().hasUnsavedChanges(); }
    QCoro::Task<void> flush() override {
        // With the editor destroyed there is no state to reach, so the flush ends at once.
        if (!editor_) co_return;
        co_await editor_->state().flushPendingSaves();
    }
    // True only when the entity is this editor's loaded node and the state recognises the
    // project's copy as its own. Every doubtful case gives false, so the data is not reported as
    // already shown.
    bool showsFreshData(const std::string& entityType, const UuidValue& entityId) const override {
        if (!editor_ || entityType != "worldNode") return false;
        const WorldNodeEditorState& state = editor_->state();
        if (entityId != state.nodeId() || !state.node()) return false;
        // Compares against the node list the container provides for the project, not against the
        // content of a server notice.
        const auto fresh = container_.read(worldNodesProvider(state.node()->projectId));
        const auto* list = fresh.valueOrNull();
        if (fresh.hasError() || !list) return false;
        for (const tessarine_client::WorldNode& node : *list)
            if (node.id == entityId) return state.isOwnCopy(node);
        // The node is not in the list, for example after a deletion, so there is no copy to
        // recognise.
        return false;
    }

private:
    // The handle is shared and can outlive the widget, so it only watches the editor; each method
    // tests the pointer before using it.
    QPointer<WorldNodeEditor> editor_;
    ProviderContainer& container_;
};

}  // namespace

// A request without a usable target gets a message tab instead of an editor. Otherwise the editor
// is created without a state, so it builds its own and starts loading in its constructor. It has
// no parent here and is handed over in the TabContent.
TabContent buildWorldNodeTab(ProviderContainer& container, const TabContentRequest& request) {
    const auto id = tabTargetId(request);
    if (!id) return tabMessage(QStringLiteral("This tab names no world node."));
    auto* editor = new WorldNodeEditor(container, *id, request.tabId);
    return TabContent{editor, std::make_shared<WorldNodeTabHandle>(editor, container)};
}

}  // namespace tessarine_studio

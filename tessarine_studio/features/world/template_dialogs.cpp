/*
 * Lets the user browse, clone, delete and edit the world node templates of a project through two
 * dialogs. The manager loads the templates into all_, derives shown_ from them and builds its rows
 * from that; a successful edit, clone or delete loads everything again instead of patching the
 * list. The editor works on its own copy of the fields and puts a template together when the user
 * saves. Dialogs and requests are awaited, so the manager's coroutines hold a QPointer to it and
 * check that it still exists before they go on using it.
 */
#include "features/world/template_dialogs.h"

#include "core/state/guarded.h"
#include "features/world/world_builder_provider.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::RecordList;
using tessarine_client::UuidValue;
using tessarine_client::WorldNodeTemplate;
using tessarine_client::WorldNodeTemplateField;
using tessarine_client::WorldNodeType;

// Turns typed text into the stored name: "Eye Color" becomes "eye_color". Each whitespace
// character is replaced on its own, so two spaces give two underscores, and other characters are
// kept as they are.
std::string internalFieldName(const QString& typed) {
    QString name = typed.toLower();
    for (QChar& c : name)
        if (c.isSpace()) c = QLatin1Char('_');
    return name.toStdString();
}

std::vector<WorldNodeTemplate> filteredTemplates(const std::vector<WorldNodeTemplate>& all,
                                                 std::optional<WorldNodeType> type, bool showAll) {
    // Without a type there is nothing to filter by, so the flag makes no difference then.
    if (!type || showAll) return all;
    std::vector<WorldNodeTemplate> out;
    for (const auto& t : all)
        if (t.type == *type) out.push_back(t);
    return out;
}

WorldNodeTemplate clonedTemplate(const WorldNodeTemplate& source, const UuidValue& projectId) {
    WorldNodeTemplate copy;
    // The clone belongs to the current project even when its source is a default template that has
    // no project. That is what gives the clone Edit and Delete buttons in the manager's list. Its
    // id is not taken from the source, so it does not stand for the source's record.
    copy.projectId = projectId;
    copy.name = "Copy of " + source.name;
    copy.type = source.type;
    RecordList<WorldNodeTemplateField> fields;
    for (const auto& f : source.fields) fields.push_back(f);
    copy.fields = std::move(fields);
    return copy;
}

// ---- manager ------------------------------------------------------------------------------------------

WorldNodeTemplateManager::WorldNodeTemplateManager(ProviderContainer& container, UuidValue projectId,
                                                   std::optional<WorldNodeType> type)
    : container_(container), projectId_(std::move(projectId)), type_(type) {
    setFixedHeight(600);
    // The order in which pages are added matters, because they are selected by index: 0 is the
    // waiting page, 1 the empty notice, 2 the list.
    stack_ = new QStackedLayout(this);
    auto* waiting = new QWidget(this);
    auto* waitingLayout = new QVBoxLayout(waiting);
    auto* progress = new QProgressBar(waiting);
    // A range of 0 to 0 makes Qt show a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    waitingLayout->addWidget(progress, 0, Qt::AlignCenter);
    stack_->addWidget(waiting);
    auto* empty = new QLabel(QStringLiteral("No templates defined yet."), this);
    empty->setAlignment(Qt::AlignCenter);
    stack_->addWidget(empty);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget;
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item of the layout for good. It keeps the rows at the top, and
    // showList counts on it both when clearing and when inserting.
    rows_->addStretch(1);
    scroll->setWidget(list_);
    stack_->addWidget(scroll);
    // Has to come last: the coroutine starts running right here and uses the stack at once.
    launch(QStringLiteral("WorldNodeTemplateManager"), loadTemplates());
}

void WorldNodeTemplateManager::setShowAll(bool showAll) {
    showAll_ = showAll;
    // Filters the templates already loaded, without a new request. If a load is still running,
    // showList keeps the waiting page up and the finished load applies the new flag itself.
    shown_ = filteredTemplates(all_, type_, showAll_);
    showList();
}

QCoro::Task<void> WorldNodeTemplateManager::loadTemplates() {
    QPointer<WorldNodeTemplateManager> self(this);
    loading_ = true;
    stack_->setCurrentIndex(0);
    // Results go into a local first, so a failed load leaves all_ and shown_ as they were.
    std::vector<WorldNodeTemplate> loaded;
    try {
        loaded = co_await WorldBuilderActions::getTemplates(container_, projectId_);
    } catch (...) {
        // The manager can be destroyed while the request runs, so no member may be touched before
        // this check.
        if (!self) co_return;
        loading_ = false;
        // After a failure the rows from the last good load come back. If the very first load
        // fails, shown_ is still empty and the empty notice appears together with the message.
        showList();
        showShellMessage(this, QStringLiteral("Error loading templates: ") + errorText(std::current_exception()));
        co_return;
    }
    if (!self) co_return;
    all_ = std::move(loaded);
    shown_ = filteredTemplates(all_, type_, showAll_);
    // Must be cleared before showList, which otherwise stays on the waiting page.
    loading_ = false;
    showList();
}

void WorldNodeTemplateManager::showList() {
    // Stops at one item so that the trailing stretch survives.
    while (rows_->count() > 1) {
        // takeAt hands over the layout item but not the widget in it, so the two are released
        // separately.
        QLayoutItem* item = rows_->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->setParent(nullptr);  // out of the tree at once; deleted once its signal has returned
            w->deleteLater();
        }
        delete item;
    }
    // The old rows are already gone at this point, so a load in progress never shows stale
    // templates next to the indicator.
    if (loading_) {
        stack_->setCurrentIndex(0);
        return;
    }
    if (shown_.empty()) {
        stack_->setCurrentIndex(1);
        return;
    }
    // Rows go in at 0, 1, 2 and so on, which keeps list order and leaves the stretch behind them.
    int at = 0;
    for (const WorldNodeTemplate& t : shown_) {
        auto* row = new QFrame(list_);
        row->setObjectName(QStringLiteral("templateRow"));
        auto* line = new QHBoxLayout(row);
        auto* icon = new QLabel(row);
        icon->setPixmap(materialIcon(worldNodeTypeIconName(t.type), 22, TessarineColors::ink).pixmap(22, 22));
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(QString::fromStdString(t.name), row);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        auto* detail = new QLabel(worldNodeTypeLabel(t.type) + QStringLiteral(" • ") +
                                      QString::number(t.fields.size()) + QStringLiteral(" fields"),
                                  row);
        texts->addWidget(name);
        texts->addWidget(detail);
        line->addWidget(icon);
        line->addLayout(texts, 1);
        auto button = [row](const QString& iconName, const QString& tip) {
            auto* b = new QToolButton(row);
            b->setIcon(materialIcon(iconName, 18, TessarineColors::ink));
            b->setToolTip(tip);
            b->setAutoRaise(true);
            return b;
        };
        // A template without a project is a default one: it is marked as such and can be cloned,
        // but it gets no Edit or Delete button.
        if (!t.projectId) {
            auto* chip = new QLabel(QStringLiteral("Default"), row);
            chip->setStyleSheet(QStringLiteral("background: #ECECF4; border-radius: 8px; padding: 2px 8px;"));
            line->addWidget(chip);
        } else {
            auto* edit = button(QStringLiteral("edit"), QStringLiteral("Edit"));
            auto* remove = button(QStringLiteral("delete"), QStringLiteral("Delete"));
            // The template is captured by value, since a reload replaces shown_. The coroutines
            // also take it by value, so they keep their own copy after the row and its connections
            // are gone.
            connect(edit, &QToolButton::clicked, this,
                    [this, t] { launch(QStringLiteral("WorldNodeTemplateManager"), editTemplate(t)); });
            connect(remove, &QToolButton::clicked, this,
                    [this, t] { launch(QStringLiteral("WorldNodeTemplateManager"), deleteTemplate(t)); });
            line->addWidget(edit);
            line->addWidget(remove);
        }
        auto* clone = button(QStringLiteral("content_copy"), QStringLiteral("Clone"));
        connect(clone, &QToolButton::clicked, this,
                [this, t] { launch(QStringLiteral("WorldNodeTemplateManager"), cloneTemplate(t)); });
        line->addWidget(clone);
        rows_->insertWidget(at++, row);
    }
    stack_->setCurrentIndex(2);
}

QCoro::Task<void> WorldNodeTemplateManager::editTemplate(std::optional<WorldNodeTemplate> nodeTemplate) {
    QPointer<WorldNodeTemplateManager> self(this);
    // The preselected type matters for a new template; an existing one brings its own. No template
    // at all is how "Add Template" asks for a new one.
    const auto initial = nodeTemplate ? std::nullopt : type_;
    const auto saved = co_await TemplateEditorDialog::show(this, container_, projectId_, nodeTemplate, initial);
    // The answer is empty when the editor was closed without saving, and then the list needs no
    // reload.
    if (self && saved && *saved) co_await loadTemplates();
}

QCoro::Task<void> WorldNodeTemplateManager::cloneTemplate(WorldNodeTemplate nodeTemplate) {
    QPointer<WorldNodeTemplateManager> self(this);
    // The clone is saved directly, without opening the editor. If saving throws, the reload below
    // is skipped and the exception goes on to launch.
    co_await WorldBuilderActions::saveTemplate(container_, clonedTemplate(nodeTemplate, projectId_));
    if (self) co_await loadTemplates();
}

QCoro::Task<void> WorldNodeTemplateManager::deleteTemplate(WorldNodeTemplate nodeTemplate) {
    QPointer<WorldNodeTemplateManager> self(this);
    const bool confirmed =
        co_await ConfirmDeleteDialog::show(this, QStringLiteral("Delete Template"),
                                           QStringLiteral("Are you sure you want to delete \"") +
                                               QString::fromStdString(nodeTemplate.name) + QStringLiteral("\"?"));
    // Covers two cases: the user declined, or the manager disappeared while the question was open.
    if (!confirmed || !self) co_return;
    // A false answer means the template is still stored, so the list is left alone and a message
    // explains it. An exception takes neither branch and leaves through launch.
    const bool deleted = co_await WorldBuilderActions::deleteTemplate(container_, nodeTemplate);
    if (!self) co_return;
    if (deleted) {
        co_await loadTemplates();
    } else {
        ShellMessageOptions options;
        options.duration = std::chrono::seconds(4);
        showShellMessage(this, QStringLiteral("Cannot delete template. It might be in use."), options);
    }
}

// Builds the dialog without showing it, which leaves showing and waiting to show().
TessarineDialog* WorldNodeTemplateManager::create(ProviderContainer& container, UuidValue projectId,
                                                  std::optional<WorldNodeType> type) {
    auto* manager = new WorldNodeTemplateManager(container, std::move(projectId), type);
    manager->setObjectName(QStringLiteral("templateManager"));
    auto* add = new DialogActionButton(QStringLiteral("Add Template"), DialogActionButton::Kind::secondary);
    // The manager is the connection's context object, so the connection ends with it and the
    // captured pointer is not used afterwards.
    QObject::connect(add, &QPushButton::clicked, manager, [manager] {
        launch(QStringLiteral("WorldNodeTemplateManager"), manager->editTemplate(std::nullopt));
    });
    QList<QWidget*> actions{add};
    // The box is offered when the manager was opened for one type. Without a type,
    // filteredTemplates returns everything anyway.
    if (type) {
        auto* all = new QCheckBox(QStringLiteral("Show all types"));
        QObject::connect(all, &QCheckBox::toggled, manager, [manager](bool on) { manager->setShowAll(on); });
        actions << TessarineDialog::actionGap() << all;
    }
    auto* spacer = new QWidget;
    // The expanding spacer takes the spare width, which keeps Close apart from the actions before
    // it.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* close = new DialogActionButton(QStringLiteral("Close"), DialogActionButton::Kind::primary);
    actions << spacer << close;
    const QString title =
        type ? worldNodeTypeLabel(*type) + QStringLiteral(" Templates") : QStringLiteral("World Node Templates");
    auto* dialog = new TessarineDialog(title, manager, actions, 800);
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(1); });
    return dialog;
}

// The closing value is dropped on purpose: changes are saved as they are made inside the manager,
// so there is nothing left to report to the caller.
QCoro::Task<void> WorldNodeTemplateManager::show(QWidget* context, ProviderContainer& container, UuidValue projectId,
                                                 std::optional<WorldNodeType> type) {
    (void)co_await showTessarineDialog(context, create(container, std::move(projectId), type), true);
}

// ---- editor -------------------------------------------------------------------------------------------------

namespace {

// Pairs the text shown in the combo box with the string stored in a field's fieldType.
struct FieldTypeChoice {
    const char* label;
    const char* value;
};
// The second strings end up in saved templates. If one were renamed, fields stored with the old
// string would match no entry in showFields and appear without a choice.
constexpr FieldTypeChoice kFieldTypes[] = {
    {"Text", "text"}, {"Multiline", "multiline"}, {"Number", "number"}, {"Checkbox", "checkbox"}};

}  // namespace

// The type comes from the edited template, else from the caller's wish, else it is character. It
// is read from editing_ because the parameter has been moved from by then, so editing_ must be
// declared before type_ in the class.
TemplateEditorDialog::TemplateEditorDialog(ProviderContainer& container, UuidValue projectId,
                                           std::optional<WorldNodeTemplate> nodeTemplate,
                                           std::optional<WorldNodeType> initialType)
    : container_(container),
      projectId_(std::move(projectId)),
      editing_(std::move(nodeTemplate)),
      type_(editing_ ? editing_->type : initialType.value_or(WorldNodeType::character)) {
    // The cards edit this copy, so cancelling leaves the template that was passed in unchanged.
    if (editing_)
        for (const auto& f : editing_->fields) fields_.push_back(f);
    setMinimumHeight(600);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    name_ = new QLineEdit(editing_ ? QString::fromStdString(editing_->name) : QString(), this);
    name_->setObjectName(QStringLiteral("templateName"));
    TessarineDialog::inputDecoration(QStringLiteral("Template Name")).applyTo(name_);
    nameError_ = new QLabel(this);
    nameError_->hide();
    auto* types = new QComboBox(this);
    types->setObjectName(QStringLiteral("targetType"));
    types->setAccessibleName(QStringLiteral("Target Node Type"));
    for (WorldNodeType t : allWorldNodeTypes()) {
        // Folders take no template, so the type is not offered as a target.
        if (t == WorldNodeType::folder) continue;
        // The enum value is stored as item data, because skipping the folder makes combo positions
        // differ from enum values.
        types->addItem(materialIcon(worldNodeTypeIconName(t), 18, TessarineColors::ink), worldNodeTypeLabel(t), int(t));
        if (t == type_) types->setCurrentIndex(types->count() - 1);
    }
    // The activated signal is sent for a choice made by the user and not for setCurrentIndex, so
    // filling the box above does not write to type_.
    connect(types, &QComboBox::activated, this,
            [this, types](int) { type_ = WorldNodeType(types->currentData().toInt()); });
    auto* fieldsRow = new QHBoxLayout;
    auto* fieldsTitle = new QLabel(QStringLiteral("Fields"), this);
    QFont bold = fieldsTitle->font();
    bold.setBold(true);
    fieldsTitle->setFont(bold);
    auto* add = new QPushButton(materialIcon(QStringLiteral("add"), 16, TessarineColors::ink),
                                QStringLiteral("Add Field"), this);
    add->setObjectName(QStringLiteral("addField"));
    connect(add, &QPushButton::clicked, this, &TemplateEditorDialog::addField);
    fieldsRow->addWidget(fieldsTitle);
    fieldsRow->addStretch(1);
    fieldsRow->addWidget(add);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(new QLabel(QStringLiteral("Template Name"), this));
    column->addWidget(name_);
    column->addWidget(nameError_);
    column->addWidget(new QLabel(QStringLiteral("Target Node Type"), this));
    column->addWidget(types);
    column->addLayout(fieldsRow);
    column->addWidget(divider);
    // The cards get a layout of their own, so showFields can empty it without touching the rest of
    // the form.
    cards_ = new QVBoxLayout;
    column->addLayout(cards_);
    column->addStretch(1);
    showFields();
}

void TemplateEditorDialog::addField() {
    WorldNodeTemplateField field;
    // The suggested name is numbered by the current count: with two fields present the new one is
    // called "field_2". The user can overwrite it in the card.
    field.name = "field_" + std::to_string(fields_.size());
    field.label = "New Field";
    field.fieldType = "text";
    fields_.push_back(std::move(field));
    showFields();
}

void TemplateEditorDialog::removeField(int index) {
    // An index outside the list is ignored, so erase is never called with an invalid position.
    if (index < 0 || index >= int(fields_.size())) return;
    fields_.erase(fields_.begin() + index);
    // The rebuild is required, not cosmetic, because the cards' handlers hold plain indexes. After
    // removing field 1 of three, the former field 2 is at index 1 and needs a card that says so.
    showFields();
}

// Rebuilds all cards from fields_. Edits are written there as they are typed, so nothing is lost.
// Typing itself triggers no rebuild, which would replace the input under the cursor.
void TemplateEditorDialog::showFields() {
    // takeAt returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = cards_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->setParent(nullptr);  // out of the tree at once; deleted once its signal has returned
            w->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < int(fields_.size()); ++i) {
        auto* card = new QFrame(this);
        card->setObjectName(QStringLiteral("fieldCard"));
        card->setFrameShape(QFrame::StyledPanel);
        auto* column = new QVBoxLayout(card);
        auto* row = new QHBoxLayout;
        auto* label = new QLineEdit(QString::fromStdString(fields_[i].label), card);
        label->setObjectName(QStringLiteral("fieldLabel"));
        TessarineDialog::inputDecoration(QStringLiteral("Label")).applyTo(label);
        // The captured index is valid as long as the cards match fields_, so whatever adds,
        // removes or reorders fields must call showFields afterwards.
        connect(label, &QLineEdit::textEdited, this,
                [this, i](const QString& text) { fields_[i].label = text.toStdString(); });
        auto* kind = new QComboBox(card);
        kind->setObjectName(QStringLiteral("fieldType"));
        kind->setAccessibleName(QStringLiteral("Type"));
        int current = -1;  // a stored type that is none of the four shows no choice
        for (const auto& choice : kFieldTypes) {
            kind->addItem(QString::fromLatin1(choice.label), QString::fromLatin1(choice.value));
            if (fields_[i].fieldType == choice.value) current = kind->count() - 1;
        }
        kind->setCurrentIndex(current);
        // Runs when the user picks an entry. A stored type that matches none of the choices
        // therefore stays in the field until a new one is chosen.
        connect(kind, &QComboBox::activated, this,
                [this, i, kind](int) { fields_[i].fieldType = kind->currentData().toString().toStdString(); });
        auto* remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("removeField"));
        remove->setIcon(materialIcon(QStringLiteral("delete"), 18, QColor(0xC6, 0x28, 0x28)));
        remove->setAutoRaise(true);
        connect(remove, &QToolButton::clicked, this, [this, i] { removeField(i); });
        row->addWidget(label, 1);
        row->addWidget(kind);
        row->addWidget(remove);
        auto* internal = new QLineEdit(QString::fromStdString(fields_[i].name), card);
        internal->setObjectName(QStringLiteral("fieldInternalName"));
        TessarineDialog::inputDecoration(QStringLiteral("Internal Name"), QStringLiteral("e.g. eye_color"))
            .applyTo(internal);
        // The field receives the converted name while the input keeps the text as typed; the
        // converted form appears when the cards are next rebuilt.
        connect(internal, &QLineEdit::textEdited, this,
                [this, i](const QString& text) { fields_[i].name = internalFieldName(text); });
        column->addLayout(row);
        column->addWidget(internal);
        cards_->addWidget(card);
    }
}

// Checks the form and builds the template from it. An empty name shows the error label and gives
// no result; the fields are taken over without a check.
std::optional<WorldNodeTemplate> TemplateEditorDialog::formTemplate() {
    if (name_->text().isEmpty()) {
        nameError_->setText(QStringLiteral("Required"));
        nameError_->show();
        return std::nullopt;
    }
    // Clears the error left by an earlier attempt.
    nameError_->hide();
    WorldNodeTemplate t;
    if (editing_) t.id = editing_->id;  // the server replaces the stored template
    t.projectId = projectId_;
    t.name = name_->text().toStdString();
    t.type = type_;
    RecordList<WorldNodeTemplateField> fields;
    for (const auto& f : fields_) fields.push_back(f);
    t.fields = std::move(fields);
    return t;
}

// False means the form was incomplete and nothing was sent. A request that fails does not return
// false: its exception passes through to the caller.
QCoro::Task<bool> TemplateEditorDialog::save() {
    const auto t = formTemplate();
    if (!t) co_return false;
    co_await WorldBuilderActions::saveTemplate(container_, *t);
    co_return true;
}

TessarineDialog* TemplateEditorDialog::create(ProviderContainer& container, UuidValue projectId,
                                              std::optional<WorldNodeTemplate> nodeTemplate,
                                              std::optional<WorldNodeType> initialType,
                                              TemplateEditorDialog** editorOut) {
    // Has to be read before the next statement moves nodeTemplate away.
    const bool creating = !nodeTemplate;
    auto* editor = new TemplateEditorDialog(container, std::move(projectId), std::move(nodeTemplate), initialType);
    // Optional way for a caller to reach the form inside the dialog; null is accepted.
    if (editorOut) *editorOut = editor;
    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* save = new DialogActionButton(QStringLiteral("Save"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(creating ? QStringLiteral("Create Template") : QStringLiteral("Edit Template"),
                                       editor, QList<QWidget*>{cancel, TessarineDialog::actionGap(), save}, 700);
    QPointer<TessarineDialog> guard(dialog);
    // Closing without a value is how a cancelled edit is told apart from a saved one in show().
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(save, &QPushButton::clicked, dialog, [editor, guard] {
        // The editor and the guard are passed as parameters, not captured. Parameters are copied
        // into the coroutine's frame, while captures would be lost with the temporary lambda as
        // soon as the save suspends.
        launch(QStringLiteral("TemplateEditorDialog"),
               [](TemplateEditorDialog* editor, QPointer<TessarineDialog> guard) -> QCoro::Task<void> {
                   // A failed save shows nothing here: the dialog stays open with its input.
                   const bool saved = co_await editor->save();
                   // The dialog may have been closed while the save was running, so the guard is
                   // tested before it is used.
                   if (saved && guard) guard->closeWith(1);
               }(editor, guard));
    });
    return dialog;
}

QCoro::Task<std::optional<bool>> TemplateEditorDialog::show(QWidget* context, ProviderContainer& container,
                                                            UuidValue projectId,
                                                            std::optional<WorldNodeTemplate> nodeTemplate,
                                                            std::optional<WorldNodeType> initialType) {
    const auto closed = co_await showTessarineDialog(
        context, create(container, std::move(projectId), std::move(nodeTemplate), initialType), true);
    // Any closing value counts as saved, so the result is either empty or true, and editTemplate
    // reloads its list on true.
    if (!closed) co_return std::nullopt;
    co_return true;
}

}  // namespace tessarine_studio

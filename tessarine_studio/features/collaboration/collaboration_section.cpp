#include "features/collaboration/collaboration_section.h"

#include "core/navigation/tessarine_section.h"
#include "core/providers/navigation_provider.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "core/state/widget_binding.h"
#include "features/manuscript/review/review_actions.h"
#include "ui/components/book_cover_image.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/help/documentation_dialog.h"
#include "ui/theme/tessarine_colors.h"

#include "protocol/definitions/author_profile.h"
#include "protocol/definitions/project_record.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessarine_studio {

namespace tc = tessarine_client;

namespace {

const QColor kPendingColour = QColor::fromRgba(0xFF9698B4);

QColor roleColour(tc::BookCollaboratorRole role) {
    switch (role) {
        case tc::BookCollaboratorRole::owner:
            return QColor::fromRgba(0xFF6366F1);
        case tc::BookCollaboratorRole::coAuthor:
            return QColor::fromRgba(0xFF3B82F6);
        case tc::BookCollaboratorRole::editor:
            return QColor::fromRgba(0xFF5C8A64);
        case tc::BookCollaboratorRole::viewer:
            break;
    }
    return kPendingColour;
}

QString roleLabel(tc::BookCollaboratorRole role) {
    switch (role) {
        case tc::BookCollaboratorRole::owner:
            return QStringLiteral("Owner");
        case tc::BookCollaboratorRole::coAuthor:
            return QStringLiteral("Co-Author");
        case tc::BookCollaboratorRole::editor:
            return QStringLiteral("Editor");
        case tc::BookCollaboratorRole::viewer:
            break;
    }
    return QStringLiteral("Viewer");
}

QString roleIcon(tc::BookCollaboratorRole role) {
    switch (role) {
        case tc::BookCollaboratorRole::owner:
            return QStringLiteral("stars");
        case tc::BookCollaboratorRole::coAuthor:
            return QStringLiteral("edit_note");
        case tc::BookCollaboratorRole::editor:
            return QStringLiteral("rate_review");
        case tc::BookCollaboratorRole::viewer:
            break;
    }
    return QStringLiteral("visibility");
}

QString tint(const QColor& colour, double alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(alpha);
}

QLabel* pill(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(
        QStringLiteral(
            "QLabel{color:%1;background:%2;border-radius:9px;padding:2px 8px;font-size:11px;font-weight:600;}")
            .arg(colour.name(), tint(colour, 0.12)));
    return label;
}

QWidget* rolePill(tc::BookCollaboratorRole role, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    const QColor colour = roleColour(role);
    box->setObjectName(QStringLiteral("rolePill"));
    box->setStyleSheet(QStringLiteral("#rolePill{background:%1;border-radius:9px;}").arg(tint(colour, 0.12)));
    auto* icon = new QLabel(box);
    icon->setPixmap(materialIcon(roleIcon(role), 14, colour).pixmap(14, 14));
    auto* text = new QLabel(roleLabel(role), box);
    text->setObjectName(QStringLiteral("rolePillLabel"));
    text->setStyleSheet(QStringLiteral("color:%1;font-size:11px;font-weight:600;").arg(colour.name()));
    row->addWidget(icon);
    row->addWidget(text);
    return box;
}

QWidget* sectionHeader(const QString& title, const QString& subtitle, const QString& icon, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* glyph = new QLabel(box);
    glyph->setPixmap(materialIcon(icon, 18, TessarineColors::softInk).pixmap(18, 18));
    auto* heading = new QLabel(title.toUpper(), box);
    heading->setStyleSheet(QStringLiteral("color:%1;font-size:12px;font-weight:800;letter-spacing:1.5px;")
                               .arg(TessarineColors::softInk.name()));
    auto* line = new QFrame(box);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:%1;").arg(tint(TessarineColors::softInk, 0.2)));
    row->addWidget(glyph);
    row->addWidget(heading);
    row->addWidget(line, 1);
    column->addLayout(row);
    auto* sub = new QLabel(subtitle, box);
    sub->setStyleSheet(QStringLiteral("color:%1;").arg(tint(TessarineColors::softInk, 0.7)));
    column->addWidget(sub);
    return box;
}

QWidget* emptyState(const QString& icon, const QString& message, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 32, 0, 32);
    auto* glyph = new QLabel(box);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setPixmap(materialIcon(icon, 40,
                                  QColor(TessarineColors::softInk.red(), TessarineColors::softInk.green(),
                                         TessarineColors::softInk.blue(), 90))
                         .pixmap(40, 40));
    auto* text = new QLabel(message, box);
    text->setObjectName(QStringLiteral("emptyState"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(glyph);
    column->addWidget(text);
    return box;
}

void clearLayout(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

QString bookTitle(const tc::BookCollaborator& entry) {
    return entry.book ? QString::fromStdString(entry.book->title) : QString();
}

}  // namespace

SharedWithMeCard::SharedWithMeCard(ProviderContainer& container, tc::BookCollaborator entry, QWidget* parent)
    : QFrame(parent), container_(container), entry_(std::move(entry)) {
    setObjectName(QStringLiteral("sharedWithMeCard"));
    setStyleSheet(QStringLiteral("#sharedWithMeCard{background:white;border:1px solid %1;border-radius:10px;}")
                      .arg(tint(TessarineColors::softInk, 0.12)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);

    std::optional<QString> cover;
    if (entry_.book && entry_.book->frontCoverPath) cover = QString::fromStdString(*entry_.book->frontCoverPath);
    auto* thumbnail = new BookCoverImage(cover, BookCoverSide::front, this);
    thumbnail->setObjectName(QStringLiteral("coverThumbnail"));
    thumbnail->setFixedSize(44, 62);
    row->addWidget(thumbnail);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    const QString title = entry_.book ? QString::fromStdString(entry_.book->title) : QStringLiteral("Unknown Book");
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("sharedBookTitle"));
    titleLabel->setStyleSheet(
        QStringLiteral("font-weight:700;font-size:15px;color:%1;").arg(TessarineColors::ink.name()));
    text->addWidget(titleLabel);
    if (entry_.book && entry_.book->project && entry_.book->project->author && entry_.book->project->author->penName) {
        auto* by =
            new QLabel(QStringLiteral("by ") + QString::fromStdString(*entry_.book->project->author->penName), this);
        by->setObjectName(QStringLiteral("sharedBookOwner"));
        by->setStyleSheet(QStringLiteral("color:%1;").arg(tint(TessarineColors::softInk, 0.8)));
        text->addWidget(by);
    }
    auto* pills = new QHBoxLayout;
    pills->setSpacing(6);
    pills->addWidget(rolePill(entry_.role, this));
    const bool pending = !entry_.acceptedAt.has_value();
    if (pending) {
        auto* waiting = pill(QStringLiteral("Invite Pending"), kPendingColour, this);
        waiting->setObjectName(QStringLiteral("pendingPill"));
        pills->addWidget(waiting);
    }
    pills->addStretch(1);
    text->addLayout(pills);
    row->addLayout(text, 1);

    auto* actions = new QVBoxLayout;
    actions->setSpacing(6);
    const QString primary =
        QStringLiteral(
            "QPushButton{background:%1;color:white;border:none;border-radius:6px;padding:6px 16px;font-weight:600;}")
            .arg(TessarineColors::interfaceBlue.name());
    if (pending) {
        accept_ = new QPushButton(QStringLiteral("Accept"), this);
        accept_->setStyleSheet(primary);
        connect(accept_, &QPushButton::clicked, this, &SharedWithMeCard::acceptInvite);
        actions->addWidget(accept_);
    } else {
        open_ = new QPushButton(materialIcon(QStringLiteral("edit"), 16, Qt::white), QStringLiteral("Open"), this);
        open_->setStyleSheet(primary);
        connect(open_, &QPushButton::clicked, this, &SharedWithMeCard::openBook);
        leave_ = new QPushButton(QStringLiteral("Leave"), this);
        leave_->setStyleSheet(QStringLiteral("QPushButton{border:1px solid %1;border-radius:6px;padding:6px 16px;}")
                                  .arg(tint(TessarineColors::softInk, 0.3)));
        connect(leave_, &QPushButton::clicked, this, &SharedWithMeCard::leave);
        actions->addWidget(open_);
        actions->addWidget(leave_);
    }
    for (auto* b : {accept_, open_, leave_})
        if (b) b->setCursor(Qt::PointingHandCursor);
    actions->addStretch(1);
    row->addLayout(actions);
}

void SharedWithMeCard::acceptInvite() {
    ProviderContainer* container = &container_;
    const auto entry = entry_;
    launch(QStringLiteral("SharedWithMeCard"), [](ProviderContainer* c, tc::BookCollaborator e) -> QCoro::Task<void> {
        (void)co_await CollaboratorActions::acceptInvite(*c, e);
        c->invalidate(sharedWithMeProvider);
    }(container, entry));
}

void SharedWithMeCard::openBook() {
    container_.read(activeSharedCollaborationProvider.notifier()).set(entry_);
    container_.read(requestedSectionProvider.notifier()).request(TessarineSection::workspace);
}

void SharedWithMeCard::leave() {
    ProviderContainer* container = &container_;
    const auto entry = entry_;
    const QString title = bookTitle(entry_);
    std::function<QCoro::Task<void>()> onConfirm = [container, entry, title]() -> QCoro::Task<void> {
        (void)co_await CollaboratorActions::remove(*container, entry, title.toStdString());
        container->invalidate(sharedWithMeProvider);
    };
    const QString message = QStringLiteral("Remove yourself from \"%1\"?").arg(title);
    launch(QStringLiteral("SharedWithMeCard"),
           [](QWidget* context, std::function<QCoro::Task<void>()> confirmed, QString text) -> QCoro::Task<void> {
               const QString dialogTitle = QStringLiteral("Leave Book");
               const QString button = QStringLiteral("Leave");
               (void)co_await ConfirmDeleteDialog::run(context, confirmed, dialogTitle, text, button);
           }(this, onConfirm, message));
}

CollaborationSection::CollaborationSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("collaborationSection"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("collaborationHeader"));
    header->setStyleSheet(
        QStringLiteral("#collaborationHeader{border-bottom:1px solid %1;}").arg(tint(TessarineColors::softInk, 0.10)));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 16, 24, 16);
    headerRow->setSpacing(10);
    auto* icon = new QLabel(header);
    icon->setPixmap(materialIcon(QStringLiteral("group"), 24, TessarineColors::ink).pixmap(24, 24));
    auto* title = new QLabel(QStringLiteral("Collaboration"), header);
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color:%1;").arg(TessarineColors::ink.name()));
    headerRow->addWidget(icon);
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    headerRow->addWidget(new HelpIconButton(QStringLiteral("collaboration"), container_, header));
    outer->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(sectionHeader(QStringLiteral("Shared with Me"),
                                    QStringLiteral("Books other authors have invited you to collaborate on."),
                                    QStringLiteral("inbox"), page));
    sharedList_ = new QVBoxLayout;
    sharedList_->setSpacing(8);
    column->addLayout(sharedList_);
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    binding_ = new WidgetBinding(this, container_, [this, page](ConsumerRef& ref) {
        clearLayout(sharedList_);
        const auto shared = ref.watch(sharedWithMeProvider);
        if (shared.isLoading() && !shared.hasValue()) {
            auto* spinner = new QProgressBar(page);
            spinner->setRange(0, 0);
            spinner->setFixedHeight(4);
            sharedList_->addWidget(spinner);
            return;
        }
        if (shared.hasError() && !shared.hasValue()) {
            auto* error = new QLabel(QStringLiteral("Error: ") + shared.errorMessage(), page);
            error->setObjectName(QStringLiteral("errorState"));
            error->setWordWrap(true);
            error->setStyleSheet(QStringLiteral("color:#E57373;"));
            sharedList_->addWidget(error);
            return;
        }
        const auto& entries = *shared.valueOrNull();
        if (entries.empty()) {
            sharedList_->addWidget(
                emptyState(QStringLiteral("mail"), QStringLiteral("No books have been shared with you yet."), page));
            return;
        }
        for (const auto& entry : entries) sharedList_->addWidget(new SharedWithMeCard(container_, entry, page));
    });
}

QList<SharedWithMeCard*> CollaborationSection::sharedWithMeCards() const {
    QList<SharedWithMeCard*> out;
    for (int i = 0; i < sharedList_->count(); ++i)
        if (auto* card = qobject_cast<SharedWithMeCard*>(sharedList_->itemAt(i)->widget())) out.push_back(card);
    return out;
}

}  // namespace tessarine_studio

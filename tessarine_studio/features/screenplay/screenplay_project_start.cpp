/*
 * Builds a centred card of buttons and runs the action behind each one. An action launches a
 * coroutine that waits for a dialog or an import, and holds the page through a QPointer because
 * the tab can be closed meanwhile. A screenplay that comes back is opened in its own tab if the
 * page still exists. Import failures return through a callback to showMessage, which writes to the
 * card and to the shell.
 */
#include "features/screenplay/screenplay_project_start.h"

#include "features/screenplay/screenplay_dialogs.h"

#include "core/state/guarded.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::ScreenplayDocument;
using tessarine_client::UuidValue;

ScreenplayProjectStart::ScreenplayProjectStart(ProviderContainer& container, UuidValue projectId, QWidget* parent)
    : QWidget(parent), container_(container), projectId_(projectId) {
    setObjectName(QStringLiteral("screenplayProjectStart"));
    setAutoFillBackground(true);
    // The rule names this one object; a bare background property would cascade to the card, labels
    // and buttons inside.
    setStyleSheet(
        QStringLiteral("#screenplayProjectStart { background: %1; }").arg(TessarineColors::editorBackground.name()));
    auto* outer = new QVBoxLayout(this);
    // This stretch and the one at the end centre the card vertically, as the two in the row do
    // horizontally.
    outer->addStretch(1);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("screenplayStartCard"));
    card->setMaximumWidth(kCardWidth);
    card->setStyleSheet(QStringLiteral("#screenplayStartCard { background: %1; border-radius: 16px; }")
                            .arg(TessarineColors::surface1.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("theaters_outlined"), 48, TessarineColors::info).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* heading = new QLabel(QStringLiteral("Start your screenplay"));
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    heading->setFont(f);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* line =
        new QLabel(QStringLiteral("Create a standalone script, or create a season first to organize episodes."));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);

    // One entry describes one button. The key becomes its object name, by which button() finds it,
    // and run is given the page as an argument, so the table's lambdas capture nothing.
    struct ButtonForm {
        const char* label;
        const char* icon;
        const char* key;
        bool filled;
        std::function<void(ScreenplayProjectStart*)> run;
    };
    const ButtonForm buttons[] = {
        {"New screenplay", "add", "start-new-screenplay", true, [](ScreenplayProjectStart* s) { s->newScreenplay(); }},
        {"New season", "layers", "start-new-season", false, [](ScreenplayProjectStart* s) { s->newSeason(); }},
        {"Import FDX", "file_open", "import-fdx-screenplay", false,
         [](ScreenplayProjectStart* s) { s->import(ScreenplayImportKind::fdx); }},
        {"Import Fountain", "text_snippet", "import-fountain-screenplay", false,
         [](ScreenplayProjectStart* s) { s->import(ScreenplayImportKind::fountain); }},
        {"Import Markdown", "article", "import-markdown-screenplay", false,
         [](ScreenplayProjectStart* s) { s->import(ScreenplayImportKind::markdown); }},
        {"Import Word", "article", "import-docx-screenplay", false,
         [](ScreenplayProjectStart* s) { s->import(ScreenplayImportKind::docx); }},
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int i = 0;
    for (const ButtonForm& form : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(form.label));
        button->setObjectName(QString::fromLatin1(form.key));
        button->setCursor(Qt::PointingHandCursor);
        // The icon is tinted in code because the style sheet's text colour does not reach a
        // pixmap; it has to match the colour chosen below.
        const QColor ink = form.filled ? QColor(Qt::white) : TessarineColors::info;
        button->setIcon(materialIcon(QString::fromLatin1(form.icon), 18, ink));
        // In the outlined form a single arg call fills both %1 marks, border and text.
        button->setStyleSheet(
            form.filled
                ? QStringLiteral(
                      "QPushButton { background: %1; color: white; border-radius: 18px; padding: 8px 14px; }")
                      .arg(TessarineColors::info.name())
                : QStringLiteral(
                      "QPushButton { border: 1px solid %1; color: %1; border-radius: 18px; padding: 8px 14px; }")
                      .arg(TessarineColors::info.name()));
        // Copied because the table is local to the constructor, while a click comes long after it
        // has ended.
        auto run = form.run;
        connect(button, &QPushButton::clicked, this, [this, run] { run(this); });
        // Two columns, filled row by row: Import Fountain has index 3, so it lands in row 3 / 2 =
        // 1, column 3 % 2 = 1.
        grid->addWidget(button, i / 2, i % 2);
        ++i;
    }
    column->addLayout(grid);
    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("screenplayStartMessage"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #C62828;"));
    // Hidden until there is something to say; messageText reads this state to tell whether a
    // message stands.
    message_->hide();
    column->addWidget(message_);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(card, 1);
    row->addStretch(1);
    // Joining the row to this widget's layout also makes the widget the card's parent, and so its
    // owner.
    outer->addLayout(row);
    outer->addStretch(1);
}

// The search goes through nested children, which it must, as the buttons sit inside the card. An
// unknown key gives null.
QPushButton* ScreenplayProjectStart::button(const QString& key) const { return findChild<QPushButton*>(key); }
// isHidden is asked rather than isVisible, which is also false while the tab itself is not on
// screen and would lose a standing message.
QString ScreenplayProjectStart::messageText() const { return message_->isHidden() ? QString() : message_->text(); }

// The text stays on the card until the next import hides it; starting a screenplay or season
// leaves it there.
void ScreenplayProjectStart::showMessage(const QString& text) {
    message_->setText(text);
    message_->show();
    showShellMessage(this, text);
}

void ScreenplayProjectStart::newScreenplay() {
    QPointer<ScreenplayProjectStart> self(this);
    // The values go in as parameters, not captures: a coroutine copies its parameters into its
    // frame, while captures would die with this temporary lambda at the end of the statement.
    launch(QStringLiteral("ScreenplayProjectStart"),
           [](QPointer<ScreenplayProjectStart> self, ProviderContainer* c, UuidValue projectId) -> QCoro::Task<void> {
               auto task = NewScreenplayDialog::show(self, *c, projectId);
               const auto created = co_await std::move(task);
               // Either nothing was created, or the page went away while the dialog was open; in
               // both cases no tab is opened.
               if (!created || !self) co_return;
               openScreenplayDocumentTab(*c, *created);
           }(self, &container_, projectId_));
}

void ScreenplayProjectStart::newSeason() {
    QPointer<ScreenplayProjectStart> self(this);
    launch(QStringLiteral("ScreenplayProjectStart"),
           [](QPointer<ScreenplayProjectStart> self, ProviderContainer* c, UuidValue projectId) -> QCoro::Task<void> {
               auto task = NewSeasonDialog::show(self, *c, projectId, 0);
               // The result is dropped, since a season has no tab to open.
               co_await std::move(task);
           }(self, &container_, projectId_));
}

void ScreenplayProjectStart::import(ScreenplayImportKind kind) {
    QPointer<ScreenplayProjectStart> self(this);
    // Clears the last import's failure, so an old reason does not stand beside a new attempt.
    message_->hide();
    // The callback can be called after the page is gone, so it holds the guarded pointer and not
    // this.
    std::function<void(QString)> show = [self](QString text) {
        if (self) self->showMessage(text);
    };
    launch(QStringLiteral("ScreenplayProjectStart"),
           [](QPointer<ScreenplayProjectStart> self, ProviderContainer* c, UuidValue projectId,
              ScreenplayImportKind kind, std::function<void(QString)> show) -> QCoro::Task<void> {
               auto task = runScreenplayImport(self, *c, projectId, kind, show);
               const auto created = co_await std::move(task);
               if (!created || !self) co_return;
               openScreenplayDocumentTab(*c, *created);
           }(self, &container_, projectId_, kind, show));
}

}  // namespace tessarine_studio

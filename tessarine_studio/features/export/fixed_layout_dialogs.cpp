/*
 * Builds three modal dialogs for fixed-layout books out of plain Qt widgets and runs each as a
 * coroutine that waits until the dialog closes. The findings dialog and the audit share one row
 * builder, and only the former lets a row be clicked. The settings dialog builds its inputs from
 * labelled fields, redraws a proof of the chosen cover and checks the input when Apply is pressed.
 * Buttons close a dialog with a small integer or with nothing. The findings dialog decodes that
 * integer, while the settings dialog hands its result over in shared storage filled just before
 * closing.
 */
#include "features/export/fixed_layout_dialogs.h"

#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/picture_source.h"

#include "protocol/errors.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tessarine_studio {

namespace {

// These colours paint icons. The style sheets below spell two of them out again as text, kError as
// #B3261E and kDim as #666B88, so a change of shade has to be made in both places.
const QColor kError(0xB3, 0x26, 0x1E);
const QColor kWarning(0xB2, 0x6A, 0x00);
const QColor kDim(0x66, 0x6B, 0x88);

QLabel* iconLabel(const QString& name, const QColor& colour) {
    auto* label = new QLabel;
    label->setPixmap(materialIcon(name, 20, colour).pixmap(20, 20));
    label->setFixedSize(24, 24);
    return label;
}

// One finding: its sign, its message and, beneath it, where it is. A row that can be chosen is a
// button; the others are plain text.
QWidget* issueRow(const FixedLayoutIssueRow& row, const QString& icon, const QColor& colour) {
    QWidget* box = row.choosable ? static_cast<QWidget*>(new QPushButton) : new QWidget;
    box->setObjectName(QStringLiteral("issueRow"));
    box->setAccessibleName(row.message);
    if (auto* button = qobject_cast<QPushButton*>(box)) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton{text-align:left;border:none;padding:0;}"
                                             "QPushButton:hover{background:rgba(100,100,140,0.10);}"));
    }
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(iconLabel(icon, colour), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* message = new QLabel(row.message);
    message->setWordWrap(true);
    auto* where = new QLabel(row.where);
    where->setStyleSheet(QStringLiteral("color:#666B88;font-size:12px;"));
    // Mouse events pass through both texts to the box beneath, so a press on the words reaches the
    // button just as a press beside them does.
    for (QLabel* l : {message, where}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(message);
    texts->addWidget(where);
    layout->addLayout(texts, 1);
    // A push button works out its size from its own text and icon, not from a layout placed inside
    // it. With no text it would come out too low for two lines, so the layout's height is set as
    // the minimum.
    const int height = layout->sizeHint().height();
    box->setMinimumHeight(height);
    return box;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#D9DBE6;"));
    return line;
}

QLabel* sectionLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#666B88;font-size:11px;font-weight:700;letter-spacing:1px;"));
    return label;
}

// A labelled field with its message line beneath it.
struct Field {
    QWidget* box = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* error = nullptr;
};

// Creates the label, input and hidden message line under one box and returns plain pointers to
// them. Qt parents the parts to the box through its layout, so a copied Field, as the Apply
// handler holds, is usable only while that box exists. The input is named by the key and its
// message line by the key plus "-error", for example "publication-isbn" and
// "publication-isbn-error".
Field field(const QString& label, const QString& hint, const QString& key, const QString& text) {
    Field f;
    f.box = new QWidget;
    auto* column = new QVBoxLayout(f.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new QLabel(label));
    f.edit = new QLineEdit(text);
    f.edit->setObjectName(key);
    TessarineDialog::inputDecoration(label, hint).applyTo(f.edit);
    column->addWidget(f.edit);
    f.error = new QLabel;
    f.error->setObjectName(key + QStringLiteral("-error"));
    f.error->setStyleSheet(QStringLiteral("color:#B3261E;font-size:12px;"));
    f.error->hide();
    column->addWidget(f.error);
    return f;
}

// Passing no message empties and hides the line, so an error shown by one Apply disappears on the
// next once the field is accepted.
void showError(const Field& f, const std::optional<QString>& message) {
    f.error->setText(message.value_or(QString()));
    f.error->setVisible(message.has_value());
}

// The chosen digital cover: its picture, name, size and whether it is described.
class CoverProof : public QFrame {
public:
    // The name, size and alt text status are fixed here from the asset, while the picture is
    // looked up again at each paint. Another cover therefore needs a new CoverProof.
    CoverProof(const tessarine_client::IllustrationAsset& asset, const QString& address, PictureLoader* pictures)
        : address_(address), pictures_(pictures) {
        setObjectName(QStringLiteral("coverProof"));
        // The selector names this frame by its object name. A bare QFrame rule would also put a
        // border round the labels inside, since QLabel derives from QFrame.
        setStyleSheet(QStringLiteral("#coverProof{border:1px solid #D9DBE6;border-radius:10px;}"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 10, 10, 10);
        // Keeps the space where paintEvent draws the picture. The picture covers x from 10 to 64
        // and the texts start no earlier than 10 + 62 = 72, so the two numbers must change
        // together.
        row->addSpacing(62);
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel;
        name->setStyleSheet(QStringLiteral("font-weight:700;"));
        name->setText(name->fontMetrics().elidedText(QString::fromStdString(asset.originalFileName), Qt::ElideRight, 360));
        texts->addWidget(name);
        texts->addWidget(new QLabel(QStringLiteral("%1 \u00D7 %2 px").arg(asset.pixelWidth).arg(asset.pixelHeight)));
        // Alt text made up only of spaces counts as missing, just like none at all.
        const bool described = asset.altText && !QString::fromStdString(*asset.altText).trimmed().isEmpty();
        auto* status = new QHBoxLayout;
        status->addWidget(iconLabel(described ? QStringLiteral("check_circle") : QStringLiteral("warning"),
                                    described ? palette().color(QPalette::Highlight) : kError));
        auto* statusText = new QLabel(described ? QStringLiteral("Alt text ready") : QStringLiteral("Alt text missing"));
        statusText->setObjectName(QStringLiteral("coverAltStatus"));
        statusText->setStyleSheet(described ? QStringLiteral("color:palette(highlight);") : QStringLiteral("color:#B3261E;"));
        status->addWidget(statusText, 1);
        texts->addLayout(status);
        row->addLayout(texts, 1);
        setMinimumHeight(96);
        // The loader is shared by the proofs shown one after another, so signals about other
        // addresses are ignored. Using this as the context ends the connection when the proof is
        // deleted.
        if (pictures_) connect(pictures_, &PictureLoader::changed, this, [this](const QString& url) {
            if (url == address_) update();
        });
    }

protected:
    // Draws the frame first and the picture over it, clipped to a rounded box of 54 by 74 that is
    // centred vertically. At the minimum height of 96 the box starts at y = (96 - 74) / 2 = 11.
    // Without a picture, or once the loader is gone, a grey box with an icon takes its place.
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(10, (height() - 74) / 2.0, 54, 74);
        QPainterPath rounded;
        rounded.addRoundedRect(box, 6, 6);
        p.setClipPath(rounded);
        const QImage image = pictures_ ? pictures_->image(address_) : QImage();
        if (image.isNull()) {
            p.fillRect(box, QColor(0xEC, 0xED, 0xF3));
            materialIcon(QStringLiteral("image"), 24, kDim).paint(&p, box.toRect());
            return;
        }
        // Cropped to fill the box.
        const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // The scaled picture is centred on the box and the clip cuts off what sticks out. A square
        // picture becomes 74 by 74, so 10 pixels are lost on the left and on the right.
        p.drawImage(QRectF(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), image);
    }

private:
    QString address_;
    QPointer<PictureLoader> pictures_;
};

}  // namespace

// The rows are taken by value because the coroutine's frame must own them while it is suspended.
// One error among them is enough to remove the way forward, whatever the other rows are.
QCoro::Task<FixedLayoutIssueAnswer> showFixedLayoutIssues(QWidget* context, std::vector<FixedLayoutIssueRow> rows,
                                                          bool allowExport, int width) {
    const bool blocking = std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.error; });
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("issueList"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    TessarineDialog* dialog = nullptr;
    // The row buttons are collected here and connected later, because the dialog their handlers
    // close is created only after its body and actions exist.
    std::vector<QPushButton*> choosable;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) column->addWidget(divider());
        QWidget* row = issueRow(rows[i], rows[i].error ? QStringLiteral("error") : QStringLiteral("warning"),
                                rows[i].error ? kError : kWarning);
        column->addWidget(row);
        if (auto* button = qobject_cast<QPushButton*>(row)) {
            // This is the position in rows, not among the choosable buttons, so the caller can use
            // the answer as an index into the list it passed.
            button->setProperty("issueIndex", int(i));
            choosable.push_back(button);
        }
    }
    const QString verb = allowExport ? QStringLiteral("Export") : QStringLiteral("Preview");
    auto* back = new DialogActionButton(QStringLiteral("Back to editor"),
                                        blocking ? DialogActionButton::Kind::primary : DialogActionButton::Kind::secondary);
    QList<QWidget*> actions{back};
    DialogActionButton* anyway = nullptr;
    if (!blocking) {
        anyway = new DialogActionButton(verb + QStringLiteral(" anyway"), DialogActionButton::Kind::primary);
        actions << TessarineDialog::actionGap(12) << anyway;
    }
    dialog = new TessarineDialog(blocking ? verb + QStringLiteral(" needs attention") : QStringLiteral("Preflight warnings"),
                                 body, actions, width);
    // Closing codes are 0 for going back, 1 for going on and 100 plus the row index for a chosen
    // row. The offset keeps rows 0 and 1 apart from the two buttons.
    QObject::connect(back, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(0); });
    if (anyway) QObject::connect(anyway, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(1); });
    for (QPushButton* button : choosable)
        QObject::connect(button, &QPushButton::clicked, dialog,
                         [dialog, button] { dialog->closeWith(100 + button->property("issueIndex").toInt()); });
    const std::optional<int> result = co_await showTessarineDialog(context, dialog, true);
    FixedLayoutIssueAnswer answer;
    // Row 3 closes with 103, which gives chosen = 3 and goOn = false. A dialog closed without a
    // value leaves both at their defaults, since an empty optional does not equal 1.
    if (result && *result >= 100) answer.chosen = *result - 100;
    answer.goOn = result == 1;
    co_return answer;
}

QCoro::Task<void> showFixedLayoutAudit(QWidget* context, int missing, std::vector<FixedLayoutIssueRow> rows) {
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("auditList"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The wording depends on whether there are rows, while the number comes from missing, so the
    // caller has to keep the two in step. One gives "1 description missing." and three give "3
    // descriptions missing."
    auto* summary = new QLabel(rows.empty() ? QStringLiteral("All meaningful artwork has alternative text.")
                                            : QStringLiteral("%1 description%2 missing.")
                                                  .arg(missing)
                                                  .arg(missing == 1 ? QString() : QStringLiteral("s")));
    summary->setObjectName(QStringLiteral("auditSummary"));
    summary->setWordWrap(true);
    column->addWidget(summary);
    for (const auto& row : rows) {
        column->addWidget(divider());
        // Works on a copy with choosable switched off, because no click handler is connected here
        // and a button would do nothing.
        FixedLayoutIssueRow plain = row;
        plain.choosable = false;
        column->addWidget(issueRow(plain, QStringLiteral("accessibility_new"), kDim));
    }
    auto* done = new DialogActionButton(QStringLiteral("Done"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("Accessibility audit"), body, QList<QWidget*>{done}, 520);
    QObject::connect(done, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(1); });
    co_await showTessarineDialog(context, dialog, true);
}

// The metadata, assets and address function are by value, since the frame needs them beyond the
// first suspension and the handlers below copy what they use from it.
QCoro::Task<std::optional<FixedLayoutPublicationMetadata>> showFixedLayoutPublicationSettings(
    QWidget* context, FixedLayoutPublicationMetadata metadata, std::vector<tessarine_client::IllustrationAsset> assets,
    std::function<QString(const tessarine_client::IllustrationAsset&)> pictureAddress) {
    const auto text = [](const std::optional<std::string>& s) { return QString::fromStdString(s.value_or("")); };
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sectionLabel(QStringLiteral("PUBLICATION IDENTITY")));
    const Field creator = field(QStringLiteral("Creator"), QStringLiteral("Author or credited creator"),
                                QStringLiteral("publication-creator"), text(metadata.creator));
    const Field language = field(QStringLiteral("Language"), QStringLiteral("en-US"), QStringLiteral("publication-language"),
                                 QString::fromStdString(metadata.language));
    const Field publisher = field(QStringLiteral("Publisher"), QStringLiteral("Publishing imprint (optional)"),
                                  QStringLiteral("publication-publisher"), text(metadata.publisher));
    const Field isbn = field(QStringLiteral("ISBN"), QStringLiteral("ISBN-10 or ISBN-13"), QStringLiteral("publication-isbn"),
                             text(metadata.isbn));
    // An existing date is turned into text here and parsed again on Apply. No date gives an empty
    // field.
    const Field date = field(QStringLiteral("Publication date"), QStringLiteral("YYYY-MM-DD"), QStringLiteral("publication-date"),
                             metadata.publicationDate ? QString::fromStdString(fixedLayoutDateText(*metadata.publicationDate))
                                                      : QString());
    language.box->setFixedWidth(170);
    date.box->setFixedWidth(190);
    auto* first = new QHBoxLayout;
    first->addWidget(creator.box, 1);
    first->addWidget(language.box);
    column->addLayout(first);
    column->addWidget(publisher.box);
    auto* second = new QHBoxLayout;
    second->addWidget(isbn.box, 1);
    second->addWidget(date.box);
    column->addLayout(second);
    column->addSpacing(6);
    column->addWidget(sectionLabel(QStringLiteral("DIGITAL COVER")));
    auto* note = new QLabel(QStringLiteral("Choose from this project\u2019s illustration library. The cover appears in EPUB and "
                                           "preview, not in the print interior."));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#666B88;"));
    column->addWidget(note);
    column->addWidget(new QLabel(QStringLiteral("Digital cover")));
    auto* cover = new QComboBox;
    cover->setObjectName(QStringLiteral("publication-cover"));
    cover->setAccessibleName(QStringLiteral("Digital cover"));
    // Row 0 stands for no cover, so the asset at index i is in row i + 1. The lookups below rely
    // on this offset and on the rows keeping the order of assets.
    cover->addItem(QStringLiteral("No digital cover"));
    for (const auto& a : assets)
        cover->addItem(cover->fontMetrics().elidedText(QString::fromStdString(a.originalFileName), Qt::ElideMiddle, 520));
    column->addWidget(cover);
    auto* proofBox = new QVBoxLayout;
    column->addLayout(proofBox);

    // One loader serves all proofs of this dialog and belongs to the body. Its size is four times
    // the 54 by 74 box in which a proof paints the picture.
    auto* pictures = new PictureLoader(body, QSize(216, 296));
    // The lambdas below copy their captures, so the current choice lives behind a shared pointer.
    // That way the combo box handler, showProof and Apply see the same value.
    auto chosen = std::make_shared<std::optional<tessarine_client::UuidValue>>(metadata.coverAssetId);
    const auto showProof = [=] {
        // Taking an item out of a layout does not delete its widget. The widget goes first and
        // then the item, or the old proof would stay visible under the body.
        while (auto* item = proofBox->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const auto& a : assets)
            if (*chosen && a.id == **chosen) {
                proofBox->addWidget(new CoverProof(a, pictureAddress ? pictureAddress(a) : QString(), pictures));
                break;
            }
    };
    // Setting the index from code does not emit activated, which reports only the user's choices,
    // so the first proof has to be shown by the explicit call after this loop.
    for (std::size_t i = 0; i < assets.size(); ++i)
        if (*chosen && assets[i].id == **chosen) cover->setCurrentIndex(int(i) + 1);
    showProof();
    // Row 3 picks assets[2], and row 0 clears the choice and leaves the proof area empty.
    QObject::connect(cover, &QComboBox::activated, body, [=](int index) {
        *chosen = index <= 0 ? std::nullopt : std::optional(assets[std::size_t(index - 1)].id);
        showProof();
    });

    auto* cancel = new DialogActionButton(QStringLiteral("Cancel"), DialogActionButton::Kind::secondary);
    auto* apply = new DialogActionButton(QStringLiteral("Apply"), DialogActionButton::Kind::primary);
    auto* dialog = new TessarineDialog(QStringLiteral("Publication settings"), body,
                                       QList<QWidget*>{cancel, TessarineDialog::actionGap(12), apply}, 680);
    // Stays empty unless Apply succeeds. Cancel and any other way of closing therefore return
    // none, and the code the dialog closes with is not looked at.
    auto result = std::make_shared<std::optional<FixedLayoutPublicationMetadata>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->closeWith(std::nullopt); });
    QObject::connect(apply, &QPushButton::clicked, dialog, [=] {
        // Starts from default values rather than from the metadata passed in, so a value reaches
        // the caller only if it is assigned in this handler.
        FixedLayoutPublicationMetadata out;
        // A failed check clears this flag but does not stop the handler, so all wrong fields show
        // their messages after a single press.
        bool valid = true;
        const std::string lang = language.edit->text().toStdString();
        const bool languageOk = isValidFixedLayoutLanguage(lang);
        showError(language, languageOk ? std::nullopt : std::optional(QStringLiteral("Enter a valid BCP 47 language tag.")));
        valid = valid && languageOk;
        try {
            // Normalising doubles as the check: a FormatError marks the field as wrong, otherwise
            // the normalised number is what gets stored.
            out.isbn = normalizeFixedLayoutIsbn(isbn.edit->text().toStdString());
            showError(isbn, std::nullopt);
        } catch (const tessarine_client::FormatError&) {
            showError(isbn, QStringLiteral("Enter a valid ISBN-10 or ISBN-13."));
            valid = false;
        }
        try {
            out.publicationDate = parseFixedLayoutPublicationDate(date.edit->text().toStdString());
            showError(date, std::nullopt);
        } catch (const tessarine_client::FormatError& e) {
            // The date shows the parser's own message, whereas the ISBN has a fixed text, so the
            // wording of that exception is visible to the author.
            showError(date, QString::fromUtf8(e.what()));
            valid = false;
        }
        // The dialog stays open with the input untouched, and nothing has been written to the
        // shared result yet.
        if (!valid) return;
        out.creator = normalizeFixedLayoutOptionalText(creator.edit->text().toStdString());
        out.language = QString::fromStdString(lang).trimmed().toStdString();
        out.publisher = normalizeFixedLayoutOptionalText(publisher.edit->text().toStdString());
        out.coverAssetId = *chosen;
        *result = std::move(out);
        dialog->closeWith(1);
    });
    creator.edit->setFocus();
    co_await showTessarineDialog(context, dialog, true);
    co_return *result;
}

}  // namespace tessarine_studio

/*
 * Edits a working copy of a format record, f_, through a column of controls and shows a sample set
 * in it. A control's change handler writes its field into f_ and calls refresh(), which runs the
 * syncers so that the controls match the record again, then queues one preview reload. Picking a
 * preset replaces f_ and takes the same path. The typed name stays in its line edit until save()
 * or pickPreset() reads it. save() awaits the formats notifier and then either closes the page or
 * makes it usable again; show() completes on the closed() signal.
 */
#include "features/export/format_builder_screen.h"

#include "features/export/book_format_conversion.h"
#include "features/export/format_builder_rules.h"

#include "core/providers/book_formats_provider.h"
#include "core/providers/current_author.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/dialogs/dialog_action_button.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"

#include "format/font_library.h"
#include "format/format_presets.h"
#include "format/book_format_settings.h"

#include "protocol/definitions/author_profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextBrowser>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <cmath>

namespace tessarine_studio::export_screens {

using tessarine_client::BookFormat;

namespace {

// One fixed caption width makes the controls of all rows start at the same x position; longer
// captions wrap inside it.
constexpr int kBuilderLabelWidth = 190;

// A string_view need not end in a zero byte, so its length is passed along.
QString qtext(std::string_view v) { return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size())); }

}  // namespace

// The order matters here: buildControls() creates nameField_ and fills syncers_, and preview_ must
// exist before loadPreview() writes to it. Only then are the syncers run and the sample loaded.
FormatBuilderScreen::FormatBuilderScreen(ProviderContainer& container, std::optional<BookFormat> existing,
                                         QWidget* parent)
    : QWidget(parent), container_(container), editing_(existing.has_value()) {
    setObjectName(QStringLiteral("formatBuilderScreen"));
    setAutoFillBackground(true);
    const auto* profile = currentAuthor();
    const auto authorId = profile ? profile->id : tessarine_client::UuidValue::fromQUuid(QUuid());
    // A copy, so the list's record stays as it was until a save.
    f_ = existing ? *existing : bookFormatFromSpec(tessarine_export::BookFormatSettings{}, authorId, std::string());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 8, 16, 8);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("closeButton"));
    back->setIcon(materialIcon(QStringLiteral("close"), 20, palette().color(QPalette::WindowText)));
    back->setAutoRaise(true);
    title_ = new QLabel(editing_ ? QStringLiteral("Edit Format") : QStringLiteral("New Format"), bar);
    QFont tf = title_->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    title_->setFont(tf);
    saveButton_ = new DialogActionButton(QStringLiteral("Save"), DialogActionButton::Kind::primary, bar);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    barRow->addWidget(back);
    barRow->addWidget(title_, 1);
    barRow->addWidget(saveButton_);
    column->addWidget(bar);
    auto* barRule = new QFrame(this);
    barRule->setFrameShape(QFrame::HLine);
    column->addWidget(barRule);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("builderControls"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the widget returned by buildControls(), which is created
    // without a parent.
    scroll->setWidget(buildControls());
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::VLine);
    rule->setFixedWidth(1);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("builderPreviewPanel"));
    // The id selector keeps this background on the panel itself; a bare "background" rule would
    // also reach the widgets inside it.
    panel->setStyleSheet(QStringLiteral("#builderPreviewPanel { background: #f3f1ec; }"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 24, 24, 24);
    // Plain HTML suffices for the sample: no scripts, no outside requests.
    preview_ = new QTextBrowser(panel);
    preview_->setObjectName(QStringLiteral("builderPreview"));
    // With links closed to navigation, a click inside the sample cannot replace the page that
    // loadPreview() set.
    preview_->setOpenLinks(false);
    preview_->setOpenExternalLinks(false);
    preview_->setFrameShape(QFrame::Box);
    preview_->setStyleSheet(QStringLiteral("QTextBrowser { background: #fffdf8; border: 1px solid #d9d4c8; }"));
    panelLayout->addWidget(preview_);
    // The stretch factors share the width 2 to 3: of 1001 pixels the rule takes 1, the controls
    // about 400 and the preview about 600.
    body->addWidget(scroll, 2);
    body->addWidget(rule);
    body->addWidget(panel, 3);
    column->addLayout(body, 1);

    // The name field has no syncer, so an existing name is put in here once. Later refreshes leave
    // the typed text alone.
    if (existing) nameField_->setText(QString::fromStdString(existing->name));
    connect(back, &QToolButton::clicked, this, [this] { close(); });
    // A slot cannot await, so the task from save() is handed to launch().
    connect(saveButton_, &QPushButton::clicked, this,
            [this] { launch(QStringLiteral("FormatBuilderScreen.save"), save()); });
    // The first load is done directly instead of through refresh(), so the preview is already
    // filled, and previewLoads_ is 1, when the constructor returns.
    for (const auto& sync : syncers_) sync();
    loadPreview();
}

// Builds the rows with local helpers, one per kind of control. Each helper connects the control to
// f_ and adds a syncer for the way back, so a new field normally needs just one helper call. The
// helpers capture by reference and run only inside this function; the slots and syncers outlive it
// and therefore capture by value. A syncer may touch widgets but must not call refresh(), which is
// what runs it.
QWidget* FormatBuilderScreen::buildControls() {
    auto* host = new QWidget;
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(24, 16, 24, 24);
    col->setSpacing(8);

    nameField_ = new QLineEdit(host);
    nameField_->setObjectName(QStringLiteral("themeName"));
    TessarineDialog::inputDecoration(QStringLiteral("Theme name")).applyTo(nameField_);
    col->addWidget(nameField_);

    const auto group = [&](const QString& title) {
        auto* label = new QLabel(title.toUpper(), host);
        QFont f = label->font();
        f.setBold(true);
        f.setPixelSize(12);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
        label->setFont(f);
        label->setContentsMargins(0, 14, 0, 2);
        col->addWidget(label);
    };
    // A labelled row: a fixed-width label column, the control on the right.
    const auto makeRow = [&](const char* field, const QString& label, QWidget* control) {
        auto* row = new QWidget(host);
        row->setObjectName(QStringLiteral("row_") + QLatin1String(field));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(label, row);
        caption->setObjectName(QStringLiteral("rowLabel"));
        caption->setFixedWidth(kBuilderLabelWidth);
        caption->setWordWrap(true);
        control->setParent(row);
        control->setObjectName(QLatin1String(field));
        line->addWidget(caption);
        line->addWidget(control, 1);
        col->addWidget(row);
        return std::pair{row, caption};
    };
    // The pointer to member lets one helper serve every bool field: the slot writes through it and
    // the syncer reads through it.
    const auto switchRow = [&](const char* field, const QString& label, bool BookFormat::*member) {
        auto* box = new QCheckBox;
        makeRow(field, label, box);
        connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
            f_.*member = on;
            refresh();
        });
        syncers_.push_back([this, box, member] {
            // setChecked() emits toggled when the state changes. Unblocked, a preset that flips
            // this switch would call refresh() again from within the running syncers.
            const QSignalBlocker block(box);
            box->setChecked(f_.*member);
        });
    };
    // Takes a getter and a setter instead of a pointer to member, because the fields differ in
    // type and some values are rounded on the way in. The caption shows the stored value, not the
    // raw one: with "Lines" dragged to 3.4 the setter stores 3 and the caption reads "Lines (3)",
    // while the held handle stays at 3.4.
    const auto sliderRow = [&](const char* field, const QString& label, double lower, double upper,
                               std::function<double(const BookFormat&)> get,
                               std::function<void(BookFormat&, double)> set) {
        auto* slider = new RealSlider(lower, upper);
        auto* caption = makeRow(field, label, slider).second;
        connect(slider, &RealSlider::realValueChanged, this, [this, set](double v) {
            set(f_, v);
            refresh();
        });
        syncers_.push_back([this, slider, caption, label, get] {
            const double value = get(f_);
            caption->setText(sliderLabel(label, value));
            // The handle follows the record unless the author is holding it.
            if (!slider->isSliderDown()) slider->placeHandle(value);
        });
    };
    // Each entry shows its label and carries the stored value as item data. An empty labels list
    // makes the options their own labels; otherwise labels must be as long as options, since both
    // are read by the same index.
    const auto dropRow = [&](const char* field, const QString& label, QStringList options, QStringList labels,
                             std::function<QString(const BookFormat&)> get,
                             std::function<void(BookFormat&, const QString&)> set) {
        auto* box = new QComboBox;
        for (int i = 0; i < options.size(); ++i) box->addItem(labels.isEmpty() ? options[i] : labels[i], options[i]);
        auto* row = makeRow(field, label, box).first;
        // activated is sent for the user's choices only, and also when the entry already shown is
        // chosen again. That second case matters where the box shows the first option for a value
        // it does not offer: choosing that very entry still writes it to the record.
        connect(box, &QComboBox::activated, this, [this, box, set](int i) {
            set(f_, box->itemData(i).toString());
            refresh();
        });
        syncers_.push_back([this, box, options, get] {
            const QSignalBlocker block(box);
            // A value that is not offered shows index 0 while f_ keeps it unchanged. With no
            // options at all the index is -1, which leaves the box without a selection.
            box->setCurrentIndex(static_cast<int>(options.indexOf(shownOption(options, get(f_)))));
        });
        return row;
    };
    // The record stores the font's key; the label is only shown.
    const auto fontRow = [&](const char* field, const QString& label, std::string BookFormat::*member) {
        QStringList keys, labels;
        for (const auto& font : tessarine_export::FontLibrary::all) {
            keys << qtext(font.key);
            labels << qtext(font.label);
        }
        dropRow(
            field, label, keys, labels, [member](const BookFormat& f) { return QString::fromStdString(f.*member); },
            [member](BookFormat& f, const QString& v) { f.*member = v.toStdString(); });
    };
    // No labels are passed, so the entries show the stored words themselves, and the strings
    // listed at each call are exactly what goes into the record.
    const auto textChoice = [&](const char* field, const QString& label, QStringList options,
                                std::string BookFormat::*member) {
        return dropRow(
            field, label, options, {}, [member](const BookFormat& f) { return QString::fromStdString(f.*member); },
            [member](BookFormat& f, const QString& v) { f.*member = v.toStdString(); });
    };

    switchRow("isPublic", QStringLiteral("Share publicly"), &BookFormat::isPublic);
    // Presets are offered for a new format only. pickPreset() replaces the whole record and hands
    // over just the author and the name, so nothing else of a saved record would be carried
    // across.
    if (!editing_) {
        QStringList keys, labels;
        for (const auto& preset : tessarine_export::FormatPresets::all()) {
            keys << qtext(preset.key);
            labels << qtext(preset.label);
        }
        auto* box = new QComboBox;
        for (int i = 0; i < keys.size(); ++i) box->addItem(labels[i], keys[i]);
        makeRow("genrePreset", QStringLiteral("Start from preset"), box);
        connect(box, &QComboBox::activated, this,
                [this, box](int i) { pickPreset(box->itemData(i).toString().toStdString()); });
        // genrePreset is optional, so this box has its own syncer. An absent preset is looked up
        // as "classicFiction", and a key that is not in the list falls back to the first entry;
        // neither is written to f_.
        syncers_.push_back([this, box, keys] {
            const QSignalBlocker block(box);
            // Shown, not stored: a record without a preset shows the first.
            box->setCurrentIndex(static_cast<int>(
                keys.indexOf(shownOption(keys, QString::fromStdString(f_.genrePreset.value_or("classicFiction"))))));
        });
    }

    group(QStringLiteral("Typography"));
    fontRow("bodyFontKey", QStringLiteral("Body font"), &BookFormat::bodyFontKey);
    fontRow("headingFontKey", QStringLiteral("Heading font"), &BookFormat::headingFontKey);
    // The size is stored as the slider gives it. Only the caption rounds: 11.3712 stays in the
    // record and shows as "Base size (11.37)".
    sliderRow(
        "baseFontSizePt", QStringLiteral("Base size"), 9, 16, [](const BookFormat& f) { return f.baseFontSizePt; },
        [](BookFormat& f, double v) { f.baseFontSizePt = v; });
    // Rounded before it is stored, so the record holds the same two decimals as the caption.
    sliderRow(
        "lineHeight", QStringLiteral("Line height"), 1, 2, [](const BookFormat& f) { return f.lineHeight; },
        [](BookFormat& f, double v) { f.lineHeight = lineHeightFromSlider(v); });
    textChoice("textAlign", QStringLiteral("Text align"), {QStringLiteral("justify"), QStringLiteral("left")},
               &BookFormat::textAlign);
    switchRow("firstLineIndent", QStringLiteral("First-line indent"), &BookFormat::firstLineIndent);
    switchRow("blockParagraphs", QStringLiteral("Block paragraphs"), &BookFormat::blockParagraphs);

    group(QStringLiteral("Chapter headings"));
    textChoice("chapterHeadingStyle", QStringLiteral("Style"),
               {QStringLiteral("plain"), QStringLiteral("uppercase"), QStringLiteral("smallCaps")},
               &BookFormat::chapterHeadingStyle);
    textChoice("chapterHeadingAlign", QStringLiteral("Align"),
               {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")},
               &BookFormat::chapterHeadingAlign);
    textChoice("chapterNumberFormat", QStringLiteral("Number format"),
               {QStringLiteral("numeric"), QStringLiteral("word"), QStringLiteral("roman"), QStringLiteral("none")},
               &BookFormat::chapterNumberFormat);

    group(QStringLiteral("Drop caps"));
    switchRow("dropCapEnabled", QStringLiteral("Enable drop cap"), &BookFormat::dropCapEnabled);
    // With rounding to whole lines over 2 to 4, values below 2.5 store 2, those from 2.5 up to 3.5
    // store 3, and the rest store 4.
    sliderRow(
        "dropCapLines", QStringLiteral("Lines"), 2, 4, [](const BookFormat& f) { return double(f.dropCapLines); },
        [](BookFormat& f, double v) { f.dropCapLines = wholeFromSlider(v); });
    sliderRow(
        "firstLineSmallCapsWords", QStringLiteral("Small-caps run-in words"), 0, 6,
        [](const BookFormat& f) { return double(f.firstLineSmallCapsWords); },
        [](BookFormat& f, double v) { f.firstLineSmallCapsWords = wholeFromSlider(v); });

    group(QStringLiteral("Scene breaks"));
    // "custom" is kept until the author picks a style; the box shows the first option for it.
    textChoice("sceneBreakStyle", QStringLiteral("Style"), {QStringLiteral("glyph"), QStringLiteral("ornament")},
               &BookFormat::sceneBreakStyle);
    {
        QStringList keys, labels;
        for (const auto& o : tessarine_export::SceneBreakOrnaments::all) {
            keys << qtext(o.key);
            labels << qtext(o.label);
        }
        // The row is kept so that the syncer below can hide it. "asterism" is only what the box
        // shows while no ornament is stored; the record stays unset until one is picked.
        auto* ornamentRow = dropRow(
            "sceneBreakOrnamentKey", QStringLiteral("Ornament"), keys, labels,
            [](const BookFormat& f) { return QString::fromStdString(f.sceneBreakOrnamentKey.value_or("asterism")); },
            [](BookFormat& f, const QString& v) { f.sceneBreakOrnamentKey = v.toStdString(); });
        auto* glyph = new QLineEdit;
        auto* glyphRow = makeRow("sceneBreakGlyph", QStringLiteral("Glyph"), glyph).first;
        // textEdited, unlike textChanged, is not sent by setText(), so the syncer below needs no
        // signal blocker.
        connect(glyph, &QLineEdit::textEdited, this, [this](const QString& v) {
            f_.sceneBreakGlyph = v.toStdString();
            refresh();
        });
        syncers_.push_back([this, glyph, glyphRow, ornamentRow] {
            // Anything other than "ornament" shows the glyph row, including a stored "custom". One
            // of the two rows is thus visible at a time.
            const bool ornament = f_.sceneBreakStyle == "ornament";
            ornamentRow->setVisible(ornament);
            glyphRow->setVisible(!ornament);
            // The default stands in only for an unset glyph. Clearing the field stores an empty
            // string, which counts as set, so the box stays empty and does not jump back to "* *
            // *".
            const QString wanted = QString::fromStdString(f_.sceneBreakGlyph.value_or("* * *"));
            // This runs on every keystroke, and setText() moves the cursor to the end. Without the
            // comparison, typing in the middle of the text would throw the cursor out of place
            // after each character.
            if (glyph->text() != wanted) glyph->setText(wanted);
        });
    }

    group(QStringLiteral("Print layout"));
    {
        QStringList stored, labels;
        // The stored text and the label of a trim size come from separate functions; the two lists
        // are filled in step so that their indexes match.
        for (auto size : tessarine_export::kAllTrimSizes) {
            stored << qtext(tessarine_export::storedText(size));
            labels << qtext(tessarine_export::label(size));
        }
        dropRow(
            "trimSize", QStringLiteral("Trim size"), stored, labels,
            [](const BookFormat& f) { return QString::fromStdString(f.trimSize); },
            [](BookFormat& f, const QString& v) { f.trimSize = v.toStdString(); });
    }
    switchRow("mirrorMargins", QStringLiteral("Mirror margins (gutter)"), &BookFormat::mirrorMargins);
    switchRow("runningHeaderEnabled", QStringLiteral("Running header"), &BookFormat::runningHeaderEnabled);
    textChoice("runningHeaderContent", QStringLiteral("Header content"),
               {QStringLiteral("authorTitle"), QStringLiteral("chapter"), QStringLiteral("none")},
               &BookFormat::runningHeaderContent);
    switchRow("pageNumbersEnabled", QStringLiteral("Page numbers"), &BookFormat::pageNumbersEnabled);
    textChoice("pageNumberPosition", QStringLiteral("Page number position"),
               {QStringLiteral("footerCenter"), QStringLiteral("footerOuter")}, &BookFormat::pageNumberPosition);
    switchRow("frontMatterRomanNumerals", QStringLiteral("Roman front matter"), &BookFormat::frontMatterRomanNumerals);
    // The stretch takes up spare height, so the rows stay together at the top in a tall window.
    col->addStretch(1);
    return host;
}

// Searches all descendants by object name and type. It returns null for an unknown field or one
// whose control is of another kind, as slider("isPublic") does.
RealSlider* FormatBuilderScreen::slider(const char* field) const {
    return findChild<RealSlider*>(QLatin1String(field));
}

// Null for a field without a dropdown, and for "genrePreset" while editing a saved format, where
// that row is not built.
QComboBox* FormatBuilderScreen::dropdown(const char* field) const {
    return findChild<QComboBox*>(QLatin1String(field));
}

// Returns the whole row, caption included, which is the widget the scene-break syncer shows or
// hides.
QWidget* FormatBuilderScreen::row(const char* field) const {
    return findChild<QWidget*>(QStringLiteral("row_") + QLatin1String(field));
}

// The new record is complete before it is assigned, so reading f_.authorId on the right-hand side
// is sound. The controls are not touched here: refresh() moves them to the new values. The name is
// taken as typed, and save() trims it.
void FormatBuilderScreen::pickPreset(const std::string& key) {
    const auto& preset = tessarine_export::FormatPresets::byKey(key);
    // Every option comes from the preset; only the typed name and the author stay.
    f_ = bookFormatFromSpec(preset.format, f_.authorId, nameField_->text().toStdString(), std::string(preset.key));
    refresh();
}

void FormatBuilderScreen::refresh() {
    // Captions, handles and row visibility follow at once; only the costlier preview waits.
    for (const auto& sync : syncers_) sync();
    // A slider drag sends a value per pointer move: the preview is rebuilt once the events of this
    // turn are handled, from the record as it stands then.
    if (previewPending_) return;
    // Three changes within one turn run the syncers three times but queue a single reload, which
    // reads f_ after the third.
    previewPending_ = true;
    // Passing this as the context object drops the queued call if the page is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the load, so a change made from here on queues a reload of its own.
            previewPending_ = false;
            loadPreview();
        },
        Qt::QueuedConnection);
}

// html_ keeps the generated markup, because QTextBrowser::toHtml() returns Qt's own rewriting of
// it. previewLoads_ counts the initial load as well as the queued ones.
void FormatBuilderScreen::loadPreview() {
    html_ = QString::fromStdString(formatPreviewHtml(f_));
    preview_->setHtml(html_);
    ++previewLoads_;
}

// Ends without saving when the name is blank or a save is already running. The blank check comes
// first and changes no state, so the author can correct the name and press Save again.
QCoro::Task<void> FormatBuilderScreen::save() {
    const QString name = nameField_->text().trimmed();
    if (name.isEmpty()) {
        showShellMessage(this, QStringLiteral("Give the theme a name first."));
        co_return;
    }
    if (saving_) co_return;
    // The page can be destroyed while the save is awaited. This guard and failure live in the
    // coroutine's frame, not in the page, so both can still be read afterwards.
    const QPointer<FormatBuilderScreen> self(this);
    // Set before the first suspension, so a second call made while this one waits returns at once.
    saving_ = true;
    saveButton_->setText(QStringLiteral("Saving…"));
    saveButton_->setEnabled(false);
    f_.name = name.toStdString();
    QString failure;
    try {
        auto& notifier = container_.read(bookFormatsProvider.notifier());
        co_await notifier.save(f_);
    } catch (...) {
        // The text is taken inside the handler, and the rest is handled below, because co_await is
        // not allowed in a catch block.
        failure = errorText(std::current_exception());
    }
    // No member may be touched after the await until this test has passed.
    if (!self) co_return;
    if (failure.isEmpty()) {
        // saving_ and the disabled button are left as they are: the page is going away, and no
        // second save should start before it is deleted.
        close();
        co_return;
    }
    // On failure the page stays open with f_ and the controls unchanged, and the button is
    // restored for another try.
    showShellMessage(this, QStringLiteral("Save failed: ") + failure);
    saving_ = false;
    saveButton_->setText(QStringLiteral("Save"));
    saveButton_->setEnabled(true);
}

// closed() is emitted while the object is still alive, since show() waits on it. The deletion is
// deferred because this runs inside a click handler of a child button or inside save(), both of
// which still use the page when it returns.
void FormatBuilderScreen::close() {
    hide();
    Q_EMIT closed();
    deleteLater();
}

bool FormatBuilderScreen::eventFilter(QObject* watched, QEvent* event) {
    // The page is a plain child widget outside any layout, so nothing else resizes it with its
    // window. The event is only observed: passing it to the base class leaves the window to handle
    // it as usual.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void FormatBuilderScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills the whole area so that the window's own content does not show through from beneath.
    p.fillRect(rect(), palette().color(QPalette::Window));
}

QCoro::Task<void> FormatBuilderScreen::show(QWidget* context, ProviderContainer& container,
                                            std::optional<BookFormat> existing) {
    // Without a context there is no parent, and the page opens as a window of its own; the
    // geometry and the event filter are then skipped.
    QWidget* window = context ? context->window() : nullptr;
    auto* screen = new FormatBuilderScreen(container, std::move(existing), window);
    if (window) {
        screen->setGeometry(window->rect());
        // Qt removes the filter by itself when the page is destroyed.
        window->installEventFilter(screen);
    }
    // The qualified name is needed because the static show() hides QWidget::show().
    screen->QWidget::show();
    screen->raise();
    // close() emits this signal for the back button and for a successful save alike, so the caller
    // learns that the page has closed but not whether anything was saved.
    co_await qCoro(screen, &FormatBuilderScreen::closed);
}

}  // namespace tessarine_studio::export_screens

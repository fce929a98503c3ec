/*
 * Builds the profile editing form and the dialog around it. The author's edits stay local: the
 * fields in their widgets, the picked picture in picked_, the list of works in works_. save() then
 * sends them in order: avatar, fields, and the steps by which works_ differs from serverWorks_.
 * The works list is redrawn from works_, formIndex_ and saving_ by renderWorks(), so code that
 * changes one of these has to reach it afterwards. Coroutines copy alive_ and test it after
 * waiting, since the form may be destroyed meanwhile.
 */
#include "shell/profile/edit_profile_dialog.h"

#include "core/providers/client_provider.h"
#include "core/registry/studio_commands.h"
#include "core/state/guarded.h"
#include "core/state/provider_container.h"
#include "ui/components/avatar_circle.h"
#include "ui/components/controls/toggle_switch.h"
#include "ui/components/dialogs/confirm_delete_dialog.h"
#include "ui/components/dialogs/tessarine_dialog.h"
#include "ui/components/file_dialogs.h"
#include "ui/components/material_icon.h"
#include "ui/components/shell_message.h"
#include "ui/theme/tessarine_colors.h"

#include "book/avatar_picture.h"
#include "protocol/client.h"
#include "protocol/endpoints/endpoint_file_upload.h"
#include "protocol/endpoints/endpoint_social.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessarine_studio {

using tessarine_client::AuthorProfile;
using tessarine_client::PublishedWork;

namespace {

constexpr int kEditProfileWidth = 560;
constexpr int kEditProfileTabHeight = 480;
constexpr int kAvatarDiameter = 88;
const QColor kDeleteRed{0xE5, 0x48, 0x4D};

// Keeps "not set" apart from "set but empty": a missing text stays nullopt, an empty one becomes
// an empty QString.
std::optional<QString> optionalText(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

// The way back for optional fields of a work: "  " becomes nullopt, " a b " becomes "a b".
std::optional<std::string> noneIfEmpty(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toStdString();
}

QLabel* smallLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(TessarineColors::softInk.name()));
    label->setWordWrap(true);
    return label;
}

// The round avatar: the picked picture, else the one at the address, else a person outline.
class AvatarPicker : public QWidget {
public:
    AvatarPicker(std::function<void()> onPick, QWidget* parent) : QWidget(parent), onPick_(std::move(onPick)) {
        setObjectName(QStringLiteral("editProfileAvatar"));
        setFixedSize(kAvatarDiameter, kAvatarDiameter);
        setEnabledPick(true);
        // The loader is shared, and its signal's address is ignored: a change to some other
        // picture costs one needless repaint, while the awaited one appears as soon as it has
        // loaded.
        connect(&avatarPictures(kAvatarDiameter, devicePixelRatioF()), &PictureLoader::changed, this,
                [this](const QString&) { update(); });
    }
    // Hides QWidget::show() for calls made through an AvatarPicker pointer. Both values are
    // replaced together, so passing nullopt for the address also forgets the old one.
    void show(const std::optional<QImage>& picked, const std::optional<QString>& url) {
        picked_ = picked;
        url_ = url;
        update();
    }
    // Separate from QWidget::setEnabled(): this one decides whether a click calls onPick_ and
    // which cursor is shown.
    void setEnabledPick(bool enabled) {
        enabled_ = enabled;
        setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, width(), height());
        // A picked file that could not be decoded arrives as a null image; it is skipped here, and
        // with no address either the person outline is drawn.
        if (picked_ && !picked_->isNull()) {
            QPainterPath clip;
            clip.addEllipse(box);
            // The circle clips only the picture; restore() lifts it again so that the camera mark
            // is not cut off.
            p.save();
            p.setClipPath(clip);
            // Cuts the largest centred square so the picture is not stretched. For 300 x 200 the
            // side is 200 and the offsets are (300 - 200) / 2 = 50 and 0, which leaves columns 50
            // to 249 in full height.
            const QImage square = picked_->copy(QRect(QPoint(), QSize(std::min(picked_->width(), picked_->height()),
                                                                      std::min(picked_->width(), picked_->height())))
                                                    .translated((picked_->width() - std::min(picked_->width(), picked_->height())) / 2,
                                                                (picked_->height() - std::min(picked_->width(), picked_->height())) / 2));
            p.drawImage(box, square);
            p.restore();
        } else if (url_ && avatarAddress(url_)) {
            paintAvatar(p, box, std::nullopt, url_, TessarineColors::interfaceBlue, devicePixelRatioF());
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xE8, 0xEA, 0xF6));
            p.drawEllipse(box);
            const QPixmap person = materialIcon(QStringLiteral("person_outline"), 44, TessarineColors::softInk).pixmap(44, 44);
            p.drawPixmap(QPointF((width() - 44) / 2.0, (height() - 44) / 2.0), person);
        }
        // The camera mark at the lower right.
        const QRectF mark(width() - 28, height() - 28, 26, 26);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(TessarineColors::interfaceBlue);
        p.drawEllipse(mark);
        p.drawPixmap(mark.adjusted(5, 5, -5, -5).toRect(),
                     materialIcon(QStringLiteral("photo_camera"), 16, Qt::white).pixmap(16, 16));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the widget that got the press, even when the pointer has left
        // it, so the position test lets the author drag away to cancel the click.
        if (enabled_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onPick_)
            onPick_();
    }

private:
    std::function<void()> onPick_;
    std::optional<QImage> picked_;
    std::optional<QString> url_;
    bool enabled_ = true;
};

QLineEdit* dialogField(const QString& label, const QString& hint, const QString& icon, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    TessarineDialog::inputDecoration(label, hint,
                                     icon.isEmpty() ? QIcon() : materialIcon(icon, 18, TessarineColors::softInk))
        .applyTo(field);
    return field;
}

// Adding the field to the box's layout also makes the box its parent, so the parent it was created
// with is only temporary.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(smallLabel(label, box));
    column->addWidget(field);
    return box;
}

}  // namespace

// A missing pen name becomes an empty text, while avatar, bio and website stay optional. Without
// publishedWorks the list is left empty.
EditProfileInput EditProfileInput::of(const AuthorProfile& profile) {
    EditProfileInput input;
    input.authorId = profile.id;
    input.penName = profile.penName ? QString::fromStdString(*profile.penName) : QString();
    input.avatarUrl = optionalText(profile.avatarUrl);
    input.bio = optionalText(profile.bio);
    input.websiteUrl = optionalText(profile.websiteUrl);
    input.isPublic = profile.isPublic;
    if (profile.publishedWorks) input.works.assign(profile.publishedWorks->begin(), profile.publishedWorks->end());
    return input;
}

// The works start out twice: serverWorks_ stands for what the server has, works_ is the draft the
// author changes. The members copy from input_ and not from the parameter, which has been moved
// from by then, so input_ must be initialised before them.
EditProfileForm::EditProfileForm(ProviderContainer& container, EditProfileInput input, SaveProfileFields saveFields,
                                 QWidget* parent)
    : QWidget(parent),
      container_(container),
      input_(std::move(input)),
      saveFields_(std::move(saveFields)),
      serverWorks_(input_.works),
      works_(input_.works),
      avatarUrl_(input_.avatarUrl) {
    setObjectName(QStringLiteral("editProfileForm"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setFixedHeight(kEditProfileTabHeight);
    tabs_->addTab(buildProfileTab(), QStringLiteral("Profile"));
    QWidget* notifications = nullptr;
    // The tab's content comes from a registered command. If none is registered, or it returns
    // null, a centred label takes its place, so the tab is there either way.
    if (const auto* make = registries(container_).command(commands::notificationSettingsTab))
        notifications = (*make)(container_, tabs_);
    if (!notifications) {
        auto* label = new QLabel(QString::fromLatin1(kNotAvailableYet), tabs_);
        label->setAlignment(Qt::AlignCenter);
        notifications = label;
    }
    tabs_->addTab(notifications, QStringLiteral("Notifications"));
    column->addWidget(tabs_);
    // The form is not yet inside its dialog while the constructor runs, so the focus is set from
    // the event loop. The field may be gone by then, hence the QPointer.
    QTimer::singleShot(0, penName_, [field = QPointer<QLineEdit>(penName_)] {
        if (field) field->setFocus();
    });
}

// Coroutines that are still waiting hold a copy of alive_, and read false from it after the form
// is gone.
EditProfileForm::~EditProfileForm() { *alive_ = false; }

// Called after construction, because the dialog needs the finished form and the Save button first.
// showError() and applySaving() test these pointers before they use them.
void EditProfileForm::setDialog(TessarineDialog* dialog, DialogActionButton* saveButton) {
    dialog_ = dialog;
    saveButton_ = saveButton;
}

QWidget* EditProfileForm::buildProfileTab() {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 12, 12, 12);
    column->setSpacing(14);

    auto* picker = new AvatarPicker([this] { pickAvatar(); }, page);
    picker->show(std::nullopt, avatarUrl_);
    avatarPicker_ = picker;
    column->addWidget(picker, 0, Qt::AlignHCenter);

    penName_ = dialogField(QStringLiteral("Pen Name"), QStringLiteral("Your author name"), QStringLiteral("person"), page);
    penName_->setObjectName(QStringLiteral("editProfilePenName"));
    penName_->setText(input_.penName);
    column->addWidget(labelled(QStringLiteral("Pen Name"), penName_, page));

    bio_ = new QPlainTextEdit(page);
    bio_->setObjectName(QStringLiteral("editProfileBio"));
    bio_->setPlaceholderText(QStringLiteral("A short bio visible on your public profile"));
    bio_->setPlainText(input_.bio.value_or(QString()));
    // Without this the Tab key would type a tab character into the bio instead of moving on to the
    // website.
    bio_->setTabChangesFocus(true);
    // Room for two to four lines plus 16 pixels: with a line spacing of 15 the height lies between
    // 46 and 76.
    const int line = bio_->fontMetrics().lineSpacing();
    bio_->setMinimumHeight(line * 2 + 16);
    bio_->setMaximumHeight(line * 4 + 16);
    column->addWidget(labelled(QStringLiteral("Bio"), bio_, page));

    website_ = dialogField(QStringLiteral("Website"), QStringLiteral("https://example.com"), QStringLiteral("public"), page);
    website_->setObjectName(QStringLiteral("editProfileWebsite"));
    website_->setText(input_.websiteUrl.value_or(QString()));
    column->addWidget(labelled(QStringLiteral("Website"), website_, page));

    auto* toggleRow = new QWidget(page);
    auto* toggleLayout = new QHBoxLayout(toggleRow);
    toggleLayout->setContentsMargins(0, 0, 0, 0);
    auto* toggleTexts = new QVBoxLayout;
    auto* toggleTitle = new QLabel(QStringLiteral("Public Profile"), toggleRow);
    QFont bold = toggleTitle->font();
    bold.setBold(true);
    toggleTitle->setFont(bold);
    toggleTexts->addWidget(toggleTitle);
    toggleTexts->addWidget(
        smallLabel(QStringLiteral("Appear in the author directory so readers can discover your work."), toggleRow));
    toggleLayout->addLayout(toggleTexts, 1);
    public_ = new ToggleSwitch(toggleRow);
    public_->setObjectName(QStringLiteral("editProfilePublic"));
    public_->setCheckable(true);
    public_->setChecked(input_.isPublic);
    toggleLayout->addWidget(public_);
    column->addWidget(toggleRow);

    // PUBLISHED WORKS, a rule, and "Add".
    auto* heading = new QWidget(page);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 8, 0, 0);
    auto* title = smallLabel(QStringLiteral("PUBLISHED WORKS"), heading);
    title->setWordWrap(false);
    headingRow->addWidget(title);
    auto* rule = new QFrame(heading);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: rgba(128,128,128,70);"));
    headingRow->addWidget(rule, 1);
    addLink_ = new QLabel(QStringLiteral("<a href=\"add\">Add</a>"), heading);
    addLink_->setObjectName(QStringLiteral("editProfileAddWork"));
    // The link's target "add" is not read; the label has one link, so its activation alone is
    // enough.
    connect(addLink_, &QLabel::linkActivated, this, [this] { startAddWork(); });
    headingRow->addWidget(addLink_);
    column->addWidget(heading);

    worksHost_ = new QWidget(page);
    worksLayout_ = new QVBoxLayout(worksHost_);
    worksLayout_->setContentsMargins(0, 0, 0, 0);
    worksLayout_->setSpacing(6);
    column->addWidget(worksHost_);
    // The form has to exist before renderWorks() runs below, which also uses addLink_ and
    // worksLayout_.
    workForm_ = buildWorkForm();
    column->addStretch(1);
    scroll->setWidget(page);
    renderWorks();
    return scroll;
}

// Built once, without a parent and hidden. renderWorks() gives it to worksHost_ and moves it to
// the place where it is needed.
QWidget* EditProfileForm::buildWorkForm() {
    auto* form = new QFrame;
    form->setObjectName(QStringLiteral("editProfileWorkForm"));
    form->setStyleSheet(QStringLiteral("#editProfileWorkForm { border: 1px solid rgba(128,128,128,70); border-radius: 8px; }"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    workTitle_ = dialogField(QStringLiteral("Title"), QString(), QString(), form);
    workTitle_->setObjectName(QStringLiteral("workTitle"));
    column->addWidget(labelled(QStringLiteral("Title"), workTitle_, form));
    auto* row = new QHBoxLayout;
    workGenre_ = new QComboBox(form);
    workGenre_->setObjectName(QStringLiteral("workGenre"));
    workGenre_->setPlaceholderText(QStringLiteral("Genre"));
    workGenre_->addItems(publishedWorkGenres());
    // activated comes only from a choice by the user, not from setCurrentIndex(). So when
    // startEditWork() sets the box to -1, formGenre_ keeps the stored genre.
    connect(workGenre_, &QComboBox::activated, this,
            [this](int index) { formGenre_ = publishedWorkGenres().value(index); });
    row->addWidget(labelled(QStringLiteral("Genre"), workGenre_, form), 1);
    workYear_ = dialogField(QStringLiteral("Year"), QString(), QString(), form);
    workYear_->setObjectName(QStringLiteral("workYear"));
    // Only a hint for on-screen keyboards: other characters can still be typed, and
    // parseWorkYear() judges the text when the work is committed.
    workYear_->setInputMethodHints(Qt::ImhDigitsOnly);
    workYear_->setFixedWidth(90);
    row->addWidget(labelled(QStringLiteral("Year"), workYear_, form));
    column->addLayout(row);
    workDescription_ = dialogField(QStringLiteral("Description"), QString(), QString(), form);
    workDescription_->setObjectName(QStringLiteral("workDescription"));
    column->addWidget(labelled(QStringLiteral("Description"), workDescription_, form));
    workPurchase_ = dialogField(QStringLiteral("Purchase URL"), QString(), QString(), form);
    workPurchase_->setObjectName(QStringLiteral("workPurchase"));
    workPurchase_->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    column->addWidget(labelled(QStringLiteral("Purchase URL"), workPurchase_, form));
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = TessarineDialog::actionButton(QStringLiteral("Cancel"), [this] { cancelWork(); }, false);
    cancel->setParent(form);
    actions->addWidget(cancel);
    auto* commit = TessarineDialog::actionButton(QStringLiteral("Save Work"), [this] { commitWork(); }, true);
    commit->setParent(form);
    actions->addWidget(commit);
    column->addLayout(actions);
    form->hide();
    return form;
}

// formIndex_ decides what is drawn: empty means no form, -1 a form for a new work below the rows,
// and 0 or more the form in place of that row. With three works and formIndex_ 1 the order is row
// 0, form, row 2.
void EditProfileForm::renderWorks() {
    // The form is kept (it holds what the author typed); everything else is made again.
    worksLayout_->removeWidget(workForm_);
    // The first call gives the form its owner; later calls find the same parent and change
    // nothing.
    workForm_->setParent(worksHost_);
    // takeAt() hands over the item, and deleting a layout item does not delete its widget, so both
    // are deleted here.
    while (QLayoutItem* item = worksLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool formOpen = formIndex_.has_value();
    // With the link hidden during an edit a second form is not offered; startAddWork() refuses one
    // as well.
    addLink_->setVisible(!saving_ && !formOpen);
    if (works_.empty() && !formOpen) {
        auto* empty = smallLabel(QStringLiteral("No published works yet."), worksHost_);
        empty->setObjectName(QStringLiteral("editProfileNoWorks"));
        worksLayout_->addWidget(empty);
    }
    for (int i = 0; i < static_cast<int>(works_.size()); ++i) {
        if (formIndex_ == i) {
            worksLayout_->addWidget(workForm_);
            continue;
        }
        const PublishedWork& work = works_[static_cast<std::size_t>(i)];
        auto* row = new QWidget(worksHost_);
        row->setObjectName(QStringLiteral("editProfileWorkRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(QString::fromStdString(work.title), row);
        title->setObjectName(QStringLiteral("workRowTitle"));
        texts->addWidget(title);
        if (const QString second = workSecondLine(work); !second.isEmpty()) {
            auto* line = smallLabel(second, row);
            line->setObjectName(QStringLiteral("workRowSecondLine"));
            texts->addWidget(line);
        }
        layout->addLayout(texts, 1);
        // While a form is open the other rows get no buttons at all; while saving they keep them,
        // but disabled.
        if (!formOpen) {
            auto* edit = new QToolButton(row);
            edit->setObjectName(QStringLiteral("workEdit"));
            edit->setToolTip(QStringLiteral("Edit"));
            edit->setIcon(materialIcon(QStringLiteral("edit"), 18, TessarineColors::softInk));
            edit->setAutoRaise(true);
            edit->setEnabled(!saving_);
            connect(edit, &QToolButton::clicked, this, [this, i] { startEditWork(i); });
            layout->addWidget(edit);
            auto* remove = new QToolButton(row);
            remove->setObjectName(QStringLiteral("workDelete"));
            remove->setToolTip(QStringLiteral("Delete"));
            remove->setIcon(materialIcon(QStringLiteral("delete_outline"), 18, kDeleteRed));
            remove->setAutoRaise(true);
            remove->setEnabled(!saving_);
            connect(remove, &QToolButton::clicked, this,
                    [this, i] { launch(QStringLiteral("EditProfileDialog"), deleteWork(i), shellMessageOnError(this)); });
            layout->addWidget(remove);
        } else {
            row->setEnabled(false);  // dimmed while a work is being edited
        }
        worksLayout_->addWidget(row);
    }
    if (formIndex_ == -1) worksLayout_->addWidget(workForm_);
    // Comes last, when the form is in its place: buildWorkForm() hid it, and closing it hides it
    // again without losing the widgets.
    workForm_->setVisible(formOpen);
}

// Brings the controls in line with saving_, so it must be called after each change of that flag.
// Rebuilding the list at the end updates the Add link and the row buttons too.
void EditProfileForm::applySaving() {
    avatarPicker_->setEnabled(!saving_);
    // The cast relies on buildProfileTab(), which puts an AvatarPicker into avatarPicker_.
    static_cast<AvatarPicker*>(avatarPicker_)->setEnabledPick(!saving_);
    penName_->setEnabled(!saving_);
    bio_->setEnabled(!saving_);
    website_->setEnabled(!saving_);
    public_->setEnabled(!saving_);
    if (saveButton_) saveButton_->setLoading(saving_);
    renderWorks();
}

void EditProfileForm::showError(const QString& text) { showShellMessage(dialog_ ? static_cast<QWidget*>(dialog_) : this, text); }

void EditProfileForm::pickAvatar() {
    if (saving_) return;
    const QString path = fileDialogs().openFile(this, QStringLiteral("Choose an avatar"),
                                                {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                 QStringLiteral("webp")});
    if (path.isEmpty()) return;
    // Judged before anything is uploaded: by its size, then by its bytes, whatever its name says.
    QFile file(path);
    // The size is checked before reading, so a huge file is not loaded; a file of exactly
    // kMaxAvatarBytes passes this test. A file that cannot be opened gets the same message.
    if (QFileInfo(path).size() > tessarine_export::kMaxAvatarBytes || !file.open(QIODevice::ReadOnly))
        return showError(QString::fromLatin1(tessarine_export::kAvatarRefused));
    // Reads up to one byte past the limit: a file that has grown since the size check then still
    // has too many bytes, rather than being cut to a length that fits.
    const QByteArray bytes = file.read(tessarine_export::kMaxAvatarBytes + 1);
    if (!tessarine_export::isAcceptableAvatar(bytes)) return showError(QString::fromLatin1(tessarine_export::kAvatarRefused));
    QImage preview;
    preview.loadFromData(bytes);
    // The name is what follows the last slash: "/pictures/face.png" gives "face.png". A preview
    // that failed to decode stays null, but the accepted bytes are still kept for the upload.
    picked_ = PickedAvatar{bytes, path.section(QLatin1Char('/'), -1), preview};
    // The old address no longer applies; save() sets the new one once the upload has succeeded.
    avatarUrl_.reset();
    static_cast<AvatarPicker*>(avatarPicker_)->show(preview, std::nullopt);
}

// The form's widgets are reused, so what an earlier edit left in them is cleared first. Does
// nothing during a save or while a form is open.
void EditProfileForm::startAddWork() {
    if (saving_ || formIndex_) return;
    workTitle_->clear();
    workYear_->clear();
    workDescription_->clear();
    workPurchase_->clear();
    formGenre_.reset();
    workGenre_->setCurrentIndex(-1);
    formIndex_ = -1;
    renderWorks();
    workTitle_->setFocus();
}

// Fills the same form from works_[index]. Apart from the range, it refuses during a save and while
// another form is open, so typed text is not overwritten.
void EditProfileForm::startEditWork(int index) {
    if (saving_ || formIndex_ || index < 0 || index >= static_cast<int>(works_.size())) return;
    const PublishedWork& work = works_[static_cast<std::size_t>(index)];
    workTitle_->setText(QString::fromStdString(work.title));
    formGenre_ = optionalText(work.genre);
    const auto shown = shownGenre(formGenre_);
    // When shownGenre() finds nothing to show, the box falls back to its placeholder at -1 while
    // formGenre_ still holds the stored genre; commitWork() writes that back unless the author
    // picks another.
    workGenre_->setCurrentIndex(shown ? static_cast<int>(publishedWorkGenres().indexOf(*shown)) : -1);
    workYear_->setText(work.year ? QString::number(*work.year) : QString());
    workDescription_->setText(optionalText(work.description).value_or(QString()));
    workPurchase_->setText(optionalText(work.purchaseUrl).value_or(QString()));
    formIndex_ = index;
    renderWorks();
    workTitle_->setFocus();
}

// Changes only the draft in works_; the server hears of it in save(). A title of nothing but
// spaces leaves the form open and the draft as it was.
void EditProfileForm::commitWork() {
    if (!formIndex_) return;
    const QString title = workTitle_->text().trimmed();
    if (title.isEmpty()) return;
    PublishedWork work;
    // An edited work starts as a new object, so the values the form does not show are carried
    // over: id, author and sort order. Without the id the edit could not be matched to the work it
    // replaces. A new work gets just the author's id.
    if (*formIndex_ >= 0) {
        const PublishedWork& old = works_[static_cast<std::size_t>(*formIndex_)];
        work.id = old.id;
        work.authorId = old.authorId;
        work.sortOrder = old.sortOrder;
    } else {
        work.authorId = input_.authorId;
    }
    work.title = title.toStdString();
    work.year = parseWorkYear(workYear_->text());
    if (formGenre_) work.genre = formGenre_->toStdString();
    work.description = noneIfEmpty(workDescription_->text());
    work.purchaseUrl = noneIfEmpty(workPurchase_->text());
    if (*formIndex_ >= 0) {
        works_[static_cast<std::size_t>(*formIndex_)] = std::move(work);
    } else {
        // New works go to the end, which is also where the form for them was shown.
        works_.push_back(std::move(work));
    }
    formIndex_.reset();
    renderWorks();
}

// The typed text stays in the widgets, but startAddWork() and startEditWork() overwrite it before
// the form is seen again.
void EditProfileForm::cancelWork() {
    formIndex_.reset();
    renderWorks();
}

// Removes the work from the draft after a confirmation; the server's copy is deleted by a remove
// step in save(). Id and title are copied before the wait, because a reference into works_ may not
// outlive it.
QCoro::Task<void> EditProfileForm::deleteWork(int index) {
    if (saving_ || index < 0 || index >= static_cast<int>(works_.size())) co_return;
    const auto alive = alive_;
    const auto id = works_[static_cast<std::size_t>(index)].id;
    const QString title = QString::fromStdString(works_[static_cast<std::size_t>(index)].title);
    const bool confirmed = co_await ConfirmDeleteDialog::show(
        this, QStringLiteral("Delete published work?"),
        QStringLiteral("\"%1\" will be removed from your public profile.").arg(title), QStringLiteral("Delete"));
    if (!*alive || !confirmed) co_return;
    // The list may have changed while the question was open.
    const auto at = std::find_if(works_.begin(), works_.end(), [&](const PublishedWork& w) { return w.id == id; });
    if (at == works_.end()) co_return;
    if (formIndex_ && *formIndex_ == static_cast<int>(at - works_.begin())) formIndex_.reset();
    works_.erase(at);
    renderWorks();
}

// Without a newly picked picture this uploads nothing and returns the present address, which may
// be empty. Nothing here changes the form: save() stores the result after it has tested alive.
QCoro::Task<std::optional<QString>> EditProfileForm::uploadAvatar() {
    if (!picked_) co_return avatarUrl_;
    const auto client = container_.read(clientProvider);
    // A copy, so the bytes stay valid in the coroutine's frame while the upload runs, even if the
    // form is destroyed.
    const PickedAvatar picked = *picked_;
    const std::string address = co_await client->fileUpload.uploadAvatar(picked.bytes, picked.fileName.toStdString());
    co_return QString::fromStdString(address);
}

// Sends avatar, then fields, then works, because the fields need the avatar's address. A failure
// stops the sequence but does not undo what was already sent. saving_ keeps a second call out, and
// stays set after success, when the dialog is closed.
QCoro::Task<void> EditProfileForm::save() {
    if (saving_) co_return;
    const auto alive = alive_;
    saving_ = true;
    applySaving();
    const auto client = container_.read(clientProvider);
    const tessarine_client::UuidValue authorId = input_.authorId;
    // The handler below only notes the text: the form may be gone when an exception arrives, so
    // nothing of it is touched until alive has been tested after the try block.
    std::optional<QString> failure;
    try {
        const std::optional<QString> avatar = co_await uploadAvatar();
        if (!*alive) co_return;
        // Uploaded once: a second "Save" after a later failure keeps this address.
        if (picked_) {
            picked_.reset();
            avatarUrl_ = avatar;
        }
        co_await saveFields_(penName_->text(), avatar, bio_->toPlainText(), website_->text(), public_->isChecked());
        if (!*alive) co_return;
        // The steps lead from the works recorded in serverWorks_ to the draft in works_, and are
        // sent one after another.
        for (const WorksSaveStep& step : serverWorks_.plan(works_)) {
            switch (step.kind) {
                case WorksSaveStep::Kind::remove:
                    co_await client->social.deletePublishedWork(step.work.id);
                    break;
                case WorksSaveStep::Kind::add:
                    (void)co_await client->social.addPublishedWork(authorId, step.work);
                    break;
                case WorksSaveStep::Kind::update:
                    (void)co_await client->social.updatePublishedWork(step.work);
                    break;
            }
            // Tested before done(), since serverWorks_ belongs to the form.
            if (!*alive) co_return;
            // Recorded step by step, and only after the server has accepted it: if the second of
            // three steps throws, the first is already noted when the next Save asks for a plan.
            serverWorks_.done(step);
        }
    } catch (...) {
        failure = QStringLiteral("Failed to save profile: ") + errorText(std::current_exception());
    }
    if (!*alive) co_return;
    if (!failure) {
        // Cancel is not disabled during a save, so the dialog may already be closed at this point.
        if (dialog_ && !dialog_->isClosed()) dialog_->closeWith(1);
        co_return;
    }
    showError(*failure);
    // After a failure the flag must be cleared before applySaving(), which then gives the controls
    // back; the author's input is still there for another try.
    saving_ = false;
    applySaving();
}

// Builds form, buttons and dialog in that order, because the dialog takes the others in its
// constructor, and then tells the form about its dialog and Save button. The coroutine ends when
// the dialog has been dealt with, and ignores its result.
QCoro::Task<void> showEditProfileDialog(QWidget* context, ProviderContainer& container, EditProfileInput input,
                                        SaveProfileFields saveFields) {
    auto* form = new EditProfileForm(container, std::move(input), std::move(saveFields));
    QPointer<EditProfileForm> guard(form);
    // Captured by reference in the Cancel button before it is set; it stays in this coroutine's
    // frame while the dialog is awaited.
    QPointer<TessarineDialog> dialog;
    auto* cancel = TessarineDialog::actionButton(
        QStringLiteral("Cancel"),
        [&dialog] {
            if (dialog) dialog->closeWith(std::nullopt);
        },
        false);
    // Save does not close the dialog itself: EditProfileForm::save() closes it on success and
    // leaves it open after an error.
    auto* save = TessarineDialog::actionButton(QStringLiteral("Save"), [guard] {
        if (guard) launch(QStringLiteral("EditProfileDialog"), guard->save());
    });
    save->setObjectName(QStringLiteral("editProfileSave"));
    dialog = new TessarineDialog(QStringLiteral("Edit Profile"), form, QList<QWidget*>{cancel, save}, kEditProfileWidth);
    dialog->setObjectName(QStringLiteral("editProfileDialog"));
    form->setDialog(dialog, save);
    co_await showTessarineDialog(context, dialog);
}

}  // namespace tessarine_studio

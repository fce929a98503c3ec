#pragma once

// The dialog in which the author edits the public side of their profile (pen name, avatar, bio,
// website, whether it is public, the published works), with the notification settings on a
// second tab. Nothing reaches the server until "Save": then the avatar, the profile fields and
// the works, one call at a time.

#include "shell/profile/published_works.h"

#include "protocol/definitions/author_profile.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;
class DialogActionButton;
class ToggleSwitch;

// What the dialog opens with.
struct EditProfileInput {
    tessarine_client::UuidValue authorId;
    QString penName;
    std::optional<QString> avatarUrl;
    std::optional<QString> bio;
    std::optional<QString> websiteUrl;
    bool isPublic = false;
    std::vector<tessarine_client::PublishedWork> works;

    static EditProfileInput of(const tessarine_client::AuthorProfile& profile);
};

// Stores the profile fields: pen name, avatar address, bio, website, public flag.
using SaveProfileFields = std::function<QCoro::Task<void>(QString penName, std::optional<QString> avatarUrl,
                                                          QString bio, QString websiteUrl, bool isPublic)>;

class EditProfileForm : public QWidget {
    Q_OBJECT
public:
    EditProfileForm(ProviderContainer& container, EditProfileInput input, SaveProfileFields saveFields,
                    QWidget* parent = nullptr);
    ~EditProfileForm() override;

    // Runs "Save"; closes the dialog when every step succeeded.
    QCoro::Task<void> save();
    // "Pick" of the avatar: the system's file picker, then the checks.
    void pickAvatar();
    void startAddWork();
    void startEditWork(int index);
    void commitWork();
    void cancelWork();
    QCoro::Task<void> deleteWork(int index);

    void setDialog(TessarineDialog* dialog, DialogActionButton* saveButton);

    // For tests and the e2e.
    QLineEdit* penNameField() const { return penName_; }
    QPlainTextEdit* bioField() const { return bio_; }
    QLineEdit* websiteField() const { return website_; }
    ToggleSwitch* publicSwitch() const { return public_; }
    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* workTitleField() const { return workTitle_; }
    QLineEdit* workYearField() const { return workYear_; }
    QComboBox* workGenreField() const { return workGenre_; }
    QLineEdit* workDescriptionField() const { return workDescription_; }
    QLineEdit* workPurchaseField() const { return workPurchase_; }
    const std::vector<tessarine_client::PublishedWork>& works() const { return works_; }
    std::optional<int> formIndex() const { return formIndex_; }
    bool saving() const { return saving_; }
    bool hasPickedAvatar() const { return picked_.has_value(); }
    const std::optional<QString>& avatarUrl() const { return avatarUrl_; }
    QWidget* avatarPicker() const { return avatarPicker_; }
    QWidget* worksList() const { return worksHost_; }

private:
    struct PickedAvatar {
        QByteArray bytes;
        QString fileName;
        QImage preview;
    };
    QWidget* buildProfileTab();
    QWidget* buildWorkForm();
    void renderWorks();
    void applySaving();
    QCoro::Task<std::optional<QString>> uploadAvatar();
    void showError(const QString& text);

    ProviderContainer& container_;
    EditProfileInput input_;
    SaveProfileFields saveFields_;
    ServerWorks serverWorks_;
    std::vector<tessarine_client::PublishedWork> works_;
    std::optional<QString> avatarUrl_;
    std::optional<PickedAvatar> picked_;
    std::optional<int> formIndex_;
    std::optional<QString> formGenre_;  // kept as stored when it is none of the 20
    bool saving_ = false;

    QTabWidget* tabs_ = nullptr;
    QWidget* avatarPicker_ = nullptr;
    QLineEdit* penName_ = nullptr;
    QPlainTextEdit* bio_ = nullptr;
    QLineEdit* website_ = nullptr;
    ToggleSwitch* public_ = nullptr;
    QLabel* addLink_ = nullptr;
    QWidget* worksHost_ = nullptr;
    QVBoxLayout* worksLayout_ = nullptr;
    QWidget* workForm_ = nullptr;
    QLineEdit* workTitle_ = nullptr;
    QComboBox* workGenre_ = nullptr;
    QLineEdit* workYear_ = nullptr;
    QLineEdit* workDescription_ = nullptr;
    QLineEdit* workPurchase_ = nullptr;
    QPointer<TessarineDialog> dialog_;
    QPointer<DialogActionButton> saveButton_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Shows the dialog over the context's window and completes when it closes.
QCoro::Task<void> showEditProfileDialog(QWidget* context, ProviderContainer& container, EditProfileInput input,
                                        SaveProfileFields saveFields);

}  // namespace tessarine_studio

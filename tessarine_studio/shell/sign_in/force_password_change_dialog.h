#pragma once

// Asks for a new password before the studio may be used, when the account demands one. Only its
// two buttons close it: "Set password" (result 1) once the server took the new password, or
// "Sign out instead" (result 0) after signing this device out.

#include <QCoro/QCoroTask>
#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;

namespace tessarine_client {
class AuthSessionManager;
class Client;
}  // namespace tessarine_client

namespace tessarine_studio {

class FilledButton;
class TextButton;

class ForcePasswordChangeDialog : public QDialog {
public:
    ForcePasswordChangeDialog(std::shared_ptr<tessarine_client::Client> client,
                              std::shared_ptr<tessarine_client::AuthSessionManager> session, QWidget* parent = nullptr);
    ~ForcePasswordChangeDialog() override;

    static constexpr int kMaxWidth = 420;

    // Every requirement holds, the password is not empty and the confirmation equals it.
    bool isValid() const;
    bool isSubmitting() const { return submitting_; }

    QLineEdit* newPasswordField() const { return newPassword_; }
    QLineEdit* confirmField() const { return confirm_; }
    FilledButton* submitButton() const { return submit_; }
    TextButton* signOutButton() const { return signOut_; }
    QLabel* mismatchLabel() const { return mismatch_; }
    QLabel* errorLabel() const { return error_; }
    // Which requirements the current password meets, in list order.
    std::vector<bool> requirementStates() const;

    // The escape key and the window's close do not close it.
    void reject() override {}

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class RequirementRow;
    void onPasswordChanged();
    QCoro::Task<void> submit();
    QCoro::Task<void> signOutInstead();
    void finishWith(int result);

    std::shared_ptr<tessarine_client::Client> client_;
    std::shared_ptr<tessarine_client::AuthSessionManager> session_;
    QLineEdit* newPassword_;
    QLineEdit* confirm_;
    std::vector<RequirementRow*> rows_;
    QLabel* mismatch_;
    QLabel* error_;
    FilledButton* submit_;
    TextButton* signOut_;
    bool submitting_ = false;
    bool closing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Shows the dialog modally over the parent's window and completes with true when the password
// was changed, false when the author signed out instead.
QCoro::Task<bool> showForcePasswordChangeDialog(QWidget* parent, std::shared_ptr<tessarine_client::Client> client,
                                                std::shared_ptr<tessarine_client::AuthSessionManager> session);

}  // namespace tessarine_studio

#pragma once

// The "AI API Keys" card: one row per AI platform in the fixed order, a key row for each
// provider and a connection row for each local model server. A key typed here goes to the
// server once and is emptied from the field after the answer; nothing of it is kept here.

#include "features/tools/ai_platforms.h"

#include <QCoro/QCoroTask>

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tessarine_studio {

class ProviderContainer;
class ToggleSwitch;
class WidgetBinding;

using ApiKeyStatus = tessarine_client::UserApiKeyStatus;

inline const QColor kKeyRed{0x8A, 0x4A, 0x4A};
inline const QColor kKeyGreen{0x5C, 0x8A, 0x64};
inline const QColor kKeyGrey{0x96, 0x98, 0xB4};

// A platform the server lists nothing for: not configured, not enabled, nothing else.
ApiKeyStatus standByStatus(AiPlatform platform);

// A row's status line: its text, colour and icon (none for "Not added" / "Not connected").
struct StatusLine {
    QString text;
    QColor colour;
    QString icon;
};
StatusLine keyStatusLine(const ApiKeyStatus& status);
StatusLine connectionStatusLine(const ApiKeyStatus& status);

// The models to choose from: the listed ones, then the selected one when it is not among them.
QStringList modelItems(const QStringList& listed, const QString& selected);
// "http://localhost:11434" for Ollama, "http://localhost:1234" for LM Studio.
QString defaultLocalAddress(AiPlatform platform);

class ApiKeysSettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit ApiKeysSettingsCard(ProviderContainer& container, QWidget* parent = nullptr);

private:
    QStackedWidget* pages_;
    QLabel* error_;
    std::vector<QWidget*> rows_;
    WidgetBinding* binding_;
};

// A shared base of the two rows: header with badge, name, status line and switch, and the
// message line.
class PlatformRow : public QWidget {
    Q_OBJECT
public:
    PlatformRow(ProviderContainer& container, AiPlatform platform, QWidget* parent);
    virtual void setStatus(const ApiKeyStatus& status) = 0;
    AiPlatform platform() const { return platform_; }
    QString message() const;
    bool messageIsError() const { return messageIsError_; }
    QString statusText() const;

protected:
    using RowCall = std::function<QCoro::Task<void>()>;

    void setMessage(const QString& text, bool error = false);
    void showStatusLine(const StatusLine& line);
    virtual void refresh() = 0;
    // A successful removal: the form closes its editing.
    virtual void removed() = 0;
    // One server call of the row: busy on (the message cleared when asked), the call, a failure
    // said as `failurePrefix` and the error, busy off; after the wait only while the row is on
    // screen.
    void runCall(const QString& failurePrefix, bool clearMessage, RowCall call);
    void runSetEnabled(bool enabled, bool clearMessage);
    // Asks first; "Remove" goes on with the call.
    void confirmThenRemove(const QString& title, const QString& text, bool clearMessage);

    ProviderContainer& container_;
    AiPlatform platform_;
    ApiKeyStatus status_;
    bool busy_ = false;
    ToggleSwitch* switch_;
    QLabel* statusIcon_;
    QLabel* statusText_;
    QLabel* message_;
    QWidget* body_;
    bool messageIsError_ = false;

private:
    static QCoro::Task<void> callTask(QPointer<PlatformRow> self, QString failurePrefix, RowCall call);
};

class ApiKeyRow : public PlatformRow {
    Q_OBJECT
public:
    ApiKeyRow(ProviderContainer& container, AiPlatform platform, QWidget* parent = nullptr);
    void setStatus(const ApiKeyStatus& status) override;

private:
    void refresh() override;
    void removed() override { editing_ = false; }
    void save();
    void verify();
    void setEnabled(bool enabled);
    void remove();

    QWidget* form_;
    QLineEdit* key_;
    QPushButton* saveButton_;
    QPushButton* cancel_;
    QWidget* buttons_;
    bool editing_ = false;
};

class LocalConnectionRow : public PlatformRow {
    Q_OBJECT
public:
    LocalConnectionRow(ProviderContainer& container, AiPlatform platform, const ApiKeyStatus& status,
                       QWidget* parent = nullptr);
    void setStatus(const ApiKeyStatus& status) override;

private:
    void refresh() override;
    void removed() override { editing_ = false; }
    void connectNow();
    void save();
    void verify();
    void setEnabled(bool enabled);
    void remove();
    QString effectiveModel() const;
    std::optional<QString> keyOrNull() const;

    QWidget* form_;
    QLineEdit* baseUrl_;
    QPushButton* connect_;
    QComboBox* models_;
    QPushButton* typeManually_;
    QLineEdit* manualModel_;
    QPushButton* chooseFromList_;
    QCheckBox* serverCanReach_;
    QLineEdit* apiKey_;
    QPushButton* saveButton_;
    QPushButton* cancel_;
    QWidget* buttons_;
    QStringList modelList_;
    QString selectedModel_;
    bool manualEntry_ = false;
    bool connected_ = false;
    std::optional<QString> connectionError_;
    bool connecting_ = false;
    bool editing_;
};

}  // namespace tessarine_studio

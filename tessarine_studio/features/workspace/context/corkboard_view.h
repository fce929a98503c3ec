#pragma once

// The corkboard tab: a draft's chapters as blocks of scene index cards. A card shows the scene's
// title (which opens the scene), synopsis, status and words; synopsis and status are edited on
// the card and written straight to the server.

#include "protocol/definitions/drafts_chapters_and_scenes.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tessarine_studio {

class ConsumerRef;
class ProviderContainer;
class WidgetBinding;

class SceneCard : public QFrame {
public:
    SceneCard(ProviderContainer& container, tessarine_client::Scene scene, tessarine_client::UuidValue draftId,
              QWidget* parent = nullptr);

    // The card's scene was fetched again: the face follows it, the editor keeps its text.
    void setScene(const tessarine_client::Scene& scene);
    const tessarine_client::Scene& scene() const { return scene_; }

    bool isEditing() const { return editing_; }
    bool isSaving() const { return saving_; }

    void openScene();
    void startEditing();
    void cancelEditing();
    QCoro::Task<void> saveSummary();
    QCoro::Task<void> setStatus(QString status);

    QPushButton* header() const { return header_; }
    QLabel* synopsis() const { return synopsis_; }
    QPlainTextEdit* editor() const { return editor_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QToolButton* statusChip() const { return chip_; }
    QLabel* wordsLabel() const { return words_; }

    static constexpr int kWidth = 260;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFace();
    void showButtons();

    ProviderContainer& container_;
    tessarine_client::Scene scene_;
    tessarine_client::UuidValue draftId_;
    bool editing_ = false;
    bool saving_ = false;
    QPushButton* header_;
    QStackedWidget* synopsisArea_;
    QLabel* synopsis_;
    QPlainTextEdit* editor_;
    QPushButton* cancel_;
    QPushButton* save_;
    QToolButton* chip_;
    QLabel* words_;
};

class CorkboardView : public QWidget {
public:
    CorkboardView(ProviderContainer& container, tessarine_client::UuidValue draftId, QWidget* parent = nullptr);

    // The cards shown, in the order shown.
    std::vector<SceneCard*> cards() const;
    // The centred message shown in place of the board; empty while the board shows.
    QString message() const;

private:
    void render(const ConsumerRef& ref);
    void showBoard(const std::vector<tessarine_client::Chapter>& chapters);
    void showOnly(QWidget* widget);

    ProviderContainer& container_;
    tessarine_client::UuidValue draftId_;
    QVBoxLayout* layout_;
    QPointer<QWidget> shown_;
    QPointer<QLabel> message_;
    std::map<QString, QPointer<SceneCard>> cards_;  // by lower-case scene id
    std::vector<QPointer<SceneCard>> order_;        // as shown
    WidgetBinding* binding_ = nullptr;
};

}  // namespace tessarine_studio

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

#include <functional>
#include <map>
#include <vector>

class QLabel;
class QMimeData;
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

    // The private MIME type of a dragged card: "<scene id>\n<chapter id>".
    static constexpr const char* kMimeType = "application/x-tessarine-scene-card";

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void showFace();
    void showButtons();
    // Pressed and moved past the drag distance: the card is picked up. True when it was.
    bool dragFrom(QWidget* source, QMouseEvent* event);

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
    QPoint pressedAt_;  // global; null while no press can start a drag
    bool dragged_ = false;
};

// The cards of one chapter: takes its own cards dropped between them and shows where they land.
class CardDropZone : public QWidget {
public:
    CardDropZone(QString chapterId, QWidget* parent);
    void setCards(std::vector<QPointer<SceneCard>> cards) { cards_ = std::move(cards); }
    const QString& chapterId() const { return chapterId_; }
    // The place a card dropped at `pos` takes among the chapter's cards (0 to their count).
    int insertionIndex(const QPoint& pos) const;
    QWidget* indicator() const { return indicator_; }

    // A card of this chapter was dropped: it moves by `steps` places.
    std::function<void(const QString& sceneId, int steps)> onReorder;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The dragged card's scene id when it belongs to this chapter; empty otherwise.
    QString sceneOf(const QMimeData* data) const;
    void showIndicator(int index);

    QString chapterId_;
    std::vector<QPointer<SceneCard>> cards_;
    QWidget* indicator_;
};

class CorkboardView : public QWidget {
public:
    CorkboardView(ProviderContainer& container, tessarine_client::UuidValue draftId, QWidget* parent = nullptr);

    // The cards shown, in the order shown.
    std::vector<SceneCard*> cards() const;
    // The centred message shown in place of the board; empty while the board shows.
    QString message() const;

    // A card moved by the pointer: written through the manuscript's facade (queued offline).
    void moveCard(const QString& sceneId, int steps);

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

#pragma once

// A print cover's PDF over the whole window before anything is saved: "Back to editor" closes it
// with false; "Export print cover", only where export is offered, with true.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QWidget>

class QToolButton;

namespace tessarine_studio {

class DialogActionButton;

namespace export_screens {
class ProsePdfPreview;
}

class FixedLayoutPrintCoverPreviewDialog : public QWidget {
    Q_OBJECT
public:
    FixedLayoutPrintCoverPreviewDialog(const QByteArray& pdf, const QString& fileName, bool offerExport,
                                       QWidget* parent = nullptr);

    // True when the author chose to export; false when the preview was left any other way.
    static QCoro::Task<bool> show(QWidget* context, QByteArray pdf, QString fileName, bool offerExport);

    QToolButton* closeButton() const { return close_; }
    DialogActionButton* exportButton() const { return export_; }
    export_screens::ProsePdfPreview* preview() const { return preview_; }
    void finish(bool answer);

Q_SIGNALS:
    void finished(bool answer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* close_;
    DialogActionButton* export_ = nullptr;
    export_screens::ProsePdfPreview* preview_;
    bool finished_ = false;
};

}  // namespace tessarine_studio

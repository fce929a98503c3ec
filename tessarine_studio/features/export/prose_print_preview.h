#pragma once

// The look at print files before they are saved: the interior and the cover wrap, each in its own
// tab, over the whole window.

#include "cover/prose_print_export.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class QBuffer;
class QPdfDocument;
class QPdfView;
class QTabWidget;
class QToolButton;

namespace tessarine_studio {

class DialogActionButton;

namespace export_screens {

// One PDF's pages, one under the other, with no print, page-format or other controls. The file
// name is kept but not shown.
class ProsePdfPreview : public QWidget {
    Q_OBJECT
public:
    ProsePdfPreview(const QByteArray& bytes, const QString& fileName, QWidget* parent = nullptr);
    ~ProsePdfPreview() override;
    const QString& fileName() const { return fileName_; }
    QPdfDocument* document() const { return document_; }
    QPdfView* view() const { return view_; }

private:
    QString fileName_;
    QBuffer* buffer_;
    QPdfDocument* document_;
    QPdfView* view_;
};

class ProsePrintPreviewDialog : public QWidget {
    Q_OBJECT
public:
    ProsePrintPreviewDialog(const tessarine_export::cover::ProsePrintOutput& output,
                            tessarine_export::cover::ProsePrintTarget target, QWidget* parent = nullptr);

    // Shows it over the context's whole window. True when the author chose to save; false or none
    // when the preview was left any other way.
    static QCoro::Task<std::optional<bool>> show(QWidget* context,
                                                 const tessarine_export::cover::ProsePrintOutput& output,
                                                 tessarine_export::cover::ProsePrintTarget target);

    QTabWidget* tabs() const { return tabs_; }
    QToolButton* closeButton() const { return close_; }
    DialogActionButton* saveButton() const { return save_; }
    ProsePdfPreview* interiorPreview() const { return interior_; }
    ProsePdfPreview* coverPreview() const { return cover_; }

    // Ends the preview with this answer (none: left without one).
    void finish(std::optional<bool> answer);

Q_SIGNALS:
    // 1: save, 0: back to the settings, -1: left without an answer.
    void finished(int answer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Covers the window it was shown over, also after the window is resized.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabWidget* tabs_;
    QToolButton* close_;
    DialogActionButton* save_;
    ProsePdfPreview* interior_;
    ProsePdfPreview* cover_;
    bool finished_ = false;
};

}  // namespace export_screens
}  // namespace tessarine_studio

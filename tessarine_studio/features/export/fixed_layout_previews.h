#pragma once

// The comic, picture book and print cover outputs over the whole window before anything is
// saved: a top bar with "Back to editor" (closes with false), the title and, only where export is
// offered, the export button (closes with true); below it the PDF's pages, or the EPUB's pages
// drawn from the book as the EPUB lays them out.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>

class QToolButton;

namespace tessarine_export::fixed_layout {
struct ComicBookExportDocument;
}

namespace tessarine_studio {

class DialogActionButton;

namespace export_screens {
class ProsePdfPreview;
}

class FixedLayoutPreviewDialog : public QWidget {
    Q_OBJECT
public:
    // `exportLabel` empty: no export button. Takes `body`.
    FixedLayoutPreviewDialog(const QString& title, const QString& exportLabel, QWidget* body, QWidget* parent = nullptr);

    // Shows it over the context's window. True when the author chose to export; false when the
    // preview was left any other way.
    static QCoro::Task<bool> show(QWidget* context, FixedLayoutPreviewDialog* preview);
    // A PDF's pages, one under the other, with no controls of their own.
    static QCoro::Task<bool> showPdf(QWidget* context, QString title, QString exportLabel, QByteArray pdf,
                                     QString fileName);
    // The EPUB's cover and pages drawn from the book, with page buttons; nothing is fetched.
    static QCoro::Task<bool> showEpub(QWidget* context, QString title, QString exportLabel,
                                      std::shared_ptr<const tessarine_export::fixed_layout::ComicBookExportDocument> book);

    QToolButton* closeButton() const { return close_; }
    DialogActionButton* exportButton() const { return export_; }
    QWidget* body() const { return body_; }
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
    QWidget* body_;
    bool finished_ = false;
};

// The print cover's PDF: "Print cover preview" with "Export print cover".
class FixedLayoutPrintCoverPreviewDialog {
public:
    static QCoro::Task<bool> show(QWidget* context, QByteArray pdf, QString fileName, bool offerExport);
};

// The EPUB's pages as a column of drawn pages under a row of page buttons ("Cover", "1", "2", …).
QWidget* makeFixedLayoutEpubPages(std::shared_ptr<const tessarine_export::fixed_layout::ComicBookExportDocument> book,
                                  QWidget* parent = nullptr);

}  // namespace tessarine_studio

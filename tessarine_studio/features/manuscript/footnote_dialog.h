#pragma once

// The footnote prompt ("Footnote", a text of one to five lines) and the footnote viewer.

#include <QDialog>
#include <QString>

#include <optional>

class QPlainTextEdit;

namespace tessarine_studio {

class FootnoteDialog : public QDialog {
    Q_OBJECT
public:
    FootnoteDialog(const QString& initial, QWidget* parent = nullptr);
    QString text() const;
    QPlainTextEdit* field() const { return field_; }

    // Modal; none when cancelled or closed.
    static std::optional<QString> prompt(QWidget* parent, const QString& initial);

private:
    QPlainTextEdit* field_;
};

class FootnoteViewer : public QDialog {
    Q_OBJECT
public:
    FootnoteViewer(const QString& text, QWidget* parent = nullptr);
};

}  // namespace tessarine_studio

#pragma once

// Short Markdown notes: MarkdownNoteBody shows the rendered text (checklist boxes tick with a
// click) or edits the plain text under a five-button format bar; MarkdownTextField wraps it as a
// form field that edits when clicked and shows the rendered text again when it loses the focus.

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;
class QTextBrowser;
class QToolButton;

namespace tessarine_studio {

struct MarkdownNoteStyle {
    QColor textColor = QColor(0x26, 0x29, 0x4D);
    double fontSize = 12;
    std::optional<double> renderedFontSize;  // none: the widget's own
    QString placeholder;
    int minLines = 1;
};

// The body holds no text of its own beyond its editor: the owner passes the Markdown to render
// and the editing flag, and stores what `changed` reports.
class MarkdownNoteBody : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownNoteBody(MarkdownNoteStyle style = {}, QWidget* parent = nullptr);

    void setMarkdown(const QString& markdown);
    const QString& markdown() const { return markdown_; }
    void setEditing(bool editing);
    bool isEditing() const { return editing_; }

    QPlainTextEdit* editor() const { return editor_; }
    QTextBrowser* rendered() const { return rendered_; }
    QLabel* placeholder() const { return placeholder_; }
    // bold, italic, heading, bullets, checklist
    QToolButton* formatButton(int index) const { return buttons_[index]; }
    // Ticks or unticks the k-th drawn checkbox, as a click on it does.
    void toggleCheckbox(int k);
    // The number of checkboxes drawn now.
    int checkboxCount() const;

Q_SIGNALS:
    void tapToEdit();
    void changed(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wrap(const QString& before, const QString& after);
    void prefix(const QString& text);
    void setEditorText(const QString& text, int caret);
    void showFace();
    // The drawn checkbox under a point of the rendered view, or -1.
    int checkboxAt(const QPoint& viewportPos) const;

    MarkdownNoteStyle style_;
    QString markdown_;
    bool editing_ = false;
    bool settingText_ = false;
    QStackedLayout* faces_ = nullptr;
    QWidget* editFace_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QTextBrowser* rendered_ = nullptr;
    QLabel* placeholder_ = nullptr;
    QToolButton* buttons_[5] = {};
};

class MarkdownTextField : public QWidget {
    Q_OBJECT
public:
    MarkdownTextField(const std::optional<QString>& initialValue, const QString& label, MarkdownNoteStyle style = {},
                      QWidget* parent = nullptr);

    QString text() const { return markdown_; }
    bool isEditing() const { return editing_; }
    void startEditing();
    MarkdownNoteBody* body() const { return body_; }

Q_SIGNALS:
    void changed(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handleChanged(const QString& text);
    void setEditing(bool editing);

    QString markdown_;
    bool editing_ = false;
    QLabel* label_ = nullptr;
    QWidget* frame_ = nullptr;
    MarkdownNoteBody* body_ = nullptr;
};

}  // namespace tessarine_studio

#pragma once

// The typed fields of the Cover Designer's rail: a labelled line with its own check, whose
// message shows under it only when the designer validates (on "Apply cover").

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace tessarine_studio {

// A whole number without decimals (12), else at most `decimals` places without trailing zeros.
QString coverNumberText(double value, int decimals);
// The inspector's numbers: three places (0.125, 7.000000000000001 as 7).
inline QString coverInspectorNumber(double value) { return coverNumberText(value, 3); }
// "Use #RRGGBB." unless the text is "#" and six hexadecimal digits.
std::optional<QString> coverColorMessage(const QString& text);
// The text as a finite number, white space around it ignored.
std::optional<double> parseCoverNumber(const QString& text);

class CoverTextField : public QWidget {
    Q_OBJECT
public:
    using Check = std::function<std::optional<QString>(const QString&)>;
    CoverTextField(const QString& label, const QString& text, const QString& key, Check check = {},
                   QWidget* parent = nullptr, const QString& hint = {});

    QLineEdit* edit() const { return edit_; }
    QString text() const;
    // Runs the check and shows its message under the field (or clears it); true when it passes.
    bool validate();
    QLabel* message() const { return message_; }

Q_SIGNALS:
    void edited(const QString& text);
    void done();

private:
    QLineEdit* edit_;
    QLabel* message_;
    Check check_;
};

}  // namespace tessarine_studio

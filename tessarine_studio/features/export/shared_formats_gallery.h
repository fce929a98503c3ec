#pragma once

// The gallery of the formats other authors share: a search by name and one card per format,
// each with "Save a copy" into the author's own saved formats.

#include "protocol/definitions/book_format.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <set>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedLayout;

namespace tessarine_studio {

class DialogActionButton;
class ProviderContainer;
class TessarineDialog;

namespace export_screens {

class SharedFormatCard : public QFrame {
    Q_OBJECT
public:
    SharedFormatCard(const tessarine_client::BookFormat& format, QWidget* parent = nullptr);
    const tessarine_client::BookFormat& format() const { return format_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* authorLabel() const { return author_; }
    QLabel* summaryLabel() const { return summary_; }
    DialogActionButton* copyButton() const { return copy_; }
    void setCopying(bool copying);

private:
    tessarine_client::BookFormat format_;
    QLabel* name_;
    QLabel* author_;
    QLabel* summary_;
    DialogActionButton* copy_;
};

class SharedFormatsGallery : public QWidget {
    Q_OBJECT
public:
    SharedFormatsGallery(ProviderContainer& container, QWidget* context);

    static TessarineDialog* create(ProviderContainer& container, QWidget* context);
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container);

    enum class View { loading, failed, empty, results };
    View view() const { return view_; }
    // The failure or empty text shown in the results region.
    QString statusText() const;
    const std::vector<tessarine_client::BookFormat>& results() const { return results_; }
    QList<SharedFormatCard*> cards() const;
    QLineEdit* searchField() const { return field_; }
    DialogActionButton* searchButton() const { return searchButton_; }
    bool isCopying(const tessarine_client::UuidValue& formatId) const;

    // The field's text, trimmed: a new search whose answer replaces the shown one.
    void search();
    QCoro::Task<void> saveCopy(tessarine_client::BookFormat format);

private:
    ProviderContainer& container_;
    QPointer<QWidget> context_;
    View view_ = View::loading;
    QString status_;
    std::vector<tessarine_client::BookFormat> results_;
    std::set<std::string> copying_;
    int generation_ = 0;

    QLineEdit* field_ = nullptr;
    DialogActionButton* searchButton_ = nullptr;
    QStackedLayout* region_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;

    QCoro::Task<void> load(QString query, int generation);
    void render();
    void message(const QString& text);
};

}  // namespace export_screens
}  // namespace tessarine_studio

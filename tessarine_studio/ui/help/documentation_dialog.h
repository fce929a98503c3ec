#pragma once

// The two views of the in-app help: the documentation browser (all topics beside one topic's
// detail) and the dialog of one topic, opened from the small help buttons next to features.

#include "ui/help/help_content.h"

#include <QCoro/QCoroTask>
#include <QToolButton>
#include <QWidget>

class QListWidget;
class QScrollArea;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;

// One section: heading, body, numbered steps and its illustration.
class HelpSectionView : public QWidget {
public:
    explicit HelpSectionView(const HelpSection& section, QWidget* parent = nullptr);
};

// The illustration from assets/images/help/, or a box naming the file while it is missing.
class HelpScreenshot : public QWidget {
public:
    explicit HelpScreenshot(const QString& fileName, QWidget* parent = nullptr);
    bool isPlaceholder() const { return image_.isNull(); }
    QString placeholderText() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString fileName_;
    QImage image_;
};

class HelpShortcutsTable : public QWidget {
public:
    explicit HelpShortcutsTable(const std::vector<HelpShortcut>& shortcuts, QWidget* parent = nullptr);
};

// The documentation browser's content: the topic list and the selected topic's detail.
class DocumentationDialog : public QWidget {
public:
    explicit DocumentationDialog(bool aiEnabled, QWidget* parent = nullptr,
                                 const SectionPlaceholderTest& isPlaceholder = {});
    const std::vector<HelpTopic>& topics() const { return topics_; }
    int selectedIndex() const { return selected_; }
    void selectTopic(int index);
    // The headings of the detail's sections, in order.
    QStringList detailHeadings() const;
    QScrollArea* detailArea() const { return detail_; }

private:
    void showDetail();

    std::vector<HelpTopic> topics_;
    int selected_ = 0;
    QListWidget* list_ = nullptr;
    QScrollArea* detail_ = nullptr;
};

// The content of one topic's dialog (sections filtered by the AI setting).
QWidget* helpTopicContent(const HelpTopic& topic, bool aiEnabled);

// Shows the documentation browser as a modal dialog; completes when it closes.
QCoro::Task<void> showDocumentation(QWidget* context, bool aiEnabled, SectionPlaceholderTest isPlaceholder = {});
// Shows one topic (the first topic for an unknown id); completes when it closes.
QCoro::Task<void> showHelpTopic(QWidget* context, QString topicId, bool aiEnabled);

// The small "Help" button next to a feature.
class HelpIconButton : public QToolButton {
public:
    HelpIconButton(QString topicId, ProviderContainer& container, QWidget* parent = nullptr, QColor color = {});
    const QString& topicId() const { return topicId_; }

private:
    QString topicId_;
    ProviderContainer& container_;
};

}  // namespace tessarine_studio

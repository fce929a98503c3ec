#pragma once

// A short list of text tags as chips with an input at the end. It owns no list: it shows the
// owner's and hands each changed list to the callback; the owner decides what to keep. Enter
// adds the field's text; a comma adds what was typed before it (the comma itself is not kept).

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;

namespace tessarine_studio {

class WrapLayout;

// The list after adding the text: trimmed at both ends; none when nothing is left; the same list
// when it already holds the text exactly (case counts).
std::optional<std::vector<std::string>> tagsWithAdded(const std::vector<std::string>& tags, const QString& text);
// The list without the first entry equal to the tag.
std::vector<std::string> tagsWithRemoved(const std::vector<std::string>& tags, const std::string& tag);

class WorldNodeTagEditor : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(std::vector<std::string>)>;
    WorldNodeTagEditor(std::vector<std::string> tags, OnChanged onChanged, QWidget* parent = nullptr);

    void setTags(std::vector<std::string> tags);
    const std::vector<std::string>& tags() const { return tags_; }
    QLineEdit* input() const { return input_; }
    // The close buttons of the chips, in list order.
    std::vector<QWidget*> removeButtons() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addTag(const QString& text);
    void removeTag(const std::string& tag);
    void rebuild();

    std::vector<std::string> tags_;
    OnChanged onChanged_;
    WrapLayout* layout_ = nullptr;
    QLineEdit* input_ = nullptr;
    std::vector<QWidget*> chips_;
};

}  // namespace tessarine_studio

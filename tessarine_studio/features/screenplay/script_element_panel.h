#pragma once

// The side panels beside the script: the inspector edits five metadata values of one element,
// the outline lists the scene-opening elements. Neither keeps a copy of the script; both report
// through their callbacks and are shown again by their host after each change.

#include "screenplay/script_document.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace tessarine_studio {

// A labelled multi-line field that takes a new value only when the value changed, so trimming
// the stored text never takes spaces from under the author's caret.
class MetadataField : public QWidget {
public:
    MetadataField(const QString& label, const QString& value, std::function<void(const QString&)> onChanged,
                  QWidget* parent = nullptr);
    void setValue(const QString& value);
    QPlainTextEdit* editor() const { return editor_; }

private:
    QPlainTextEdit* editor_ = nullptr;
    QString value_;
    bool syncing_ = false;
};

class ScriptInspector : public QWidget {
public:
    struct Field {
        const char* key;
        const char* label;
    };
    static const std::vector<Field>& fields();

    explicit ScriptInspector(QWidget* parent = nullptr);

    // Called with the element's whole new metadata after every edit.
    std::function<void(const nlohmann::ordered_json&)> onChanged;

    // Another element gets fresh fields; the same element keeps them.
    void setBlock(const std::optional<tessarine_export::ScriptBlock>& block);
    MetadataField* field(const QString& key) const;
    QLabel* typeLabel() const { return type_; }

private:
    void set(const char* key, const QString& text);

    std::optional<tessarine_export::ScriptBlock> block_;
    QLabel* type_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::vector<MetadataField*> fields_;
};

class ScriptOutline : public QWidget {
public:
    explicit ScriptOutline(QWidget* parent = nullptr);

    std::function<void(const QString& id)> onSelect;
    std::function<void(const QString& id, int sceneIndex)> onMoveScene;

    void setDocument(const tessarine_export::ScriptDocument& document, const std::optional<QString>& selectedId);
    int rowCount() const;
    QWidget* row(int index) const;

private:
    QVBoxLayout* column_ = nullptr;
    std::vector<QWidget*> rows_;
};

}  // namespace tessarine_studio

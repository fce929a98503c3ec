#pragma once

// The project's visual references as the picture book studio's "References" panel lists them:
// character sheets and style bibles, each tab with its add tile, a card per reference with edit
// and delete, and the two editors.

#include "protocol/definitions/character_sheets_and_style_bibles.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderConsumer;
class ProviderContainer;
class SegmentedControl;

class VisualReferencesPanel : public QWidget {
    Q_OBJECT
public:
    VisualReferencesPanel(ProviderContainer& container, tessarine_client::UuidValue projectId, QWidget* parent = nullptr);
    ~VisualReferencesPanel() override;

    int tab() const { return tab_; }
    void setTab(int tab);
    SegmentedControl* tabs() const { return tabs_; }
    QWidget* list() const { return list_; }
    QLabel* errorLabel() const { return error_; }

private:
    void render();
    QCoro::Task<void> editCharacterSheet(std::optional<tessarine_client::CharacterSheet> sheet);
    QCoro::Task<void> deleteCharacterSheet(tessarine_client::CharacterSheet sheet);
    QCoro::Task<void> editStyleBible(std::optional<tessarine_client::StyleBible> bible);
    QCoro::Task<void> deleteStyleBible(tessarine_client::StyleBible bible);

    ProviderContainer& container_;
    tessarine_client::UuidValue projectId_;
    std::unique_ptr<ProviderConsumer> consumer_;
    int tab_ = 0;
    SegmentedControl* tabs_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
};

// The editors: true after a save, false after "Cancel", none when closed otherwise.
QCoro::Task<std::optional<bool>> showCharacterSheetEditor(QWidget* context, ProviderContainer& container,
                                                          tessarine_client::UuidValue projectId,
                                                          std::optional<tessarine_client::CharacterSheet> sheet);
QCoro::Task<std::optional<bool>> showStyleBibleEditor(QWidget* context, ProviderContainer& container,
                                                      tessarine_client::UuidValue projectId,
                                                      std::optional<tessarine_client::StyleBible> bible);

}  // namespace tessarine_studio

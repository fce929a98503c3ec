#pragma once

// The template manager (lists, adds, edits, clones and deletes a project's world-node templates,
// filtered to one type when opened for one) and the template editor (name, target type, fields).
// Both talk to the server directly; templates have no offline road.

#include "protocol/definitions/world_building_records.h"
#include "protocol/uuid_value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace tessarine_studio {

class ProviderContainer;
class TessarineDialog;

// The key of a field's value in a node's extra fields: the typed text in small letters with
// every blank replaced by "_".
std::string internalFieldName(const QString& typed);
// The templates shown: all of them without a type or with "show all", else those of the type.
std::vector<tessarine_client::WorldNodeTemplate> filteredTemplates(
    const std::vector<tessarine_client::WorldNodeTemplate>& all, std::optional<tessarine_client::WorldNodeType> type,
    bool showAll);
// A copy for the project, named "Copy of <name>", without an id.
tessarine_client::WorldNodeTemplate clonedTemplate(const tessarine_client::WorldNodeTemplate& source,
                                                   const tessarine_client::UuidValue& projectId);

class WorldNodeTemplateManager : public QWidget {
    Q_OBJECT
public:
    WorldNodeTemplateManager(ProviderContainer& container, tessarine_client::UuidValue projectId,
                             std::optional<tessarine_client::WorldNodeType> type);

    static TessarineDialog* create(ProviderContainer& container, tessarine_client::UuidValue projectId,
                                   std::optional<tessarine_client::WorldNodeType> type);
    static QCoro::Task<void> show(QWidget* context, ProviderContainer& container, tessarine_client::UuidValue projectId,
                                  std::optional<tessarine_client::WorldNodeType> type);

    const std::vector<tessarine_client::WorldNodeTemplate>& shownTemplates() const { return shown_; }
    bool isLoading() const { return loading_; }
    void setShowAll(bool showAll);
    QCoro::Task<void> loadTemplates();
    QCoro::Task<void> editTemplate(std::optional<tessarine_client::WorldNodeTemplate> nodeTemplate);
    QCoro::Task<void> cloneTemplate(tessarine_client::WorldNodeTemplate nodeTemplate);
    QCoro::Task<void> deleteTemplate(tessarine_client::WorldNodeTemplate nodeTemplate);

private:
    void showList();

    ProviderContainer& container_;
    tessarine_client::UuidValue projectId_;
    std::optional<tessarine_client::WorldNodeType> type_;
    std::vector<tessarine_client::WorldNodeTemplate> all_;
    std::vector<tessarine_client::WorldNodeTemplate> shown_;
    bool loading_ = true;
    bool showAll_ = false;
    QStackedLayout* stack_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};

class TemplateEditorDialog : public QWidget {
    Q_OBJECT
public:
    TemplateEditorDialog(ProviderContainer& container, tessarine_client::UuidValue projectId,
                         std::optional<tessarine_client::WorldNodeTemplate> nodeTemplate,
                         std::optional<tessarine_client::WorldNodeType> initialType);

    // The dialog; its result is 1 after a successful save.
    static TessarineDialog* create(ProviderContainer& container, tessarine_client::UuidValue projectId,
                                   std::optional<tessarine_client::WorldNodeTemplate> nodeTemplate,
                                   std::optional<tessarine_client::WorldNodeType> initialType,
                                   TemplateEditorDialog** editor = nullptr);
    // true after a successful save; none when cancelled or closed.
    static QCoro::Task<std::optional<bool>> show(QWidget* context, ProviderContainer& container,
                                                 tessarine_client::UuidValue projectId,
                                                 std::optional<tessarine_client::WorldNodeTemplate> nodeTemplate,
                                                 std::optional<tessarine_client::WorldNodeType> initialType);

    const std::vector<tessarine_client::WorldNodeTemplateField>& fields() const { return fields_; }
    tessarine_client::WorldNodeType selectedType() const { return type_; }
    void addField();
    void removeField(int index);
    // The template the form holds now; none while the name is empty (the form says "Required").
    std::optional<tessarine_client::WorldNodeTemplate> formTemplate();
    QCoro::Task<bool> save();

private:
    void showFields();

    ProviderContainer& container_;
    tessarine_client::UuidValue projectId_;
    std::optional<tessarine_client::WorldNodeTemplate> editing_;
    tessarine_client::WorldNodeType type_;
    std::vector<tessarine_client::WorldNodeTemplateField> fields_;
    QLineEdit* name_ = nullptr;
    QLabel* nameError_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
};

}  // namespace tessarine_studio

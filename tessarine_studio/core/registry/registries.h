#pragma once

// Registries (core): what each feature adds to the studio — the screen of a section and the
// commands other screens call — kept by name, so that the shell and other features reach a
// feature without including it. App fills them once at start-up from its list of features.
// A feature's offline write types are kept here too: the write queue reads and replays its
// entries by the types of the registries it runs with.

#include "core/navigation/tessarine_section.h"
#include "core/preferences/display_option.h"
#include "core/registry/kind_registration.h"
#include "core/registry/tab_content.h"
#include "core/state/provider.h"

#include <QString>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <vector>

class QWidget;

namespace tessarine_client {
enum class QuestGoalType : int;
}  // namespace tessarine_client

namespace tessarine_studio {

class ProviderContainer;

// A command and its signature. The name is what the needs list and the errors show.
template <typename Signature>
struct Command {
    const char* name;
};

using SectionScreenFactory = std::function<QWidget*(ProviderContainer&, QWidget* parent)>;

// One thing registered twice, or a shipped screen needing what nobody registered.
class RegistryError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class Registries {
public:
    // The screen of a section. Each section gets one: a feature's, or an explicit placeholder.
    void addSection(TessarineSection section, QString owner, SectionScreenFactory make);
    // The section shows its name until the feature that owns it is built.
    void addPlaceholderSection(TessarineSection section, QString owner);
    // Null when nothing registered the section; an empty function for a placeholder.
    const SectionScreenFactory* section(TessarineSection section) const;
    bool isPlaceholder(TessarineSection section) const;

    template <typename R, typename... A>
    void addCommand(Command<R(A...)> command, QString owner, std::function<R(A...)> run) {
        if (!run) throw RegistryError(std::string("empty command ") + command.name);
        insert(QString::fromUtf8(command.name), std::move(owner), std::any(std::move(run)));
    }
    // Null while no feature provides the command: the caller shows it as unavailable.
    template <typename R, typename... A>
    const std::function<R(A...)>* command(Command<R(A...)> command) const {
        const std::any* run = find(QString::fromUtf8(command.name));
        return run ? std::any_cast<std::function<R(A...)>>(run) : nullptr;
    }
    template <typename Signature>
    bool has(Command<Signature> command) const {
        return find(QString::fromUtf8(command.name)) != nullptr;
    }

    // A record kind, one owner per stored name. Kinds are kept in the order they were added. A
    // kind without a tab builder shows a placeholder naming it; a stored tab of a kind nobody
    // registered is not read.
    void addKind(KindSpec kind, QString owner);
    // Null while no feature registered the kind.
    const KindSpec* kind(QStringView storedName) const;
    std::vector<const KindSpec*> kinds() const;

    // How live reload follows changes announced under a stored name. Several features may follow
    // one name (a part of a kind reaches its parent's lists); they run in the order they were
    // added. addKind adds the kind's own, if it has one.
    void addLive(const QString& storedName, QString owner, KindLive live);
    // Copies, so that a follower added while an update is handled leaves that update alone.
    std::vector<KindLive> live(QStringView storedName) const;
    // What a notice calls a changed record: the first label a follower gives, else the kind's
    // label; empty when neither has one.
    QString liveLabel(QStringView storedName) const;
    // Offline write types of a feature, by stored name (a kind's come with addKind). A stored
    // name added twice names both owners.
    void addOperationTypes(const QString& owner, std::vector<OperationType> types);
    // Shared, so that a queue can hold them while it runs.
    std::shared_ptr<const OperationTypes> operationTypes() const { return operationTypes_; }

    // What the project tree offers on rows of a node kind; a kind's come with addKind.
    void addTree(KindTree tree, const QString& owner);
    // In menu order: by place, then as added.
    std::vector<const TreeMenuContribution*> treeMenus(QStringView nodeKind) const;
    // Null when no feature files rows of the node kind into folders.
    const TreeMove* treeMove(QStringView nodeKind) const;
    // The Planning section's categories, by place, then as added.
    std::vector<const TreePlanningCategory*> treePlanning() const;
    // What the kinds list in a section ("world"), as added.
    std::vector<const TreeSectionSource*> treeSections(QStringView section) const;
    // The source of a node kind's rows; null when no kind lists them in a section.
    const TreeSectionSource* treeSectionOf(QStringView nodeKind) const;
    // The rows kinds put above the books, by place, then as added.
    std::vector<const TreeBooksSource*> treeBooks() const;

    // A display option of the settings page, one owner per settings key.
    void addDisplayOption(DisplayOption option, const QString& owner);
    // By place, then as added.
    std::vector<const DisplayOption*> displayOptions() const;
    // Null while no feature registered the key.
    const DisplayOption* displayOption(const QString& key) const;

    // Who registered a need ("section:…" or a command name); empty when nobody did.
    QString ownerOf(const QString& need) const;

    // An application event class (by exact type) that counts towards quests of a goal type, for
    // events that features define; the core's own are known to the quest tracker.
    void addQuestGoal(std::type_index eventClass, tessarine_client::QuestGoalType goal);
    std::optional<tessarine_client::QuestGoalType> questGoal(std::type_index eventClass) const;

private:
    struct Entry {
        QString owner;
        std::any value;
    };
    void insert(const QString& key, QString owner, std::any value);
    const std::any* find(const QString& key) const;

    std::map<QString, Entry> entries_;
    std::map<TessarineSection, Entry> sections_;
    std::vector<std::unique_ptr<const KindSpec>> kinds_;
    struct Follower {
        QString storedName;
        QString owner;
        KindLive live;
    };
    std::vector<Follower> live_;
    std::vector<TreeMenuContribution> treeMenus_;
    std::vector<TreeMove> treeMoves_;
    std::vector<TreePlanningCategory> treePlanning_;
    std::vector<TreeSectionSource> treeSections_;
    std::vector<TreeBooksSource> treeBooks_;
    std::vector<std::unique_ptr<const DisplayOption>> displayOptions_;
    std::shared_ptr<OperationTypes> operationTypes_ = std::make_shared<OperationTypes>();
    std::map<std::type_index, tessarine_client::QuestGoalType> questGoals_;
};

// The need of a section's screen, as ownerOf() and the needs list name it.
QString sectionNeed(TessarineSection section);

// Fails with RegistryError naming every section that has neither a screen nor a placeholder:
// the studio must not start with a section that shows nothing.
void checkSections(const Registries& registries);

// The studio's registration of its features, installed by the application library when it loads.
// It holds nothing: each call of makeStudioRegistries() fills a fresh set with it.
void setStudioRegistration(void (*fill)(Registries&));
// A fresh set of registries filled by the installed registration; empty when none is installed.
std::shared_ptr<Registries> makeStudioRegistries();

// What screens read. The studio's start-up gives its container the registries it filled and
// checked; a container given none (a test's, a benchmark's) reads a set of its own, made once by
// makeStudioRegistries(), which lives and ends with it and is shared with no other container.
extern const Provider<std::shared_ptr<const Registries>> registriesProvider;
const Registries& registries(ProviderContainer& container);

}  // namespace tessarine_studio

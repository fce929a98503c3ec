/*
 * Keeps what features register under string keys and hands it back to screens by key, node kind or
 * stored name. Additions that allow one owner per name go through insert(), which claims a key in
 * one shared map and throws when it is taken; prefixes such as "kind:" and "treeMove:" keep the
 * families apart, while section screens have a map of their own. addKind() spreads one kind over
 * the live, operation and tree lists. Many lookups return pointers into this storage, so the set
 * must outlive its readers. The installed registration fills a set, which screens then read as
 * const through their container.
 */
#include "core/registry/registries.h"

#include "core/state/provider_container.h"

#include <algorithm>

namespace tessarine_studio {

void Registries::addSection(TessarineSection section, QString owner, SectionScreenFactory make) {
    // An empty function is refused here because a stored empty function is what marks a
    // placeholder.
    if (!make) throw RegistryError("empty screen for " + sectionNeed(section).toStdString());
    if (const auto it = sections_.find(section); it != sections_.end())
        throw RegistryError(sectionNeed(section).toStdString() + " registered by " + it->second.owner.toStdString() +
                            " and " + owner.toStdString());
    // The any must hold exactly a SectionScreenFactory: section() casts to that type and would get
    // null for another one.
    sections_.emplace(section, Entry{std::move(owner), std::any(std::move(make))});
}

// Takes the section's one slot, so addSection() for the same section throws as long as this call
// is made too.
void Registries::addPlaceholderSection(TessarineSection section, QString owner) {
    if (const auto it = sections_.find(section); it != sections_.end())
        throw RegistryError(sectionNeed(section).toStdString() + " registered by " + it->second.owner.toStdString() +
                            " and " + owner.toStdString());
    sections_.emplace(section, Entry{std::move(owner), std::any(SectionScreenFactory{})});
}

const SectionScreenFactory* Registries::section(TessarineSection section) const {
    const auto it = sections_.find(section);
    return it == sections_.end() ? nullptr : std::any_cast<SectionScreenFactory>(&it->second.value);
}

// False for an unregistered section as well, since make is null there.
bool Registries::isPlaceholder(TessarineSection section) const {
    const SectionScreenFactory* make = this->section(section);
    return make && !*make;
}

void Registries::insert(const QString& key, QString owner, std::any value) {
    // Checked first because emplace would silently keep the old entry. Callers that only claim a
    // name pass an empty any, so a second "kind:x" throws with both owners named.
    if (const auto it = entries_.find(key); it != entries_.end())
        throw RegistryError(key.toStdString() + " registered by " + it->second.owner.toStdString() + " and " +
                            owner.toStdString());
    entries_.emplace(key, Entry{std::move(owner), std::move(value)});
}

const std::any* Registries::find(const QString& key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.value;
}

void Registries::addKind(KindSpec kind, QString owner) {
    if (kind.storedName.isEmpty()) throw RegistryError("a kind without a stored name");
    // Claimed before the rest, so a duplicate kind throws before its followers, write types or
    // tree parts get in.
    insert(QStringLiteral("kind:") + kind.storedName, owner, std::any());
    if (!kind.live.isEmpty()) addLive(kind.storedName, owner, kind.live);
    addOperationTypes(owner, kind.operations);
    addTree(kind.tree, owner);
    // Moved last because the steps above still read the kind. They are given copies, so the stored
    // spec keeps its own live, operations and tree.
    kinds_.push_back(std::make_unique<const KindSpec>(std::move(kind)));
}

// Menus and books rows claim no key, so several features can add to the same place; moves,
// planning categories and section lists take one owner per key. Growing these vectors can move
// their elements, so pointers from treeMenus(), treeMove() and the like must not be kept across a
// call.
void Registries::addTree(KindTree tree, const QString& owner) {
    for (TreeMenuContribution& menu : tree.menus) {
        if (menu.nodeKind.isEmpty() || !menu.entries)
            throw RegistryError("an incomplete tree menu from " + owner.toStdString());
        treeMenus_.push_back(std::move(menu));
    }
    for (TreeMove& move : tree.moves) {
        if (move.nodeKind.isEmpty() || !move.run)
            throw RegistryError("an incomplete tree move from " + owner.toStdString());
        insert(QStringLiteral("treeMove:") + move.nodeKind, owner, std::any());
        treeMoves_.push_back(std::move(move));
    }
    if (tree.planning) {
        TreePlanningCategory& category = *tree.planning;
        if (category.name.isEmpty() || category.nodeKind.isEmpty() || !category.list)
            throw RegistryError("an incomplete planning category from " + owner.toStdString());
        // Keyed by the category's name, so two categories may share a node kind.
        insert(QStringLiteral("treePlanning:") + category.name, owner, std::any());
        treePlanning_.push_back(std::move(category));
    }
    for (TreeSectionSource& source : tree.sections) {
        if (source.section.isEmpty() || source.nodeKind.isEmpty() || !source.list)
            throw RegistryError("an incomplete tree section list from " + owner.toStdString());
        // Keyed by node kind alone, not by section, so a node kind is listed in one section at
        // most and treeSectionOf() has a single answer.
        insert(QStringLiteral("treeSection:") + source.nodeKind, owner, std::any());
        treeSections_.push_back(std::move(source));
    }
    for (TreeBooksSource& source : tree.books) {
        if (!source.rows) throw RegistryError("an incomplete books section list from " + owner.toStdString());
        treeBooks_.push_back(std::move(source));
    }
}

void Registries::addDisplayOption(DisplayOption option, const QString& owner) {
    if (option.key.isEmpty() || option.name.isEmpty() || option.title.isEmpty())
        throw RegistryError("an incomplete display option from " + owner.toStdString());
    insert(QStringLiteral("displayOption:") + option.key, owner, std::any());
    // Held by unique_ptr, so pointers handed out earlier stay valid as the vector grows; kinds_
    // does the same.
    displayOptions_.push_back(std::make_unique<const DisplayOption>(std::move(option)));
}

std::vector<const DisplayOption*> Registries::displayOptions() const {
    std::vector<const DisplayOption*> out;
    for (const auto& option : displayOptions_) out.push_back(option.get());
    // Stable, so equal places keep the order they were added: options with places 20, 10, 10 come
    // out as second, third, first.
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->place < b->place; });
    return out;
}

const DisplayOption* Registries::displayOption(const QString& key) const {
    for (const auto& option : displayOptions_)
        if (option->key == key) return option.get();
    return nullptr;
}

std::vector<const TreeBooksSource*> Registries::treeBooks() const {
    std::vector<const TreeBooksSource*> out;
    for (const TreeBooksSource& s : treeBooks_) out.push_back(&s);
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->place < b->place; });
    return out;
}

std::vector<const TreeSectionSource*> Registries::treeSections(QStringView section) const {
    std::vector<const TreeSectionSource*> out;
    for (const TreeSectionSource& s : treeSections_)
        if (s.section == section) out.push_back(&s);
    return out;
}

const TreeSectionSource* Registries::treeSectionOf(QStringView nodeKind) const {
    for (const TreeSectionSource& s : treeSections_)
        if (s.nodeKind == nodeKind) return &s;
    return nullptr;
}

std::vector<const TreePlanningCategory*> Registries::treePlanning() const {
    std::vector<const TreePlanningCategory*> out;
    for (const TreePlanningCategory& c : treePlanning_) out.push_back(&c);
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->place < b->place; });
    return out;
}

std::vector<const TreeMenuContribution*> Registries::treeMenus(QStringView nodeKind) const {
    std::vector<const TreeMenuContribution*> out;
    for (const TreeMenuContribution& menu : treeMenus_)
        if (menu.nodeKind == nodeKind) out.push_back(&menu);
    std::stable_sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->place < b->place; });
    return out;
}

const TreeMove* Registries::treeMove(QStringView nodeKind) const {
    for (const TreeMove& move : treeMoves_)
        if (move.nodeKind == nodeKind) return &move;
    return nullptr;
}

void Registries::addOperationTypes(const QString& owner, std::vector<OperationType> types) {
    for (OperationType& type : types) {
        if (type.storedName.empty() || !type.dispatch)
            throw RegistryError("an incomplete operation type from " + owner.toStdString());
        // Claims the name before add(), so a duplicate throws without reaching the shared set,
        // which a queue may already hold.
        insert(QStringLiteral("operation:") + QString::fromStdString(type.storedName), owner, std::any());
        operationTypes_->add(std::move(type));
    }
}

const KindSpec* Registries::kind(QStringView storedName) const {
    for (const auto& k : kinds_)
        if (k->storedName == storedName) return k.get();
    return nullptr;
}

std::vector<const KindSpec*> Registries::kinds() const {
    std::vector<const KindSpec*> out;
    out.reserve(kinds_.size());
    for (const auto& k : kinds_) out.push_back(k.get());
    return out;
}

// Claims no key, so one name may have several followers, whether or not a kind is registered under
// it.
void Registries::addLive(const QString& storedName, QString owner, KindLive live) {
    if (storedName.isEmpty()) throw RegistryError("live updates without a stored name");
    if (live.isEmpty()) throw RegistryError("empty live updates for " + storedName.toStdString());
    live_.push_back(Follower{storedName, std::move(owner), std::move(live)});
}

std::vector<KindLive> Registries::live(QStringView storedName) const {
    std::vector<KindLive> out;
    for (const auto& f : live_)
        if (f.storedName == storedName) out.push_back(f.live);
    return out;
}

QString Registries::liveLabel(QStringView storedName) const {
    // With followers labelled "", "Scene" and "Part" the answer is "Scene"; the kind's own label
    // counts only when no follower gives one.
    for (const auto& f : live_)
        if (f.storedName == storedName && !f.live.label.isEmpty()) return f.live.label;
    const KindSpec* registered = kind(storedName);
    return registered ? registered->label : QString();
}

QString Registries::ownerOf(const QString& need) const {
    for (TessarineSection s : kTessarineSections)
        if (need == sectionNeed(s)) {
            // Section needs are kept in sections_, so a match answers here even when nobody
            // registered it. Other text is looked up as a full key, so "kind:x" works as well as a
            // command name.
            const auto it = sections_.find(s);
            return it == sections_.end() ? QString() : it->second.owner;
        }
    const auto it = entries_.find(need);
    return it == entries_.end() ? QString() : it->second.owner;
}

QString sectionNeed(TessarineSection section) { return QStringLiteral("section:") + sectionText(section); }

void checkSections(const Registries& registries) {
    // Gathers the gaps before throwing, so one error shows them together. A placeholder passes,
    // since section() returns a non-null pointer to its empty function.
    QStringList missing;
    for (TessarineSection s : kTessarineSections)
        if (!registries.section(s)) missing << sectionText(s);
    if (!missing.isEmpty())
        throw RegistryError("no screen registered for " + missing.join(QStringLiteral(", ")).toStdString());
}

namespace {
// Constant-initialized, so it is null before any dynamic initializer runs, and a function
// installed while a library loads is not reset afterwards.
void (*studioRegistration)(Registries&) = nullptr;
}

void setStudioRegistration(void (*fill)(Registries&)) { studioRegistration = fill; }

std::shared_ptr<Registries> makeStudioRegistries() {
    auto registries = std::make_shared<Registries>();
    if (studioRegistration) studioRegistration(*registries);
    return registries;
}

// checkSections() is not called here, so a set made this way may lack sections.
const Provider<std::shared_ptr<const Registries>> registriesProvider{
    "registriesProvider", [](Ref) { return std::shared_ptr<const Registries>(makeStudioRegistries()); }};

const Registries& registries(ProviderContainer& container) {
    const auto& r = container.read(registriesProvider);
    if (!r) throw RegistryError("the container was given no registries");
    // The reference does not own the set; it is valid only while something, such as the container,
    // keeps it alive.
    return *r;
}

void Registries::addQuestGoal(std::type_index eventClass, tessarine_client::QuestGoalType goal) {
    // Assigns rather than claims: a second call for the same class replaces the goal without an
    // error.
    questGoals_[eventClass] = goal;
}

std::optional<tessarine_client::QuestGoalType> Registries::questGoal(std::type_index eventClass) const {
    // Matches the exact class, so an event derived from a registered one gives nullopt unless it
    // was added itself.
    const auto found = questGoals_.find(eventClass);
    if (found == questGoals_.end()) return std::nullopt;
    return found->second;
}

}  // namespace tessarine_studio

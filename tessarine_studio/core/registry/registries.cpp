#include "core/registry/registries.h"

#include "core/state/provider_container.h"

namespace tessarine_studio {

void Registries::addSection(TessarineSection section, QString owner, SectionScreenFactory make) {
    if (!make) throw RegistryError("empty screen for " + sectionNeed(section).toStdString());
    if (const auto it = sections_.find(section); it != sections_.end())
        throw RegistryError(sectionNeed(section).toStdString() + " registered by " + it->second.owner.toStdString() +
                            " and " + owner.toStdString());
    sections_.emplace(section, Entry{std::move(owner), std::any(std::move(make))});
}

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

bool Registries::isPlaceholder(TessarineSection section) const {
    const SectionScreenFactory* make = this->section(section);
    return make && !*make;
}

void Registries::insert(const QString& key, QString owner, std::any value) {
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
    insert(QStringLiteral("kind:") + kind.storedName, std::move(owner), std::any());
    kinds_.push_back(std::make_unique<const KindSpec>(std::move(kind)));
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

QString Registries::ownerOf(const QString& need) const {
    for (TessarineSection s : kTessarineSections)
        if (need == sectionNeed(s)) {
            const auto it = sections_.find(s);
            return it == sections_.end() ? QString() : it->second.owner;
        }
    const auto it = entries_.find(need);
    return it == entries_.end() ? QString() : it->second.owner;
}

QString sectionNeed(TessarineSection section) { return QStringLiteral("section:") + sectionText(section); }

void checkSections(const Registries& registries) {
    QStringList missing;
    for (TessarineSection s : kTessarineSections)
        if (!registries.section(s)) missing << sectionText(s);
    if (!missing.isEmpty())
        throw RegistryError("no screen registered for " + missing.join(QStringLiteral(", ")).toStdString());
}

Registries& studioRegistries() {
    static Registries registries;
    return registries;
}

const Provider<std::shared_ptr<const Registries>> registriesProvider{
    "registriesProvider",
    [](Ref) { return std::shared_ptr<const Registries>(&studioRegistries(), [](const Registries*) {}); }};

const Registries& registries(ProviderContainer& container) {
    const auto& r = container.read(registriesProvider);
    return r ? *r : studioRegistries();
}

}  // namespace tessarine_studio

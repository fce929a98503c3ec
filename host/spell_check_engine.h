#pragma once

// The spell checker behind the spell-check channel: Enchant with the installed dictionaries.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

struct str_enchant_broker;
struct str_enchant_dict;

namespace tessarine_host {

// What the channel needs of a spell checker; tests put a fake in its place.
class SpellEngine {
public:
    virtual ~SpellEngine() = default;

    // False when no dictionary could be opened; the channel then stays without a handler.
    virtual bool isAvailable() const = 0;
    // One word, exactly as it stands in the text.
    virtual bool isCorrect(QStringView word) = 0;
    // Corrections in the checker's order, best first.
    virtual QStringList suggest(const QString& word) = 0;
    // Adds the word to the author's personal word list, kept across runs.
    virtual void learn(const QString& word) = 0;
    // Accepts the word until the process ends.
    virtual void ignore(const QString& word) = 0;
};

struct EnchantOptions {
    // A dictionary tag such as "en_US". Empty: the system locale's when a dictionary for it
    // is installed, else "en_US".
    QString language;
    // Where the personal word list lives. Empty: Enchant's own choice (ENCHANT_CONFIG_DIR, else
    // ~/.config/enchant). Tests point it at a temporary directory so that they never touch the
    // author's word list.
    QString configDir;
};

class EnchantSpellEngine final : public SpellEngine {
public:
    explicit EnchantSpellEngine(EnchantOptions options = {});
    ~EnchantSpellEngine() override;
    EnchantSpellEngine(const EnchantSpellEngine&) = delete;
    EnchantSpellEngine& operator=(const EnchantSpellEngine&) = delete;

    // The dictionary tag in use (or asked for, when none could be opened).
    const QString& language() const { return language_; }

    bool isAvailable() const override { return dict_ != nullptr; }
    bool isCorrect(QStringView word) override;
    QStringList suggest(const QString& word) override;
    void learn(const QString& word) override;
    void ignore(const QString& word) override;

private:
    str_enchant_broker* broker_ = nullptr;
    str_enchant_dict* dict_ = nullptr;
    QString language_;
    // The whole text is checked again after every pause in typing; most of its words were
    // already looked up, so their verdicts are kept until a word is learned or ignored.
    QHash<QString, bool> verdicts_;
};

}  // namespace tessarine_host

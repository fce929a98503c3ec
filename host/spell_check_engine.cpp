#include "spell_check_engine.h"

#include <enchant.h>

#include <QByteArray>
#include <QDebug>
#include <QLocale>
#include <QtGlobal>

namespace tessarine_host {

namespace {

// Enough for every distinct word of a long manuscript; past it the memory is started afresh.
constexpr qsizetype kMaxVerdicts = 200000;

QByteArray toUtf8ForDictionary(QStringView word) {
    // Dictionaries hold composed forms; a word typed with combining marks is composed first.
    for (const QChar c : word) {
        if (c.unicode() >= 0x80) return word.toString().normalized(QString::NormalizationForm_C).toUtf8();
    }
    return word.toUtf8();
}

bool spansLines(QStringView word) {
    for (const QChar c : word) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

// Sets ENCHANT_CONFIG_DIR for as long as it lives and then puts the old value back. Enchant
// fixes the personal word list's path when the dictionary is opened.
class ConfigDirOverride {
public:
    explicit ConfigDirOverride(const QString& dir) : active_(!dir.isEmpty()) {
        if (!active_) return;
        hadValue_ = qEnvironmentVariableIsSet(kName);
        previous_ = qgetenv(kName);
        qputenv(kName, dir.toLocal8Bit());
    }
    ~ConfigDirOverride() {
        if (!active_) return;
        if (hadValue_) qputenv(kName, previous_);
        else qunsetenv(kName);
    }
    ConfigDirOverride(const ConfigDirOverride&) = delete;
    ConfigDirOverride& operator=(const ConfigDirOverride&) = delete;

private:
    static constexpr const char* kName = "ENCHANT_CONFIG_DIR";
    bool active_;
    bool hadValue_ = false;
    QByteArray previous_;
};

}  // namespace

EnchantSpellEngine::EnchantSpellEngine(EnchantOptions options) : language_(std::move(options.language)) {
    const ConfigDirOverride configDir(options.configDir);
    broker_ = enchant_broker_init();
    if (!broker_) {
        qWarning().noquote() << QStringLiteral("SpellCheckPlugin: the spell checker could not start");
        return;
    }
    if (language_.isEmpty()) {
        const QByteArray system = QLocale::system().name().toUtf8();
        language_ = enchant_broker_dict_exists(broker_, system.constData()) ? QString::fromUtf8(system)
                                                                            : QStringLiteral("en_US");
    }
    dict_ = enchant_broker_request_dict(broker_, language_.toUtf8().constData());
    if (!dict_) {
        qWarning().noquote() << QStringLiteral("SpellCheckPlugin: no spelling dictionary for %1").arg(language_);
    }
}

EnchantSpellEngine::~EnchantSpellEngine() {
    if (dict_) enchant_broker_free_dict(broker_, dict_);
    if (broker_) enchant_broker_free(broker_);
}

bool EnchantSpellEngine::isCorrect(QStringView word) {
    if (!dict_ || word.isEmpty()) return true;
    const QString key = word.toString();
    if (const auto found = verdicts_.constFind(key); found != verdicts_.constEnd()) return *found;
    const QByteArray utf8 = toUtf8ForDictionary(word);
    // A negative answer is the checker's own failure: the word is not flagged for it.
    const bool correct = enchant_dict_check(dict_, utf8.constData(), utf8.size()) <= 0;
    if (verdicts_.size() >= kMaxVerdicts) verdicts_.clear();
    verdicts_.insert(key, correct);
    return correct;
}

QStringList EnchantSpellEngine::suggest(const QString& word) {
    QStringList result;
    if (!dict_ || word.isEmpty()) return result;
    const QByteArray utf8 = toUtf8ForDictionary(word);
    size_t count = 0;
    char** suggestions = enchant_dict_suggest(dict_, utf8.constData(), utf8.size(), &count);
    if (!suggestions) return result;
    result.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i) result.append(QString::fromUtf8(suggestions[i]));
    enchant_dict_free_string_list(dict_, suggestions);
    return result;
}

void EnchantSpellEngine::learn(const QString& word) {
    if (!dict_ || word.isEmpty()) return;
    if (spansLines(word)) {
        // The personal word list holds one word per line: such a "word" would be stored as
        // several words, or as a broken entry.
        qWarning().noquote() << QStringLiteral(
            "SpellCheckPlugin: not learning a word that holds a line break or control character");
        return;
    }
    const QByteArray utf8 = toUtf8ForDictionary(word);
    enchant_dict_add(dict_, utf8.constData(), utf8.size());
    verdicts_.clear();
}

void EnchantSpellEngine::ignore(const QString& word) {
    if (!dict_ || word.isEmpty()) return;
    const QByteArray utf8 = toUtf8ForDictionary(word);
    enchant_dict_add_to_session(dict_, utf8.constData(), utf8.size());
    verdicts_.clear();
}

}  // namespace tessarine_host

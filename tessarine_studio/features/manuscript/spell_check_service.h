#pragma once

// Spelling for the editors: the host's system checker on the spell-check channel when it serves
// one, else the built-in English word list. Long texts are checked off the UI thread (word list)
// or in slices between which the UI runs (channel).

#include <QFuture>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessarine_studio {

class MethodChannelRegistry;
class PreferenceStore;

// A misspelt range, in UTF-16 code units of the checked text.
struct SpellRange {
    int start = 0;
    int length = 0;
    int end() const { return start + length; }
    friend bool operator==(const SpellRange&, const SpellRange&) = default;
};

inline constexpr char kLearnedWordsKey[] = "dict_spell_checker.learned_words";
inline constexpr char kSpellCheckChannel[] = "com.tessarine.studio/spell_check";

// The English checker over the shipped word list. The list is read once, lazily, on a worker;
// learned words persist in the local preferences, ignored words last for the run.
class DictionarySpellChecker {
public:
    // The list in the assets folder and the studio's preferences.
    static DictionarySpellChecker& instance();
    // `preferences` may give null (no store: nothing learned persists).
    DictionarySpellChecker(QString wordListPath, std::function<PreferenceStore*()> preferences);
    ~DictionarySpellChecker();

    QCoro::Task<std::vector<SpellRange>> check(QString text);
    QCoro::Task<QStringList> suggestions(QString word);
    QCoro::Task<void> learnWord(QString word);
    void ignoreWord(const QString& word);

    // Lower case, trimmed, typographic apostrophes made straight.
    static QString normalize(const QString& word);
    // Restricted Damerau-Levenshtein distance capped at 2 (3 means "more than 2").
    static int boundedEditDistance(QStringView a, QStringView b);

    struct WordList {
        QSet<QString> words;
        QHash<int, QStringList> byLength;  // entries in file order
        std::optional<QString> error;      // why the list could not be read
    };

private:
    QCoro::Task<std::shared_ptr<const WordList>> ensureLoaded();

    QString path_;
    std::function<PreferenceStore*()> preferences_;
    std::optional<QFuture<std::shared_ptr<const WordList>>> loading_;
    std::shared_ptr<const WordList> list_;
    QStringList learnedOrder_;
    QSet<QString> learned_;
    QSet<QString> ignored_;
};

// Where the shared dictionary finds the studio's preferences. Each editor offers its own
// container's store while it lives; the newest living offer is used, so the dictionary never
// reads through a container that is gone.
void setSpellPreferenceSource(const QObject* owner, std::function<PreferenceStore*()> source);
// The store the dictionary reads and writes learned words in; none when no editor lives.
PreferenceStore* spellPreferenceStore();

// The four spelling questions, routed once per run: to the host's checker when its probe says
// it is there, else to the dictionary.
class SpellCheckService {
public:
    static SpellCheckService& instance();
    SpellCheckService(MethodChannelRegistry& channels, DictionarySpellChecker& dictionary);

    QCoro::Task<std::vector<SpellRange>> check(QString text);
    QCoro::Task<QStringList> suggestions(QString word);
    QCoro::Task<void> learnWord(QString word);
    QCoro::Task<void> ignoreWord(QString word);

    // The probe's answer (runs it on first use).
    bool hasNative();
    // Longest piece of text sent to the host in one call; a line is never split.
    void setSliceLength(int units) { sliceLength_ = units; }

private:
    MethodChannelRegistry* channels_;
    DictionarySpellChecker* dictionary_;
    std::optional<bool> native_;
    int sliceLength_ = 8000;
};

}  // namespace tessarine_studio

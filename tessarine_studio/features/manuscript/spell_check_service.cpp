/*
 * Finds misspelt words, proposes corrections and keeps learned and ignored words, through a host
 * channel or a word list. Questions enter at SpellCheckService, which probes the channel once; a
 * later answer of missing handler or not implemented still hands that question to the dictionary.
 * The dictionary loads its list on the first question that needs it, then scans and searches on
 * pool threads over copies of its state, so its own members are touched only on the caller's side.
 * Learned words are stored through the newest preference offer whose owner still lives.
 */
#include "features/manuscript/spell_check_service.h"

#include <QPointer>

#include "core/platform/method_channel.h"
#include "core/preferences/preference_store.h"
#include "ui/components/app_assets.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <stdexcept>

namespace tessarine_studio {

namespace {

// Runs work on the global thread pool and returns a future for its result. QPromise cannot be
// copied, so the job holds it through a shared pointer, which also keeps it alive after this
// function has returned.
template <typename R, typename F>
QFuture<R> runOnWorker(F work) {
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

// Runs on a pool thread and touches no checker state. A file that cannot be opened is reported
// inside the returned list; ensureLoaded turns that into an exception on the waiting side.
std::shared_ptr<const DictionarySpellChecker::WordList> readWordList(const QString& path) {
    auto list = std::make_shared<DictionarySpellChecker::WordList>();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        list->error = QStringLiteral("The word list %1 cannot be read: %2").arg(path, file.errorString());
        return list;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Trimming also drops the carriage return of a CRLF file, which would otherwise become
        // part of the word and defeat each lookup.
        const QString entry = line.trimmed().toString();
        if (entry.size() < 2) continue;
        list->words.insert(entry);
        // Grouped by length in UTF-16 units, the same unit boundedEditDistance counts in, so
        // suggestions can skip whole lengths that are too far off.
        list->byLength[int(entry.size())].append(entry);
    }
    return list;
}

bool isApostrophe(char32_t c) { return c == U'\'' || c == U'\u2019'; }

// The code point at i and its length in code units.
std::pair<char32_t, int> codePointAt(QStringView text, qsizetype i) {
    const QChar c = text[i];
    // A surrogate without its partner falls through and counts as one unit, so a scan over damaged
    // text still moves forward.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[i + 1]), 2};
    return {c.unicode(), 1};
}

bool isLetterAt(QStringView text, qsizetype i) {
    return i < text.size() && QChar::isLetter(codePointAt(text, i).first);
}

// Words are runs of letters joined by single apostrophes; anything else separates them.
template <typename Visit>
void forEachWord(QStringView text, Visit visit) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (!isLetterAt(text, i)) {
            i += codePointAt(text, i).second;
            continue;
        }
        const qsizetype start = i;
        for (;;) {
            while (isLetterAt(text, i)) i += codePointAt(text, i).second;
            // An apostrophe joins only when a letter follows: "don't" is one word of length 5,
            // while in "dogs' tails" the first word is "dogs" and the apostrophe is left out. Two
            // apostrophes in a row end the word.
            if (i < n && isApostrophe(text[i].unicode()) && isLetterAt(text, i + 1)) {
                ++i;
                continue;
            }
            break;
        }
        visit(start, i - start);
    }
}

bool knownWord(const QString& word, const DictionarySpellChecker::WordList& list, const QSet<QString>& learned) {
    return list.words.contains(word) || learned.contains(word);
}

// Strips one possessive ending: "dog's" gives "dog" and "dogs'" gives "dogs". The result can be
// empty when the word is nothing but the ending, so the caller tests for that.
std::optional<QString> possessiveBase(const QString& word) {
    if (word.endsWith(QLatin1String("'s"))) return word.chopped(2);
    if (word.endsWith(QLatin1String("s'"))) return word.chopped(1);
    if (word.endsWith(QLatin1Char('\''))) return word.chopped(1);
    return std::nullopt;
}

bool isCorrect(QStringView raw, const DictionarySpellChecker::WordList& list, const QSet<QString>& learned,
               const QSet<QString>& ignored) {
    // The same folding as normalize, so that text from the page meets learned and ignored words in
    // the form they were stored in.
    QString word = raw.toString().toLower();
    word.replace(QChar(0x2019), QLatin1Char('\''));
    if (ignored.contains(word) || knownWord(word, list, learned)) return true;
    const auto base = possessiveBase(word);
    // The base is looked up among listed and learned words but not ignored ones: learning "zorb"
    // also accepts "zorb's", ignoring "zorb" does not.
    return base && !base->isEmpty() && knownWord(*base, list, learned);
}

// Text that is not a JSON array yields no words, since the parsed document's array is then empty;
// entries that are not strings are skipped.
QStringList readLearned(PreferenceStore* store) {
    QStringList words;
    if (!store) return words;
    const auto stored = store->getString(QString::fromLatin1(kLearnedWordsKey));
    if (!stored) return words;
    const QJsonDocument json = QJsonDocument::fromJson(stored->toUtf8());
    for (const QJsonValue& v : json.array())
        if (v.isString()) words.append(v.toString());
    return words;
}

// The owner is only watched, never kept alive. The source is called anew for each use, so no store
// pointer is held between uses.
struct PreferenceOffer {
    QPointer<const QObject> owner;
    std::function<PreferenceStore*()> source;
};

std::vector<PreferenceOffer>& preferenceOffers() {
    static std::vector<PreferenceOffer> offers;
    return offers;
}

}  // namespace

// ---- dictionary ----

DictionarySpellChecker& DictionarySpellChecker::instance() {
    // The source looks the store up at the moment of use, because the checker lives for the whole
    // run while the editors offering stores come and go.
    static DictionarySpellChecker checker(appAssetPath(QStringLiteral("dictionaries/en_words.txt")),
                                          [] { return spellPreferenceStore(); });
    return checker;
}

void setSpellPreferenceSource(const QObject* owner, std::function<PreferenceStore*()> source) {
    auto& offers = preferenceOffers();
    // Dropping the owner's earlier offer first means that offering again moves it to the newest
    // place, and that an empty source simply withdraws it.
    std::erase_if(offers, [owner](const PreferenceOffer& o) { return !o.owner || o.owner == owner; });
    if (owner && source) offers.push_back({QPointer<const QObject>(owner), std::move(source)});
}

PreferenceStore* spellPreferenceStore() {
    auto& offers = preferenceOffers();
    // An owner that is gone takes its container's store with it.
    std::erase_if(offers, [](const PreferenceOffer& o) { return !o.owner; });
    return offers.empty() ? nullptr : offers.back().source();
}

DictionarySpellChecker::DictionarySpellChecker(QString wordListPath, std::function<PreferenceStore*()> preferences)
    : path_(std::move(wordListPath)), preferences_(std::move(preferences)) {}

DictionarySpellChecker::~DictionarySpellChecker() = default;

QString DictionarySpellChecker::normalize(const QString& word) {
    QString out = word.toLower().trimmed();
    out.replace(QChar(0x2019), QLatin1Char('\''));
    return out;
}

QCoro::Task<std::shared_ptr<const DictionarySpellChecker::WordList>> DictionarySpellChecker::ensureLoaded() {
    // The first caller starts the read and later ones wait on the same future, so the file is read
    // once. A failed read is kept too: each later call throws the same error without trying the
    // file again.
    if (!list_) {
        if (!loading_) {
            const QString path = path_;
            loading_ = runOnWorker<std::shared_ptr<const WordList>>([path] { return readWordList(path); });
        }
        // Copies: a concurrent first caller may finish the load meanwhile.
        QFuture<std::shared_ptr<const WordList>> pending = *loading_;
        auto loaded = co_await pending;
        // Several callers may wake from the same future; only the first installs the list and
        // merges the stored words, the others find list_ already set.
        if (!list_) {
            list_ = loaded;
            if (!list_->error) {
                try {
                    for (const QString& w : readLearned(preferences_ ? preferences_() : nullptr)) {
                        // learnedOrder_ keeps the order in which words were learned and is what
                        // gets saved; learned_ is the set for quick lookup. Both must hold the
                        // same words.
                        if (!learned_.contains(w)) learnedOrder_.append(w);
                        learned_.insert(w);
                    }
                } catch (...) {
                    // Earlier runs' learned words are missing; this run's still count.
                }
            }
        }
    }
    if (list_->error) throw std::runtime_error(list_->error->toStdString());
    co_return list_;
}

QCoro::Task<std::vector<SpellRange>> DictionarySpellChecker::check(QString text) {
    if (text.isEmpty()) co_return {};
    auto list = co_await ensureLoaded();
    // The job works on these copies, so a word learned or ignored while it runs cannot change the
    // sets under it; such a word counts from the next check.
    const QSet<QString> learned = learned_;
    const QSet<QString> ignored = ignored_;
    auto work = [list, learned, ignored, text] {
        std::vector<SpellRange> ranges;
        forEachWord(text, [&](qsizetype start, qsizetype length) {
            // Single letters are not reported. The list holds no entries that short either, so
            // without this test "a" and "I" would be underlined.
            if (length < 2) return;
            if (isCorrect(QStringView(text).sliced(start, length), *list, learned, ignored)) return;
            ranges.push_back({int(start), int(length)});
        });
        return ranges;
    };
    QFuture<std::vector<SpellRange>> future = runOnWorker<std::vector<SpellRange>>(std::move(work));
    co_return co_await future;
}

int DictionarySpellChecker::boundedEditDistance(QStringView a, QStringView b) {
    const int la = int(a.size());
    const int lb = int(b.size());
    // Each unit of length difference costs at least one insertion or deletion, so a gap above 2
    // settles the answer without filling the table.
    if (std::abs(la - lb) > 2) return 3;
    // Three rolling rows of the distance table: the row being filled, the one before it and the
    // one two back, which the swap of neighbours needs. The zeros in older are never read, as that
    // row is used only from i = 2 on.
    std::vector<int> older(lb + 1, 0), previous(lb + 1), current(lb + 1);
    for (int j = 0; j <= lb; ++j) previous[j] = j;
    for (int i = 1; i <= la; ++i) {
        current[0] = i;
        int rowMin = i;
        for (int j = 1; j <= lb; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int value = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            // Two swapped neighbours cost one step: for "teh" against "the", at i = 3 and j = 3,
            // older[1] is 0, so the value becomes 1 where two substitutions would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                value = std::min(value, older[j - 2] + 1);
            current[j] = value;
            rowMin = std::min(rowMin, value);
        }
        // Later values build on earlier rows and never fall below their minimum, so once a whole
        // row exceeds 2 the result must as well.
        if (rowMin > 2) return 3;
        // The two swaps rotate the rows: previous becomes older, current becomes previous, and the
        // oldest row is reused as scratch space. Their order matters.
        std::swap(older, previous);
        std::swap(previous, current);
    }
    return std::min(previous[lb], 3);
}

QCoro::Task<QStringList> DictionarySpellChecker::suggestions(QString word) {
    const QString normal = normalize(word);
    if (normal.isEmpty()) co_return {};
    auto list = co_await ensureLoaded();
    // A word already listed or learned needs no correction, so the list is not searched.
    if (knownWord(normal, *list, learned_)) co_return {};
    auto work = [list, normal] {
        std::vector<std::pair<int, QString>> found;
        const int length = int(normal.size());
        // Only lengths within 2 of the word can be close enough: for "teh" the buckets 1 to 5 are
        // tried, and lengths without entries are skipped.
        for (int l = length - 2; l <= length + 2; ++l) {
            const auto bucket = list->byLength.constFind(l);
            if (bucket == list->byLength.cend()) continue;
            for (const QString& entry : *bucket) {
                const int d = boundedEditDistance(normal, entry);
                if (d <= 2) found.emplace_back(d, entry);
            }
        }
        // Nearest first, ties in code unit order, so the five kept are the same on each run.
        std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
            if (x.first != y.first) return x.first < y.first;
            return x.second < y.second;  // UTF-16 code units
        });
        QStringList best;
        for (std::size_t i = 0; i < found.size() && best.size() < 5; ++i) best.append(found[i].second);
        return best;
    };
    QFuture<QStringList> future = runOnWorker<QStringList>(std::move(work));
    co_return co_await future;
}

QCoro::Task<void> DictionarySpellChecker::learnWord(QString word) {
    const QString normal = normalize(word);
    if (normal.isEmpty()) co_return;
    // The stored words must be merged before the new one is added, because the whole of
    // learnedOrder_ is written back below and would otherwise replace them. If the list cannot be
    // read, this throws and nothing is learned.
    co_await ensureLoaded();
    if (learned_.contains(normal)) co_return;
    learned_.insert(normal);
    learnedOrder_.append(normal);
    try {
        if (PreferenceStore* store = preferences_ ? preferences_() : nullptr) {
            const QJsonDocument json(QJsonArray::fromStringList(learnedOrder_));
            store->setString(QString::fromLatin1(kLearnedWordsKey),
                             QString::fromUtf8(json.toJson(QJsonDocument::Compact)));
        }
    } catch (...) {
        // Learned for this run only.
    }
}

// Needs no load, since ignored words are neither looked up in the list nor saved.
void DictionarySpellChecker::ignoreWord(const QString& word) {
    const QString normal = normalize(word);
    if (!normal.isEmpty()) ignored_.insert(normal);
}

// ---- service ----

SpellCheckService& SpellCheckService::instance() {
    static SpellCheckService service(MethodChannelRegistry::instance(), DictionarySpellChecker::instance());
    return service;
}

SpellCheckService::SpellCheckService(MethodChannelRegistry& channels, DictionarySpellChecker& dictionary)
    : channels_(&channels), dictionary_(&dictionary) {}

bool SpellCheckService::hasNative() {
    if (!native_) {
        // The channel answers at once, so the one probe of the run is settled before anyone waits.
        const MethodResult answer = MethodChannel(QString::fromLatin1(kSpellCheckChannel), *channels_)
                                        .invokeMethodSync(QStringLiteral("isAvailable"));
        // Only a successful answer holding a real boolean true selects the host; an error, a
        // missing handler or a value of another type selects the dictionary for the rest of the
        // run.
        native_ = answer.isSuccess() && answer.value().typeId() == QMetaType::Bool && answer.value().toBool();
    }
    return *native_;
}

namespace {

bool answeredByDictionary(const MethodResult& answer) { return answer.isMissingHandler() || answer.isNotImplemented(); }

// The host counts from the start of the slice it was sent, so shift moves each range back into the
// full text: start 3 in a slice that begins at 7991 becomes 7994. A null answer means no
// misspellings; a malformed one throws.
std::vector<SpellRange> readRanges(const QVariant& value, int shift) {
    std::vector<SpellRange> ranges;
    if (!value.isValid() || value.isNull()) return ranges;
    if (value.typeId() != QMetaType::QVariantList) throw std::runtime_error("spell check answer is not a list");
    for (const QVariant& item : value.toList()) {
        if (item.typeId() != QMetaType::QVariantMap) throw std::runtime_error("spell check range is not a map");
        const QVariantMap map = item.toMap();
        const QVariant start = map.value(QStringLiteral("start"));
        const QVariant length = map.value(QStringLiteral("length"));
        auto isInt = [](const QVariant& v) {
            const int t = v.typeId();
            return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong;
        };
        if (!isInt(start) || !isInt(length)) throw std::runtime_error("spell check range without integer bounds");
        ranges.push_back({int(start.toLongLong()) + shift, int(length.toLongLong())});
    }
    return ranges;
}

}  // namespace

QCoro::Task<std::vector<SpellRange>> SpellCheckService::check(QString text) {
    if (text.isEmpty()) co_return {};
    if (!hasNative()) co_return co_await dictionary_->check(text);
    const MethodChannel channel(QString::fromLatin1(kSpellCheckChannel), *channels_);
    std::vector<SpellRange> all;
    // Slices end at a line break (words never span one), so the UI runs between them.
    qsizetype from = 0;
    bool first = true;
    while (from < text.size()) {
        qsizetype to = std::min<qsizetype>(text.size(), from + sliceLength_);
        if (to < text.size()) {
            // Look back for the last line break inside the slice: with 8000 units and a break at
            // 7990, the slice ends at 7991, just after it. If the slice has none, it grows forward
            // to the next break or the end of the text, so one long line can exceed the limit.
            const qsizetype lineEnd = text.lastIndexOf(QLatin1Char('\n'), to - 1);
            if (lineEnd >= from) {
                to = lineEnd + 1;
            } else {
                const qsizetype next = text.indexOf(QLatin1Char('\n'), to);
                to = next < 0 ? text.size() : next + 1;
            }
        }
        // A zero timer lets pending events run before the next synchronous call; the first slice
        // goes out without waiting.
        if (!first) {
            QTimer pause;
            pause.setSingleShot(true);
            pause.start(0);
            co_await pause;
        }
        first = false;
        const MethodResult answer = channel.invokeMethodSync(
            QStringLiteral("check"), QVariantMap{{QStringLiteral("text"), text.mid(from, to - from)}});
        // The dictionary checks the whole text from the start and the ranges gathered so far are
        // dropped, so answers of the two checkers are never mixed.
        if (answeredByDictionary(answer)) co_return co_await dictionary_->check(text);
        // An error on one slice discards the earlier slices too; the caller gets an empty result,
        // not a partial one.
        if (answer.isError()) co_return {};
        auto ranges = readRanges(answer.value(), int(from));
        all.insert(all.end(), ranges.begin(), ranges.end());
        from = to;
    }
    co_return all;
}

QCoro::Task<QStringList> SpellCheckService::suggestions(QString word) {
    if (!hasNative()) co_return co_await dictionary_->suggestions(word);
    // Named values: temporaries inside a co_await are not safe with every compiler we build with.
    const MethodChannel channel(QString::fromLatin1(kSpellCheckChannel), *channels_);
    const QString method = QStringLiteral("suggestions");
    const QVariant arguments = QVariantMap{{QStringLiteral("word"), word}};
    auto call = channel.invokeMethodAsync(method, arguments);
    const MethodResult answer = co_await std::move(call);
    if (answeredByDictionary(answer)) co_return co_await dictionary_->suggestions(word);
    if (answer.isError()) co_return {};
    // A null answer means the host has nothing to propose, unlike a value of a wrong type, which
    // throws below.
    if (!answer.value().isValid() || answer.value().isNull()) co_return {};
    if (answer.value().typeId() != QMetaType::QStringList && answer.value().typeId() != QMetaType::QVariantList)
        throw std::runtime_error("suggestions answer is not a list");
    co_return answer.value().toStringList();
}

QCoro::Task<void> SpellCheckService::learnWord(QString word) {
    if (!hasNative()) co_return co_await dictionary_->learnWord(word);
    // Named values: temporaries inside a co_await are not safe with every compiler we build with.
    const MethodChannel channel(QString::fromLatin1(kSpellCheckChannel), *channels_);
    const QString method = QStringLiteral("learnWord");
    const QVariant arguments = QVariantMap{{QStringLiteral("word"), word}};
    auto call = channel.invokeMethodAsync(method, arguments);
    const MethodResult answer = co_await std::move(call);
    // The dictionary learns the word only when the channel did not handle the call, so a word the
    // host took is not also written to the preferences.
    if (answeredByDictionary(answer)) co_await dictionary_->learnWord(word);
}

QCoro::Task<void> SpellCheckService::ignoreWord(QString word) {
    if (!hasNative()) {
        dictionary_->ignoreWord(word);
        co_return;
    }
    // Named values: temporaries inside a co_await are not safe with every compiler we build with.
    const MethodChannel channel(QString::fromLatin1(kSpellCheckChannel), *channels_);
    const QString method = QStringLiteral("ignoreWord");
    const QVariant arguments = QVariantMap{{QStringLiteral("word"), word}};
    auto call = channel.invokeMethodAsync(method, arguments);
    const MethodResult answer = co_await std::move(call);
    if (answeredByDictionary(answer)) dictionary_->ignoreWord(word);
}

}  // namespace tessarine_studio

/*
 * Answers spelling calls from a method channel by passing words to a spell engine and wrapping the
 * results as method results. Opening the channel publishes a plug-in and installs a handler that
 * forwards each call to it. A check cuts the text at word boundaries, drops segments that are not
 * worth looking up and asks the engine about the rest. The engine is shared state: words learned
 * or ignored through one call affect the checks that follow.
 */
#include "spell_check_plugin.h"

#include "core/platform/platform_services.h"
#include "spell_check_engine.h"

#include <QDebug>
#include <QTextBoundaryFinder>
#include <QVariantHash>
#include <QVariantMap>

#include <optional>

namespace tessarine_host {

using tessarine_studio::MethodCall;
using tessarine_studio::MethodResult;

namespace {

constexpr qsizetype kMaxSuggestions = 5;

// A segment is checked when it holds a letter and no digit: numbers, codes and model names
// ("3rd", "A320") are left alone, as are punctuation, spaces, emoji and embeds.
bool isCheckableWord(QStringView segment) {
    bool letter = false;
    for (qsizetype i = 0; i < segment.size(); ++i) {
        char32_t code = segment[i].unicode();
        // Letters outside the basic plane take two code units, so a valid pair is joined before it
        // is classified and its second half is skipped. An unpaired surrogate stays as it is and
        // counts as neither letter nor digit.
        const bool pair = QChar::isHighSurrogate(code) && i + 1 < segment.size() && segment[i + 1].isLowSurrogate();
        if (pair) {
            code = QChar::surrogateToUcs4(segment[i], segment[i + 1]);
            ++i;
        }
        if (QChar::isDigit(code)) return false;
        letter = letter || QChar::isLetter(code);
    }
    return letter;
}

// The text under the key when the argument is a map with text keys and the value is a text.
std::optional<QString> textArgument(const QVariant& arguments, const QString& key) {
    QVariant value;
    if (arguments.typeId() == QMetaType::QVariantMap) value = arguments.toMap().value(key);
    else if (arguments.typeId() == QMetaType::QVariantHash) value = arguments.toHash().value(key);
    else return std::nullopt;
    // The type is compared, not converted: QVariant would turn the number 42 into "42". A missing
    // key gives an invalid value and fails here too, while an empty string passes.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

MethodResult invalidArgs(const char* message) {
    return MethodResult::error(QStringLiteral("INVALID_ARGS"), QString::fromLatin1(message));
}

}  // namespace

QString SpellCheckPlugin::channelName() { return QStringLiteral("com.tessarine.studio/spell_check"); }

QString SpellCheckPlugin::pluginKey() { return QStringLiteral("SpellCheckPlugin"); }

SpellCheckPlugin::SpellCheckPlugin(std::shared_ptr<SpellEngine> engine) : engine_(std::move(engine)) {}

SpellCheckPlugin* SpellCheckPlugin::registerWith(tessarine_studio::PlatformRegistrar& registrar,
                                                 std::shared_ptr<SpellEngine> engine) {
    if (!engine || !engine->isAvailable()) {
        qWarning().noquote()
            << QStringLiteral("SpellCheckPlugin: no spell checker; %1 stays without a handler").arg(channelName());
        return nullptr;
    }
    auto plugin = std::make_shared<SpellCheckPlugin>(std::move(engine));
    // The handler gets only a weak pointer, since a shared one would keep the plug-in alive for as
    // long as the channel registry. It is taken before the move below empties the local pointer.
    std::weak_ptr<SpellCheckPlugin> weak = plugin;
    SpellCheckPlugin& kept = registrar.publish(std::move(plugin));
    tessarine_studio::MethodChannel channel(channelName(), registrar.messenger());
    channel.setMethodCallHandler([weak](const MethodCall& call) {
        // The channel registry may outlive the plug-ins at the very end of the run.
        if (const auto plugin = weak.lock()) return plugin->handle(call);
        return MethodResult::notImplemented();
    });
    return &kept;
}

MethodResult SpellCheckPlugin::handle(const MethodCall& call) {
    const QString& method = call.method;
    if (method == QLatin1String("isAvailable")) return MethodResult::success(true);

    if (method == QLatin1String("check")) {
        const auto text = textArgument(call.arguments, QStringLiteral("text"));
        if (!text) return invalidArgs("text required");
        return MethodResult::success(misspelledRanges(*text));
    }

    const bool suggestions = method == QLatin1String("suggestions");
    const bool learn = method == QLatin1String("learnWord");
    const bool ignore = method == QLatin1String("ignoreWord");
    // Unknown names are turned away before the arguments are read, so they answer "not
    // implemented" even when the word is missing.
    if (!suggestions && !learn && !ignore) return MethodResult::notImplemented();

    const auto word = textArgument(call.arguments, QStringLiteral("word"));
    if (!word) return invalidArgs("word required");
    if (suggestions) {
        QStringList guesses = engine_->suggest(*word);
        // The size test matters: resizing a shorter list would pad it with empty strings.
        if (guesses.size() > kMaxSuggestions) guesses.resize(kMaxSuggestions);
        return MethodResult::success(QVariant(guesses));
    }
    if (learn) engine_->learn(*word);
    else engine_->ignore(*word);
    return MethodResult::success();
}

QVariantList SpellCheckPlugin::misspelledRanges(const QString& text) {
    QVariantList ranges;
    if (text.isEmpty()) return ranges;
    // Word boundaries of the text as sent, so that offsets are its UTF-16 code units.
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    // Each boundary ends one segment and starts the next, until -1 reports the end. "teh cat" has
    // boundaries at 3, 4 and 7, giving "teh", " " and "cat"; if only "teh" is flagged, the answer
    // is start 0, length 3.
    for (qsizetype end = words.toNextBoundary(); end != -1; end = words.toNextBoundary()) {
        const QStringView segment = QStringView(text).sliced(start, end - start);
        if (isCheckableWord(segment) && !engine_->isCorrect(segment)) {
            // The casts fix the variant type at LongLong whatever the width of qsizetype.
            ranges.append(QVariantMap{{QStringLiteral("start"), qlonglong(start)},
                                      {QStringLiteral("length"), qlonglong(end - start)}});
        }
        start = end;
    }
    return ranges;
}

SpellCheckPlugin* openSpellCheckChannel(tessarine_studio::PlatformServiceRegistry& registry,
                                        std::shared_ptr<SpellEngine> engine) {
    if (!engine) engine = std::make_shared<EnchantSpellEngine>();
    // The registrar is requested before registerWith looks at the engine, so the plug-in's key is
    // taken in the registry even when no dictionary is available and the result is null.
    return SpellCheckPlugin::registerWith(registry.registrarFor(SpellCheckPlugin::pluginKey()), std::move(engine));
}

}  // namespace tessarine_host

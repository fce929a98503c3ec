/*
 * Underlines misspelt words in a rich-text document. A text change hides the underlines and
 * restarts a timer; when it fires, runCheck hands the whole text to check_, and the answer becomes
 * errors_, which buildSpan reads to cut the view's runs. errors_ holds offsets into the text that
 * was checked, so pending_ keeps them from being drawn once that text has changed, and
 * textRevision_ drops answers for an older text. After dispose the controller is no longer
 * touched.
 */
#include "features/manuscript/rich_spell_checker.h"

#include "controller/rich_controller.h"
#include "document/nodes/leaf.h"
#include "editor/text_line.h"

#include <QPointer>

#include <algorithm>

namespace tessarine_studio {

namespace rte = rich_text_editor;

namespace {

// The ranges drawn for `before`, moved to where they are in `after` (one edit apart); a range
// the edit touched covers the whole edited stretch.
std::vector<SpellRange> movedThroughEdit(const std::vector<SpellRange>& ranges, const QString& before,
                                         const QString& after) {
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    // The suffix may not reach back into the prefix: for "aa" becoming "aaa" the prefix takes both
    // letters, and counting them again from the end would put oldEnd before the edit.
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const int oldEnd = int(before.size() - suffix);
    const int newEnd = int(after.size() - suffix);
    std::vector<SpellRange> moved;
    moved.reserve(ranges.size());
    // With "helo wrld" becoming "hello wrld", prefix is 3, oldEnd 3 and newEnd 4: the range {5, 4}
    // lies behind the edit and moves to {6, 4}, while {0, 4} spans it and grows to {0, 5}.
    for (const SpellRange& r : ranges) {
        if (r.end() <= prefix) moved.push_back(r);
        else if (r.start >= oldEnd) moved.push_back(SpellRange{r.start + newEnd - oldEnd, r.length});
        else {
            const int start = int(std::min<qsizetype>(r.start, prefix));
            const int end = r.end() > oldEnd ? r.end() + newEnd - oldEnd : newEnd;
            // A range whose whole word was deleted would come out with length 0; one character is
            // kept so it still marks a place to redraw.
            moved.push_back(SpellRange{start, std::max(1, end - start)});
        }
    }
    return moved;
}

rte::TextStyle errorStyle(const rte::TextStyle& run) {
    rte::TextStyle style = run;
    // The wavy line is added to whatever decoration the run already has, but the colour below
    // replaces the run's own decoration colour.
    style.decoration = run.decoration.value_or(rte::DecorationNone) | rte::DecorationWavy;
    style.decorationColor = QColor::fromRgba(0xFFD32F2F);
    return style;
}

}  // namespace

RichSpellChecker::RichSpellChecker(rte::RichController& controller, CheckFn check, QObject* parent)
    : QObject(parent), controller_(&controller), check_(std::move(check)) {
    if (!check_) check_ = [](QString text) { return SpellCheckService::instance().check(std::move(text)); };
    // The starting text is the baseline, so a notification that leaves it unchanged does not count
    // as an edit.
    lastText_ = controller.document().toPlainText();
    timer_.setSingleShot(true);
    timer_.setInterval(kCheckDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { (void)runCheck(); });
    listenerId_ = controller.addListener([this] { onControllerChange(); });
    timer_.start();
}

RichSpellChecker::~RichSpellChecker() { dispose(); }

void RichSpellChecker::dispose() {
    if (disposed_) return;
    disposed_ = true;
    timer_.stop();
    // The listener captures this, so it has to be removed before the checker goes. The controller
    // object must still exist here, as it is asked whether it is disposed.
    if (controller_ && !controller_->isDisposed()) controller_->removeListener(listenerId_);
    controller_ = nullptr;
}

void RichSpellChecker::setUnderlinesEnabled(bool enabled) {
    if (enabled == underlinesEnabled_) return;
    underlinesEnabled_ = enabled;
    // The same ranges need drawing again whether underlines come or go. While a check is pending
    // none are drawn, so there is nothing to announce.
    if (!pending_ && !errors_.empty()) Q_EMIT underlinesChanged(errors_);
    Q_EMIT changed();
}

void RichSpellChecker::onControllerChange() {
    if (disposed_) return;
    const QString& text = controller_->document().toPlainText();
    if (text == lastText_) return;  // selection or formatting only
    const bool wereShown = underlinesShown() && !errors_.empty();
    std::vector<SpellRange> going;
    // Needs the old text, so it runs before lastText_ is overwritten.
    if (wereShown && !pending_) going = movedThroughEdit(errors_, lastText_, text);
    lastText_ = text;
    ++textRevision_;
    // Starting a running timer begins its delay anew, so steady typing puts the check off until a
    // pause.
    timer_.start();
    if (!pending_) {
        // Set before the signals, so a slot that redraws at once already gets plain runs from
        // buildSpan. Further edits during the wait skip this block, the underlines being gone
        // already.
        pending_ = true;
        // Every underline goes until the next answer: their lines, where they are now.
        if (!going.empty()) Q_EMIT underlinesChanged(going);
        Q_EMIT changed();
    }
}

void RichSpellChecker::forceRecheck() {
    if (disposed_) return;
    // A waiting timer would only check the same text a second time. pending_ is left alone, so
    // underlines on show stay until the answer comes.
    timer_.stop();
    (void)runCheck();
}

QCoro::Task<void> RichSpellChecker::runCheck() {
    QPointer<RichSpellChecker> self(this);
    lastText_ = controller_->document().toPlainText();
    // Remembered before the wait, to tell afterwards whether the text has changed meanwhile.
    const quint64 revision = textRevision_;
    std::optional<std::vector<SpellRange>> result;
    try {
        result = co_await check_(lastText_);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Spell check failed:" << e.what();
    } catch (...) {
        qWarning() << "Spell check failed";
    }
    // The checker may be destroyed during the wait; self is tested first because reading disposed_
    // would then touch freed memory.
    if (!self || disposed_) co_return;
    // An answer for a text that has changed since is not drawn: its ranges would fall on other
    // words. The change has already restarted the timer.
    if (revision != textRevision_) co_return;
    // Lines whose underlines go (a check forced while they showed) and those where they come.
    std::vector<SpellRange> redraw;
    // Taken before errors_ is replaced. After an edit pending_ is still true here, so the old
    // ranges, whose offsets no longer fit, are left out.
    if (underlinesShown()) redraw = errors_;
    if (result) errors_ = std::move(*result);
    pending_ = false;
    if (underlinesShown()) redraw.insert(redraw.end(), errors_.begin(), errors_.end());
    if (!redraw.empty()) Q_EMIT underlinesChanged(redraw);
    Q_EMIT changed();
}

std::optional<QString> RichSpellChecker::wordFor(const SpellRange& range) const {
    if (!controller_) return std::nullopt;
    const QString& text = controller_->document().toPlainText();
    if (range.start < 0 || range.length < 0 || range.end() > text.size()) return std::nullopt;
    return text.mid(range.start, range.length);
}

bool RichSpellChecker::applyCorrection(const SpellRange& range, const QString& word, const QString& replacement) {
    if (disposed_) return false;
    // An empty result also differs from word, so a range past the end of the text takes this path
    // too.
    if (wordFor(range) != word) {
        // The text moved since the check: the range no longer holds the card's word.
        forceRecheck();
        return false;
    }
    controller_->replaceText(range.start, range.length, replacement, std::nullopt);
    return true;
}

std::vector<rte::TextSpan> RichSpellChecker::buildSpan(const rte::TextSpanRequest& request) const {
    const rte::TextStyle runStyle = request.style ? *request.style : rte::TextStyle{};
    const auto plain = [&] { return std::vector<rte::TextSpan>{{request.text, runStyle, request.hasRecognizer}}; };
    if (pending_ || !underlinesEnabled_ || errors_.empty() || request.text.isEmpty() || !request.node) return plain();
    const int length = int(request.text.size());
    // Errors count from the start of the document and cuts from the start of the run; s converts
    // between the two.
    const int s = request.node->documentOffset() + request.offset;
    const int e = s + length;
    // Errors are in text order: the first that may overlap is the first ending after s.
    auto first =
        std::lower_bound(errors_.begin(), errors_.end(), s, [](const SpellRange& r, int at) { return r.end() <= at; });
    // For the run "teh cat" at offset 10 and the error {10, 3}, the cuts become 0, 3, 7: "teh" is
    // underlined and " cat" is not. An error that began in an earlier run is clamped to 0.
    std::vector<int> cuts{0, length};
    for (auto it = first; it != errors_.end() && it->start < e; ++it) {
        if (it->end() <= s) continue;
        cuts.push_back(std::clamp(it->start - s, 0, length));
        cuts.push_back(std::clamp(it->end() - s, 0, length));
    }
    if (cuts.size() == 2) return plain();
    std::sort(cuts.begin(), cuts.end());
    // Neighbouring errors and errors at the run's edges repeat a cut, which would give empty
    // pieces.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<rte::TextSpan> pieces;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const int a = cuts[i];
        const int b = cuts[i + 1];
        bool underlined = false;
        // Every edge of an overlapping error is a cut, so a piece lies wholly inside an error or
        // wholly outside it.
        for (auto it = first; it != errors_.end() && it->start <= s + a; ++it) {
            if (it->start <= s + a && it->end() >= s + b) {
                underlined = true;
                break;
            }
        }
        pieces.push_back(
            {request.text.mid(a, b - a), underlined ? errorStyle(runStyle) : runStyle, request.hasRecognizer});
    }
    return pieces;
}

}  // namespace tessarine_studio

#include "features/manuscript/review/world_node_mentions.h"

#include "delta/json.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <numeric>
#include <unordered_map>

namespace tessarine_studio {

namespace {

bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool isTheWord(const QString& term) { return term.toLower() == QStringLiteral("the"); }

struct Occurrence {
    int start;
    int end;
};

// The occurrences of a term that starts or ends with a character that is not a word character:
// a literal, case-insensitive search that resumes after each find.
std::vector<Occurrence> searchTerm(const QString& text, const QString& term) {
    std::vector<Occurrence> out;
    const QRegularExpression pattern(
        QStringLiteral("(?<![A-Za-z0-9_])") + QRegularExpression::escape(term) + QStringLiteral("(?![A-Za-z0-9_])"),
        QRegularExpression::CaseInsensitiveOption);
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out.push_back({int(m.capturedStart()), int(m.capturedEnd())});
    }
    return out;
}

}  // namespace

QStringList mentionTerms(const MentionNode& node) {
    // The whole name and the declared aliases (tags) only: a word taken out of "Gull Rock
    // Lighthouse" would mark every rock and gull of the book.
    QStringList candidates{node.name};
    candidates.append(node.tags);
    QStringList terms;
    for (const QString& t : candidates)
        if (!t.isEmpty() && !isTheWord(t) && !terms.contains(t)) terms.append(t);
    return terms;
}

std::vector<WorldNodeMentionMatch> findWorldNodeMentionMatches(const QString& text,
                                                               const std::vector<MentionNode>& nodes) {
    int limit = int(text.size());
    if (text.endsWith(QLatin1Char('\n'))) --limit;
    if (limit < 1 || nodes.empty()) return {};

    std::vector<std::size_t> order(nodes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return nodes[a].name.size() > nodes[b].name.size(); });

    // Each distinct term once; word-bounded terms are found together in one pass.
    const QString folded = text.toCaseFolded();
    const bool foldable = folded.size() == text.size();
    QStringList terms;
    QHash<QString, int> termIds;
    std::vector<std::vector<int>> nodeTerms(nodes.size());
    QHash<QString, int> wordTerms;  // folded term -> term id
    int longest = 0;
    for (std::size_t i : order) {
        for (const QString& term : mentionTerms(nodes[i])) {
            auto it = termIds.find(term);
            if (it == termIds.end()) {
                it = termIds.insert(term, int(terms.size()));
                terms.append(term);
                const QString key = term.toCaseFolded();
                if (foldable && key.size() == term.size() && isWordChar(term.front()) && isWordChar(term.back())) {
                    if (!wordTerms.contains(key)) wordTerms.insert(key, it.value());
                    longest = std::max(longest, int(term.size()));
                }
            }
            nodeTerms[i].push_back(it.value());
        }
    }
    std::vector<std::vector<Occurrence>> found(terms.size());
    std::vector<bool> searched(terms.size(), false);
    if (!wordTerms.isEmpty()) {
        std::vector<int> starts, ends;
        for (int i = 0; i < int(text.size()); ++i) {
            const bool word = isWordChar(text.at(i));
            if (word && (i == 0 || !isWordChar(text.at(i - 1)))) starts.push_back(i);
            if (word && (i + 1 == int(text.size()) || !isWordChar(text.at(i + 1)))) ends.push_back(i + 1);
        }
        std::size_t firstEnd = 0;
        for (int s : starts) {
            while (firstEnd < ends.size() && ends[firstEnd] <= s) ++firstEnd;
            for (std::size_t e = firstEnd; e < ends.size() && ends[e] - s <= longest; ++e) {
                const QString key = QString::fromRawData(folded.constData() + s, ends[e] - s);
                const auto hit = wordTerms.constFind(key);
                if (hit == wordTerms.constEnd()) continue;
                auto& list = found[hit.value()];
                // A term's finds never overlap: the next search starts after the last find.
                if (list.empty() || list.back().end <= s) list.push_back({s, ends[e]});
            }
        }
        for (auto it = wordTerms.constBegin(); it != wordTerms.constEnd(); ++it) searched[it.value()] = true;
        // Terms that differ only in case find the same text.
        for (int t = 0; t < int(terms.size()); ++t) {
            if (searched[t]) continue;
            const auto hit = wordTerms.constFind(terms[t].toCaseFolded());
            if (foldable && hit != wordTerms.constEnd() && isWordChar(terms[t].front()) &&
                isWordChar(terms[t].back())) {
                found[t] = found[hit.value()];
                searched[t] = true;
            }
        }
    }

    // Ranges and their nodes by index first: thousands of mentions can each gather hundreds of
    // nodes, and growing string lists one id at a time is what made the scan slow.
    struct Claim {
        int start;
        int end;
        std::vector<int> nodes;
    };
    std::vector<bool> claimed(std::size_t(limit), false);
    std::vector<Claim> claims;
    // Matches never overlap, so one per start is enough to find a range again.
    std::vector<int> matchAt(std::size_t(limit), -1);
    for (std::size_t i : order) {
        for (int t : nodeTerms[i]) {
            if (!searched[t]) {
                found[t] = searchTerm(text, terms[t]);
                searched[t] = true;
            }
            for (const Occurrence& o : found[t]) {
                if (o.end > limit) continue;
                const int known = matchAt[o.start];
                if (known >= 0 && claims[known].end == o.end) {
                    // Nodes are taken one at a time, so a node already on this range is its last.
                    std::vector<int>& on = claims[known].nodes;
                    if (on.back() != int(i)) on.push_back(int(i));
                    continue;
                }
                if (std::any_of(claimed.begin() + o.start, claimed.begin() + o.end, [](bool c) { return c; })) continue;
                std::fill(claimed.begin() + o.start, claimed.begin() + o.end, true);
                matchAt[o.start] = int(claims.size());
                claims.push_back({o.start, o.end, {int(i)}});
            }
        }
    }
    // Two nodes under one id (never, from a real project) still give the id once.
    QSet<QString> distinctIds;
    for (const MentionNode& n : nodes) distinctIds.insert(n.id);
    const bool idsRepeat = std::size_t(distinctIds.size()) != nodes.size();
    // By offset: the starts are distinct, so walking them gives the order without a sort.
    std::vector<WorldNodeMentionMatch> matches;
    matches.reserve(claims.size());
    // Most mentions stand for one node: they share that node's list rather than each allocating one.
    std::vector<QStringList> alone(nodes.size());
    std::map<std::vector<int>, QStringList> together;
    for (int s = 0; s < limit; ++s) {
        if (matchAt[s] < 0) continue;
        const Claim& c = claims[matchAt[s]];
        QStringList ids;
        if (c.nodes.size() == 1) {
            QStringList& shared = alone[std::size_t(c.nodes.front())];
            if (shared.isEmpty()) shared.append(nodes[std::size_t(c.nodes.front())].id);
            ids = shared;
        } else {
            // A tag shared by hundreds of nodes gives every one of its mentions the same long list:
            // build it once and share it.
            QStringList& shared = together[c.nodes];
            if (shared.isEmpty()) {
                shared.reserve(qsizetype(c.nodes.size()));
                for (int n : c.nodes)
                    if (!idsRepeat || !shared.contains(nodes[std::size_t(n)].id))
                        shared.append(nodes[std::size_t(n)].id);
            }
            ids = shared;
        }
        matches.push_back({c.start, c.end - c.start, std::move(ids), text.mid(c.start, c.end - c.start)});
    }
    return matches;
}

QString encodeWorldNodeIds(const QStringList& ids) {
    if (ids.size() == 1) return ids.front();
    rich_text_editor::Json array = rich_text_editor::Json::array();
    for (const QString& id : ids) array.push_back(id.toStdString());
    return QString::fromStdString(rich_text_editor::dumpJson(array));
}

QStringList decodeWorldNodeIds(const QString& value) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) return {};
    if (!trimmed.startsWith(QLatin1Char('['))) return {trimmed.toLower()};
    const auto parsed = rich_text_editor::Json::parse(trimmed.toStdString(), nullptr, false);
    if (!parsed.is_array()) return {};
    QStringList ids;
    for (const auto& element : parsed)
        if (element.is_string()) ids.append(QString::fromStdString(element.get<std::string>()).toLower());
    return ids;
}

}  // namespace tessarine_studio

#include "features/manuscript/review/word_diff.h"

#include "delta/json.h"

#include <QHash>
#include <QPromise>
#include <QRegularExpression>
#include <QThreadPool>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace tessarine_studio {

namespace rte = rich_text_editor;

QString plainTextOfContent(const QString& deltaJson) {
    if (deltaJson.isEmpty()) return QString();
    QString out;
    const std::string utf8 = deltaJson.toStdString();
    const rte::Json parsed = rte::Json::parse(utf8, nullptr, false);
    bool shaped = parsed.is_array();
    if (shaped) {
        for (const auto& op : parsed) {
            if (!op.is_object()) {
                shaped = false;
                break;
            }
            const auto it = op.find("insert");
            if (it != op.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
                out += QString::fromStdString(it->get<std::string>());
        }
    }
    if (!shaped) out = deltaJson;
    qsizetype end = out.size();
    while (end > 0 && out.at(end - 1).isSpace()) --end;
    out.truncate(end);
    return out;
}

QStringList tokenizeWords(const QString& text) {
    QStringList tokens;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const bool space = text.at(i).isSpace();
        qsizetype j = i + 1;
        while (j < n && text.at(j).isSpace() == space) ++j;
        tokens.append(text.mid(i, j - i));
        i = j;
    }
    return tokens;
}

namespace {

// Myers' linear-space diff: find the middle snake of the shortest edit script, recurse on both
// halves. Marks which tokens of each side belong to the common subsequence.
//
// Two texts with little in common make the shortest script as long as the texts, and its search
// quadratic (a second for two unrelated 10,000-word scenes). Past a cost of about the square root
// of the length (never under 256 steps) the search stops and splits where the forward and the
// backward search came furthest, so each such search takes a bite from both ends: the script is
// then valid but may be a little longer than the shortest.
class LinearDiff {
public:
    LinearDiff(const std::vector<int>& a, const std::vector<int>& b)
        : a_(a), b_(b), keptA_(a.size(), false), keptB_(b.size(), false) {
        const std::size_t size = 2 * (a.size() + b.size()) + 3;
        forward_.assign(size, 0);
        backward_.assign(size, 0);
        costLimit_ = std::max(kMinCostLimit, int(std::sqrt(double(a.size() + b.size() + 3))));
    }

    static constexpr int kMinCostLimit = 256;

    void run() { compare(0, int(a_.size()), 0, int(b_.size())); }
    const std::vector<bool>& keptA() const { return keptA_; }
    const std::vector<bool>& keptB() const { return keptB_; }

private:
    struct Snake {
        int x = 0, y = 0, u = 0, v = 0;  // from (x, y) to (u, v), absolute
        int d = 0;
        // The search gave up: no snake, the range splits at (x, y) and, when `twoCuts`, at (u, v)
        // as well.
        bool cut = false;
        bool twoCuts = false;
    };

    void keep(int x, int y, int length) {
        for (int i = 0; i < length; ++i) {
            keptA_[x + i] = true;
            keptB_[y + i] = true;
        }
    }

    void compare(int a0, int a1, int b0, int b1) {
        // Shared ends are kept without a search.
        while (a0 < a1 && b0 < b1 && a_[a0] == b_[b0]) keep(a0++, b0++, 1);
        while (a0 < a1 && b0 < b1 && a_[a1 - 1] == b_[b1 - 1]) keep(--a1, --b1, 1);
        if (a0 == a1 || b0 == b1) return;
        const Snake s = middleSnake(a0, a1, b0, b1);
        if (s.cut) {
            compare(a0, s.x, b0, s.y);
            if (s.twoCuts) {
                compare(s.x, s.u, s.y, s.v);
                compare(s.u, a1, s.v, b1);
            } else {
                compare(s.x, a1, s.y, b1);
            }
            return;
        }
        if (s.d <= 1) {
            // One side is the other with one token more: match greedily.
            int i = a0, j = b0;
            while (i < a1 && j < b1) {
                if (a_[i] == b_[j]) keep(i++, j++, 1);
                else if (a1 - i > b1 - j) ++i;
                else ++j;
            }
            return;
        }
        compare(a0, s.x, b0, s.y);
        keep(s.x, s.y, s.u - s.x);
        compare(s.u, a1, s.v, b1);
    }

    Snake middleSnake(int a0, int a1, int b0, int b1) {
        const int n = a1 - a0;
        const int m = b1 - b0;
        const int delta = n - m;
        const bool odd = (delta & 1) != 0;
        const int offset = n + m + 1;
        int* vf = forward_.data() + offset;
        int* vb = backward_.data() + offset;
        vf[1] = 0;
        vb[1] = 0;
        const int maxD = (n + m + 1) / 2;
        for (int d = 0; d <= maxD; ++d) {
            for (int k = -d; k <= d; k += 2) {
                int x = (k == -d || (k != d && vf[k - 1] < vf[k + 1])) ? vf[k + 1] : vf[k - 1] + 1;
                int y = x - k;
                const int x0 = x, y0 = y;
                while (x < n && y < m && a_[a0 + x] == b_[b0 + y]) ++x, ++y;
                vf[k] = x;
                if (odd && k >= delta - (d - 1) && k <= delta + (d - 1) && vf[k] + vb[delta - k] >= n)
                    return {a0 + x0, b0 + y0, a0 + x, b0 + y, 2 * d - 1};
            }
            for (int k = -d; k <= d; k += 2) {
                int x = (k == -d || (k != d && vb[k - 1] < vb[k + 1])) ? vb[k + 1] : vb[k - 1] + 1;
                int y = x - k;
                const int x0 = x, y0 = y;
                while (x < n && y < m && a_[a1 - 1 - x] == b_[b1 - 1 - y]) ++x, ++y;
                vb[k] = x;
                const int kf = delta - k;
                if (!odd && kf >= -d && kf <= d && vb[k] + vf[kf] >= n)
                    return {a1 - x, b1 - y, a1 - x0, b1 - y0, 2 * d};
            }
            if (d >= costLimit_) {
                const auto ahead = furthestPoint(vf, d, n, m, false);
                const auto behind = furthestPoint(vb, d, n, m, true);
                if (ahead && behind && ahead->first <= behind->first && ahead->second <= behind->second)
                    return {a0 + ahead->first, b0 + ahead->second, a0 + behind->first, b0 + behind->second,
                            2 * d, true, true};
                if (const auto split = ahead ? ahead : behind)
                    return {a0 + split->first, b0 + split->second, 0, 0, 2 * d, true, false};
            }
        }
        return {a0, b0, a0, b0, n + m};  // not reached
    }

    // The point, relative to the range, that the forward (or the backward) search has come
    // furthest to after d steps; none when the only such point is a corner of the range (a split
    // there would not shorten the problem).
    static std::optional<std::pair<int, int>> furthestPoint(const int* v, int d, int n, int m, bool backward) {
        int best = 0;
        std::optional<std::pair<int, int>> point;
        for (int k = -d; k <= d; k += 2) {
            const int x = v[k], y = v[k] - k;
            if (x < 0 || x > n || y < 0 || y > m || x + y <= best || x + y >= n + m) continue;
            best = x + y;
            point = backward ? std::pair{n - x, m - y} : std::pair{x, y};
        }
        return point;
    }

    const std::vector<int>& a_;
    const std::vector<int>& b_;
    std::vector<bool> keptA_;
    std::vector<bool> keptB_;
    std::vector<int> forward_;
    std::vector<int> backward_;
    int costLimit_ = kMinCostLimit;
};

}  // namespace

std::vector<DiffOp> computeTokenDiff(const QStringList& a, const QStringList& b) {
    QHash<QString, int> ids;
    auto intern = [&ids](const QStringList& tokens) {
        std::vector<int> out;
        out.reserve(tokens.size());
        for (const QString& t : tokens) {
            auto it = ids.constFind(t);
            if (it == ids.constEnd()) it = ids.insert(t, int(ids.size()));
            out.push_back(it.value());
        }
        return out;
    };
    const std::vector<int> ia = intern(a);
    const std::vector<int> ib = intern(b);
    LinearDiff diff(ia, ib);
    diff.run();
    const auto& keptA = diff.keptA();
    const auto& keptB = diff.keptB();
    std::vector<DiffOp> ops;
    ops.reserve(std::max(a.size(), b.size()));
    qsizetype i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        // Deletions first, then insertions, then the next shared token.
        while (i < a.size() && !keptA[i]) ops.push_back({DiffOpType::Delete, a[i++]});
        while (j < b.size() && !keptB[j]) ops.push_back({DiffOpType::Insert, b[j++]});
        if (i < a.size() && j < b.size()) {
            ops.push_back({DiffOpType::Equal, a[i]});
            ++i;
            ++j;
        }
    }
    return ops;
}

std::vector<DiffOp> computeWordDiff(const QString& oldText, const QString& newText) {
    return computeTokenDiff(tokenizeWords(oldText), tokenizeWords(newText));
}

QFuture<std::vector<DiffOp>> computeWordDiffAsync(QString oldText, QString newText) {
    auto promise = std::make_shared<QPromise<std::vector<DiffOp>>>();
    QFuture<std::vector<DiffOp>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, a = std::move(oldText), b = std::move(newText)] {
        promise->addResult(computeWordDiff(a, b));
        promise->finish();
    });
    return future;
}

namespace {

rte::Delta buildSide(const std::vector<DiffOp>& ops, DiffOpType marked, DiffOpType left, const char* background,
                     const char* color) {
    rte::Delta delta;
    const rte::AttributeMap attributes(rte::Json{{"background", background}, {"color", color}});
    for (const DiffOp& op : ops) {
        if (op.type == left) continue;
        delta.insert(op.text, op.type == marked ? attributes : rte::AttributeMap());
    }
    if (delta.isEmpty()) delta.insert(QStringLiteral("\n"));
    return delta;
}

}  // namespace

// Documents carry colours alpha first (#AARRGGBB): the marks are the removed red and the added
// green at a fifth of full strength behind text in the full colour.
rte::Delta buildLeftDelta(const std::vector<DiffOp>& ops) {
    return buildSide(ops, DiffOpType::Delete, DiffOpType::Insert, "#33EF5350", "#EF5350");
}

rte::Delta buildRightDelta(const std::vector<DiffOp>& ops) {
    return buildSide(ops, DiffOpType::Insert, DiffOpType::Delete, "#334CAF50", "#4CAF50");
}

rte::Delta withFinalNewline(const rte::Delta& delta) {
    if (!delta.isEmpty()) {
        const rte::Operation& last = delta.last();
        if (last.isText() && last.text().endsWith(QLatin1Char('\n'))) return delta;
    }
    rte::Delta out = delta;
    out.insert(QStringLiteral("\n"));
    return out;
}

}  // namespace tessarine_studio

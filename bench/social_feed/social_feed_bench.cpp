// The discussion feed with 10,000 posts (authors, tags, counts), scrolled from top to bottom in
// steps of 120 pixels, one step per turn of the event loop that paints it; beside it, in the same
// run, a QListView over a QStandardItemModel of the same titles scrolled the same way. Reported:
// the longest and the 95th-percentile frame of each, and their ratio. The feed must stay under
// 16 ms per frame and within twice the anchor.
// Not like for like: each step of both repaints the viewport and runs one turn of the event loop,
// but the anchor draws one line of title per row, the feed whole tiles (avatar, title, writer,
// tags, votes, counts, age); the anchor is the floor of scrolling a list of this length at all.

#include "features/social/post_list_view.h"

#include "protocol/definitions/author_profile.h"

#include "list_frames.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QWindow>

#include <algorithm>
#include <vector>

using namespace tessarine_studio;
using social_bench::Frames;
using social_bench::scrollThrough;
using social_bench::waitExposed;
using tessarine_client::DiscussionPost;

namespace {

constexpr int kPosts = 10000;
constexpr int kStep = 120;

DiscussionPostList makePosts() {
    DiscussionPostList posts;
    posts.reserve(kPosts);
    const auto now = tessarine_client::DateTime::now();
    for (int i = 0; i < kPosts; ++i) {
        DiscussionPost p;
        p.authorId = tessarine_client::UuidValue::random();
        tessarine_client::AuthorProfile a;
        a.id = p.authorId;
        a.penName = "Writer " + std::to_string(i % 97);
        p.author = a;
        p.title = i % 3 ? "How do you plan a long series without losing the thread, part " + std::to_string(i)
                        : "Maps " + std::to_string(i);
        p.body = "Body";
        if (i % 2) p.tags = {"fantasy", "worldbuilding", "maps", "series", "planning"};
        p.upvotes = i % 41;
        p.downvotes = i % 7;
        p.commentCount = i % 13;
        p.createdAt = tessarine_client::DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() -
                                                                            std::int64_t(i) * 3'600'000'000LL);
        posts.push_back(std::move(p));
    }
    return posts;
}


// Lays the whole list out first (the batched layout runs over several turns), then scrolls.
void settleLayout(QAbstractScrollArea& view) {
    int last = -1;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        QApplication::processEvents();
        const int max = view.verticalScrollBar()->maximum();
        if (max == last && max > 0) break;
        last = max;
    }
}



Frames lastFeed;
Frames lastAnchor;

void BM_Feed_10000_Posts_Scrolled(benchmark::State& state) {
    const DiscussionPostList posts = makePosts();
    for (auto _ : state) {
        PostListView view;
        view.resize(340, 800);
        view.postModel()->setPosts(posts);
        view.show();
        waitExposed(view);
        settleLayout(view);
        lastFeed = scrollThrough(view, kStep);
        state.SetIterationTime(lastFeed.p95 / 1000.0);
        state.counters["frames"] = lastFeed.count;
        state.counters["longest_ms"] = lastFeed.longest;
        state.counters["over_16ms"] = lastFeed.over16;
    }
}

void BM_Anchor_QListView_10000_Titles_Scrolled(benchmark::State& state) {
    const DiscussionPostList posts = makePosts();
    for (auto _ : state) {
        QStandardItemModel model;
        for (const auto& p : posts) model.appendRow(new QStandardItem(QString::fromStdString(p.title)));
        QListView view;
        view.setModel(&model);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(340, 800);
        view.show();
        waitExposed(view);
        settleLayout(view);
        lastAnchor = scrollThrough(view, kStep);
        state.SetIterationTime(lastAnchor.p95 / 1000.0);
        state.counters["frames"] = lastAnchor.count;
        state.counters["longest_ms"] = lastAnchor.longest;
        state.counters["over_16ms"] = lastAnchor.over16;
    }
    state.counters["feed_p95_ms"] = lastFeed.p95;
    state.counters["feed_longest_ms"] = lastFeed.longest;
    state.counters["feed_to_anchor_p95"] = lastAnchor.p95 > 0 ? lastFeed.p95 / lastAnchor.p95 : 0;
}

}  // namespace

BENCHMARK(BM_Feed_10000_Posts_Scrolled)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Anchor_QListView_10000_Titles_Scrolled)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

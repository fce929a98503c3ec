// Community discussions: every post and comment waits for a moderator before anyone else sees it.
// The public lists hold approved records only; an author sees their own in every state; only
// moderators list the queues and approve or reject. Votes are one per author and target and the
// counts are made from them; comment counts from the approved comments.

#include "data/data_service_impl.h"

#include "protocol/date_time.h"
#include "protocol/uuid_value.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace tessarine_server::data {

using tessarine_client::UuidValue;

namespace {

// A call to getPosts answers at most this many posts; a caller reaches the next ones by raising
// "offset".
constexpr std::int64_t kPageSize = 50;
constexpr qsizetype kMaxTitle = 200;
constexpr qsizetype kMaxBody = 20000;
constexpr std::size_t kMaxTags = 20;
constexpr qsizetype kMaxTag = 40;

// A record without a status counts as pending, not as approved: it stays out of the public lists
// and turns up in the moderators' queue.
bool approved(const StoredRecord& r) { return r.body.value("status", std::string()) == "approved"; }
bool pending(const StoredRecord& r) { return r.body.value("status", std::string("pending")) == "pending"; }

// Characters as an author counts them (code points, not bytes).
qsizetype lengthOf(const QString& text) { return static_cast<qsizetype>(text.toUcs4().size()); }

// Checks run on the trimmed text, so a title or body made of spaces alone counts as empty and is
// refused.
QString trimmedText(const std::string& text) { return QString::fromStdString(text).trimmed(); }

std::int64_t createdMicros(const StoredRecord& r) { return microsOf(r.body, "createdAt"); }

void oldestFirst(std::vector<StoredRecord>& records) {
    // The sort is stable, so records with the same time keep the order the store listed them in. A
    // record without a readable time comes first.
    std::stable_sort(records.begin(), records.end(),
                     [](const StoredRecord& a, const StoredRecord& b) { return createdMicros(a) < createdMicros(b); });
}

// Returns the trimmed text, and that is what gets stored; spaces around it do not count towards
// the limit. `what` starts the error sentence, as in "A post has 1 to 20,000 characters."
std::string checkedBody(const std::string& raw, const char* what) {
    const QString body = trimmedText(raw);
    if (body.isEmpty() || lengthOf(body) > kMaxBody)
        throw ApiError(400, std::string(what) + " has 1 to 20,000 characters.");
    return body.toStdString();
}

}  // namespace

std::vector<StoredRecord> newestFirst(std::vector<StoredRecord> records) {
    // Reversing first is what puts the later-stored first among equal times, since the stable sort
    // leaves ties alone. Stored A (time 5), B (5), C (9) becomes C, B, A; without the reversal it
    // would end as C, A, B.
    std::reverse(records.begin(), records.end());
    std::stable_sort(records.begin(), records.end(), [](const StoredRecord& a, const StoredRecord& b) {
        return microsOf(a.body, "createdAt") > microsOf(b.body, "createdAt");
    });
    return records;
}

std::int64_t microsOf(const Json& body, const char* key) {
    const auto it = body.find(key);
    // The smallest value sorts as older than any real time, so such a record ends up last in
    // newestFirst and first in oldestFirst.
    if (it == body.end() || !it->is_string()) return std::numeric_limits<std::int64_t>::min();
    try {
        return tessarine_client::DateTime::parse(it->get_ref<const std::string&>()).microsecondsSinceEpoch();
    } catch (const std::exception&) {
        // A string that does not parse is treated like a missing one, so one bad record does not
        // fail a whole listing.
        return std::numeric_limits<std::int64_t>::min();
    }
}

bool DataServiceImpl::isModerator(const std::string& authorId) const {
    const auto profile = store_.get(authorId);
    // An unknown id, a record of another class and a flag that is not a boolean all read as "not a
    // moderator".
    return profile && profile->className == "AuthorProfile" && flagOf(profile->body, "isModerator");
}

void DataServiceImpl::setModerator(const std::string& authorId, bool value) {
    auto profile = store_.get(authorId);
    if (!profile || profile->className != "AuthorProfile") throw std::invalid_argument("No such author");
    profile->body["isModerator"] = value;
    profile->body["updatedAt"] = now();
    store_.put(*profile);
}

void DataServiceImpl::registerDiscussion() {
    // The record as answered: with its writer's public profile nested.
    auto withAuthor = [this](const StoredRecord& r, const Session& viewer) {
        // Works on a copy, so the nested profile goes into the answer alone and is not written
        // back to the store. When the writer's profile is gone, the record is answered without
        // "author".
        Json body = r.body;
        if (const auto writer = store_.get(r.body.value("authorId", std::string()));
            writer && writer->className == "AuthorProfile")
            body["author"] = publicProfile(writer->body, viewer);
        return body;
    };
    // The handlers run long after this method has returned, so they capture these local helpers by
    // value; a reference to one would dangle.
    auto answerAll = [withAuthor](const std::vector<StoredRecord>& records, const Session& viewer) {
        Json out = Json::array();
        for (const auto& r : records) out.push_back(withAuthor(r, viewer));
        return out;
    };
    // A post the caller may see: approved, their own, or any to a moderator. 404 otherwise, so
    // that nothing tells a pending post of someone else from a missing one.
    auto visiblePost = [this](const std::string& id, const Session& s) {
        auto post = store_.get(id);
        if (!post || post->className != "DiscussionPost" ||
            !(approved(*post) || post->owner == s.authorId || isModerator(s.authorId)))
            throw ApiError(404, "Not found");
        return *post;
    };
    // Checks existence and class only. Callers see to the rest: voting also asks for an approved
    // target, while a moderator's decision takes a record in any state.
    auto recordOf = [this](const std::string& id, const char* className) {
        auto r = store_.get(id);
        if (!r || r->className != className) throw ApiError(404, "Not found");
        return *r;
    };
    // The post's approved comments, counted anew.
    auto recountComments = [this](StoredRecord post) {
        // Counting anew instead of adding one keeps the number right when a decision is repeated
        // or reversed: approving the same comment twice still counts it once.
        std::int64_t count = 0;
        for (const auto& c : store_.listBy("DiscussionComment", "postId", post.id)) count += approved(c) ? 1 : 0;
        post.body["commentCount"] = count;
        store_.put(post);
    };

    add("discussion", "getPosts", [this, answerAll](Call& c) {
        const std::string tag = c.text("tag");
        // A null tag means no filter, while an empty string is looked up as a tag of its own. For
        // the search, both null and empty mean no filter.
        const bool byTag = !c.isNull("tag");
        const QString search = QString::fromStdString(c.text("search"));
        const bool bySearch = !c.isNull("search") && !search.isEmpty();
        std::vector<StoredRecord> posts;
        for (auto& p : store_.listByClass("DiscussionPost")) {
            if (!approved(p)) continue;
            if (byTag) {
                // A tag must match whole and in the same case, unlike the search below, which
                // finds part of a title or body in any case.
                const Json& tags = p.body.value("tags", Json::array());
                if (!tags.is_array() || std::find(tags.begin(), tags.end(), Json(tag)) == tags.end()) continue;
            }
            if (bySearch && !QString::fromStdString(p.body.value("title", std::string())).contains(search, Qt::CaseInsensitive) &&
                !QString::fromStdString(p.body.value("body", std::string())).contains(search, Qt::CaseInsensitive))
                continue;
            posts.push_back(std::move(p));
        }
        posts = newestFirst(std::move(posts));
        // A negative offset starts at the first post.
        const auto offset = std::max<std::int64_t>(0, c.integer("offset"));
        std::vector<StoredRecord> page;
        // With 120 posts, offset 100 gives the last 20 and offset 120 an empty list. The size is
        // compared first, so a huge offset ends the loop before `offset + kPageSize` is computed
        // and could overflow.
        for (auto i = offset; i < static_cast<std::int64_t>(posts.size()) && i < offset + kPageSize; ++i)
            page.push_back(std::move(posts[static_cast<std::size_t>(i)]));
        return answerAll(page, c.session);
    });

    add("discussion", "getComments", [this, visiblePost, answerAll](Call& c) {
        // Goes through visiblePost first, so the comments of a hidden post answer 404 just as the
        // post itself does.
        const StoredRecord post = visiblePost(c.text("postId"), c.session);
        auto comments = store_.listBy("DiscussionComment", "postId", post.id);
        // Unapproved comments are left out for everyone here, their own writer and moderators
        // included.
        std::erase_if(comments, [](const StoredRecord& r) { return !approved(r); });
        oldestFirst(comments);
        return answerAll(comments, c.session);
    });

    // The caller's own, in every state (the author argument is the caller's, checked before).
    add("discussion", "getMyPosts", [this, answerAll](Call& c) {
        auto posts = store_.listByOwner("DiscussionPost", c.author());
        posts = newestFirst(std::move(posts));
        return answerAll(posts, c.session);
    });
    add("discussion", "getMyVotes", [this](Call& c) {
        Json out = Json::array();
        // Votes go out as stored, without a nested profile, since they are all the caller's own.
        for (const auto& v : store_.listByOwner("DiscussionVote", c.author())) out.push_back(v.body);
        return out;
    });

    add("discussion", "createPost", [this, withAuthor](Call& c) {
        const QString title = trimmedText(c.text("title"));
        if (title.isEmpty() || lengthOf(title) > kMaxTitle) throw ApiError(400, "A title has 1 to 200 characters.");
        const std::string body = checkedBody(c.text("body"), "A post");
        const Json& tags = c.arg("tags");
        // Tags are limited in number and length but otherwise kept as sent: not trimmed, and
        // duplicates stay.
        if (tags.size() > kMaxTags) throw ApiError(400, "A post has at most 20 tags.");
        for (const auto& t : tags)
            if (lengthOf(QString::fromStdString(t.get<std::string>())) > kMaxTag)
                throw ApiError(400, "A tag has at most 40 characters.");
        // One stamp serves both times, so a new post has equal "createdAt" and "updatedAt".
        const auto stamp = now();
        Json record = {{"__className__", "DiscussionPost"},
                       {"id", UuidValue::random().toString()},
                       {"authorId", c.author()},
                       {"title", title.toStdString()},
                       {"body", body},
                       {"status", "pending"},
                       {"tags", tags},
                       {"upvotes", 0},
                       {"downvotes", 0},
                       {"commentCount", 0},
                       {"createdAt", stamp},
                       {"updatedAt", stamp}};
        // The id is copied out before `record` is moved from, because a braced list is evaluated
        // from left to right. Keep the body after the id here.
        StoredRecord stored{record.at("id").get<std::string>(), "DiscussionPost", c.author(), {}, std::move(record)};
        store_.put(stored);
        return withAuthor(stored, c.session);
    });

    add("discussion", "createComment", [this, visiblePost, withAuthor](Call& c) {
        const StoredRecord post = visiblePost(c.text("postId"), c.session);
        // A writer or moderator can get past visiblePost with an unapproved post, so the status
        // needs its own check. They can already see the post, hence 400 and not 404.
        if (!approved(post)) throw ApiError(400, "Comments open once the post is approved.");
        if (!c.isNull("parentCommentId")) {
            const auto parent = store_.get(c.text("parentCommentId"));
            // Ties a reply to the same post, so a thread cannot reach across into another post's
            // comments.
            if (!parent || parent->className != "DiscussionComment" ||
                parent->body.value("postId", std::string()) != post.id)
                throw ApiError(400, "The comment answered is not one of this post's.");
        }
        const std::string body = checkedBody(c.text("body"), "A comment");
        const auto stamp = now();
        Json record = {{"__className__", "DiscussionComment"},
                       {"id", UuidValue::random().toString()},
                       {"postId", post.id},
                       {"authorId", c.author()},
                       {"body", body},
                       {"status", "pending"},
                       {"upvotes", 0},
                       {"downvotes", 0},
                       {"createdAt", stamp},
                       {"updatedAt", stamp}};
        // The key is present on replies only; a top-level comment is stored without it. The post's
        // "commentCount" stays as it is, since the new comment is still pending.
        if (!c.isNull("parentCommentId")) record["parentCommentId"] = c.text("parentCommentId");
        StoredRecord stored{record.at("id").get<std::string>(), "DiscussionComment", c.author(), {}, std::move(record)};
        store_.put(stored);
        return withAuthor(stored, c.session);
    });

    // One vote per author and target: the opposite value replaces it, the same value again
    // withdraws it. The target's counts are made from its votes.
    auto vote = [this](Call& c, StoredRecord target, const char* targetType) -> Json {
        const std::int64_t value = c.integer("value");
        // Zero is refused too: a vote is withdrawn by sending its value again, not by sending 0.
        if (!c.arg("value").is_number_integer() || (value != 1 && value != -1))
            throw ApiError(400, "A vote is 1 or -1.");
        // An unapproved target answers like a missing one, even to its own writer.
        if (!approved(target)) throw ApiError(404, "Not found");
        std::optional<StoredRecord> mine;
        // The caller's earlier vote is looked up among the target's votes; which of the three
        // branches below runs depends on it. After a 1, another 1 removes the vote, while a -1
        // changes it in place under the same id.
        for (auto& v : store_.listBy("DiscussionVote", "targetId", target.id))
            if (v.owner == c.author()) mine = std::move(v);
        if (mine && intOf(mine->body, "value") == value) {
            store_.remove(mine->id);
        } else if (mine) {
            mine->body["value"] = value;
            store_.put(*mine);
        } else {
            const std::string id = UuidValue::random().toString();
            store_.put({id, "DiscussionVote", c.author(), {},
                        Json{{"__className__", "DiscussionVote"},
                             {"id", id},
                             {"authorId", c.author()},
                             {"targetId", target.id},
                             {"targetType", targetType},
                             {"value", value},
                             {"createdAt", now()}}});
        }
        // Counted after the vote is stored or removed, so the change is included: votes of 1, 1
        // and -1 give 2 up and 1 down.
        std::int64_t up = 0;
        std::int64_t down = 0;
        for (const auto& v : store_.listBy("DiscussionVote", "targetId", target.id))
            (intOf(v.body, "value") > 0 ? up : down) += 1;
        // Only the two counts change on the target; its "updatedAt" is left alone.
        target.body["upvotes"] = up;
        target.body["downvotes"] = down;
        store_.put(target);
        return nullptr;
    };
    add("discussion", "votePost", [vote, recordOf](Call& c) {
        return vote(c, recordOf(c.text("postId"), "DiscussionPost"), "post");
    });
    add("discussion", "voteComment", [vote, recordOf](Call& c) {
        return vote(c, recordOf(c.text("commentId"), "DiscussionComment"), "comment");
    });

    // The queues, oldest first; the rule lets moderators alone this far.
    auto queue = [this, answerAll](const char* className) {
        // The returned handler keeps the bare `className` pointer, so callers must pass a string
        // that lives as long as the handler, such as a literal.
        return [this, answerAll, className](Call& c) {
            auto records = store_.listByClass(className);
            std::erase_if(records, [](const StoredRecord& r) { return !pending(r); });
            oldestFirst(records);
            return answerAll(records, c.session);
        };
    };
    add("discussion", "getPendingPosts", queue("DiscussionPost"));
    add("discussion", "getPendingComments", queue("DiscussionComment"));

    // Deciding records who decided and when; an approved comment counts on its post.
    auto decide = [this, recordOf, recountComments](Call& c, const char* className, const std::string& id,
                                                    const char* status) -> Json {
        // Any current state is accepted, so a moderator can approve what was rejected or reject
        // what was approved.
        StoredRecord r = recordOf(id, className);
        r.body["status"] = status;
        r.body["updatedAt"] = now();
        // Only an approved post carries these two fields. Rejecting it later removes them, so they
        // never remain on a post that is no longer approved.
        if (r.className == "DiscussionPost" && std::string(status) == "approved") {
            r.body["approvedAt"] = now();
            r.body["approvedById"] = c.author();
        } else {
            r.body.erase("approvedAt");
            r.body.erase("approvedById");
        }
        // Must come before the recount, which reads the comments back from the store. With two
        // approved comments, approving a third gives 3, and rejecting it afterwards gives 2 again.
        store_.put(r);
        if (r.className == "DiscussionComment")
            if (auto post = store_.get(r.body.value("postId", std::string())); post && post->className == "DiscussionPost")
                recountComments(*post);
        return nullptr;
    };
    add("discussion", "approvePost",
        [decide](Call& c) { return decide(c, "DiscussionPost", c.text("postId"), "approved"); });
    // Rejecting keeps the record and changes its status, so the writer still finds the post
    // through getMyPosts.
    add("discussion", "rejectPost", [decide](Call& c) { return decide(c, "DiscussionPost", c.text("postId"), "rejected"); });
    add("discussion", "approveComment",
        [decide](Call& c) { return decide(c, "DiscussionComment", c.text("commentId"), "approved"); });
    add("discussion", "rejectComment",
        [decide](Call& c) { return decide(c, "DiscussionComment", c.text("commentId"), "rejected"); });
}

}  // namespace tessarine_server::data

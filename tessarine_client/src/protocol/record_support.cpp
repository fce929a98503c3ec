/*
 * Owns records through untyped pointers and turns them to and from JSON. Box and RecordList hold
 * these erased holders, which copy, destroy, decode and encode through a ValueOps table, so the
 * same compiled code serves every record type. Decoding a list hands each new record to the
 * holder, which owns it from then on. A generated toJson calls startObject first, then the put
 * functions append fields through the pointer it hands out. A per-thread depth count bounds
 * recursive decoding.
 */
#include "protocol/record_support.h"

#include <stdexcept>

namespace tessarine_client {
namespace detail {

// An empty box may have a null table, so the table is used only when there is a value.
ErasedBox::ErasedBox(const ErasedBox& other)
    : ptr_(other.ptr_ ? other.ops_->copy(other.ptr_) : nullptr), ops_(other.ops_) {}

ErasedBox& ErasedBox::operator=(const ErasedBox& other) {
    if (this != &other) {
        // Copying before touching this box means a copy that throws leaves the old value in place.
        ErasedBox copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ErasedBox& ErasedBox::operator=(ErasedBox&& other) noexcept {
    if (this != &other) {
        // Must come before ops_ is overwritten: the old value has to be destroyed by its own
        // table.
        reset();
        ptr_ = std::exchange(other.ptr_, nullptr);
        ops_ = other.ops_;
    }
    return *this;
}

// Needs a non-null ptr_; the callers check that.
void ErasedBox::release() noexcept {
    ops_->destroy(ptr_);
    ptr_ = nullptr;
}

ErasedList::ErasedList(const ErasedList& other) : ops_(other.ops_) {
    // With the space reserved, push_back cannot throw and lose a value just copied; only the copy
    // itself can fail.
    items_.reserve(other.items_.size());
    try {
        for (void* p : other.items_) items_.push_back(ops_->copy(p));
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the copies made so far are
        // freed here.
        clear();
        throw;
    }
}

ErasedList& ErasedList::operator=(const ErasedList& other) {
    if (this != &other) {
        ErasedList copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ErasedList& ErasedList::operator=(ErasedList&& other) noexcept {
    if (this != &other) {
        // The vector holds raw pointers and would drop them without destroying the records.
        clear();
        items_ = std::move(other.items_);
        other.items_.clear();
        ops_ = other.ops_;
    }
    return *this;
}

void ErasedList::clear() noexcept {
    for (void* p : items_) ops_->destroy(p);
    items_.clear();
}

void ErasedList::insert(std::size_t index, void* p, const ValueOps* ops) {
    try {
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), p);
    } catch (...) {
        // Uses the parameter, since ops_ may still be null in a list that has never held a value.
        ops->destroy(p);
        throw;
    }
    ops_ = ops;
}

void ErasedList::erase(std::size_t first, std::size_t last) noexcept {
    // The range is half-open and unchecked: erase(1, 3) on five items destroys items 1 and 2 and
    // leaves three.
    for (std::size_t i = first; i < last; ++i) ops_->destroy(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(first),
                 items_.begin() + static_cast<std::ptrdiff_t>(last));
}

void* ErasedList::at(std::size_t i) const {
    if (i >= items_.size())
        throw std::out_of_range("RecordList index " + std::to_string(i) + " out of range (size " +
                                std::to_string(items_.size()) + ")");
    return items_[i];
}

}  // namespace detail

namespace codec {

namespace {
// One count per thread, so decoding on one thread does not use up another's depth.
thread_local int nestingDepth = 0;
}  // namespace

NestingGuard::NestingGuard() {
    // Checked before counting, because a throwing constructor gets no matching destructor call.
    // With a limit of 512, the 512th nested guard succeeds and the 513th throws.
    if (nestingDepth >= kMaxDepth)
        throw RangeError("Records nest deeper than " + std::to_string(kMaxDepth) + " levels");
    ++nestingDepth;
}

NestingGuard::~NestingGuard() { --nestingDepth; }

// The match is exact, and readEnumField casts the index straight to the enumeration, so the names
// must stand in the order of the enumerators' values, starting at 0.
std::size_t readEnumIndex(const Json& v, const std::string_view* names, std::size_t count, std::string_view className) {
    if (!v.is_string())
        throw TypeError("Expected String (a name of " + std::string(className) + ") but got " +
                        std::string(jsonKindName(v)));
    const std::string& text = v.get_ref<const std::string&>();
    for (std::size_t i = 0; i < count; ++i)
        if (names[i] == text) return i;
    throw ArgumentError("Value \"" + text + "\" cannot be converted to \"" + std::string(className) + "\"");
}

void putJson(Json::object_t& o, std::string_view key, Json&& value) {
    // Appends without searching for an equal key, so callers must write each key once.
    o.emplace_back(std::string(key), std::move(value));
}
void putString(Json::object_t& o, std::string_view key, const std::string& value) {
    o.emplace_back(std::string(key), value);
}
void putInt(Json::object_t& o, std::string_view key, std::int64_t value) { o.emplace_back(std::string(key), value); }
void putDouble(Json::object_t& o, std::string_view key, double value) { o.emplace_back(std::string(key), value); }
void putBool(Json::object_t& o, std::string_view key, bool value) { o.emplace_back(std::string(key), value); }
void putUuid(Json::object_t& o, std::string_view key, const UuidValue& value) {
    o.emplace_back(std::string(key), value.toString());
}
void putDateTime(Json::object_t& o, std::string_view key, const DateTime& value) {
    o.emplace_back(std::string(key), value.toIso8601Utc());
}
void putBytes(Json::object_t& o, std::string_view key, const QByteArray& value) {
    o.emplace_back(std::string(key), encodeByteBuffer(value));
}
void putName(Json::object_t& o, std::string_view key, std::string_view name) {
    o.emplace_back(std::string(key), std::string(name));
}
void putStrings(Json::object_t& o, std::string_view key, const std::vector<std::string>& value) {
    o.emplace_back(std::string(key), Json(value));
}
void putInts(Json::object_t& o, std::string_view key, const std::vector<std::int64_t>& value) {
    o.emplace_back(std::string(key), Json(value));
}

Json startObject(std::string_view className, std::size_t fieldCount, Json::object_t*& obj) {
    Json out(Json::value_t::object);
    // The object lives on the heap, so this pointer stays valid when the Json is returned or
    // moved, until that Json is destroyed or reassigned.
    obj = &out.get_ref<Json::object_t&>();
    // One extra slot for the class name: three fields reserve four entries.
    obj->reserve(fieldCount + 1);
    obj->emplace_back("__className__", std::string(className));
    return out;
}

Json encodeStringMap(const StringMap& map) {
    Json out(Json::value_t::object);
    auto& obj = out.get_ref<Json::object_t&>();
    obj.reserve(map.size());
    for (const auto& [k, v] : map) obj.emplace_back(k, v);
    return out;
}

// Class "E" with fields a = "1" and b = "2" gives "E(a: 1, b: 2)"; no fields give "E()". Values
// are not quoted or escaped.
std::string textForm(std::string_view className,
                     std::initializer_list<std::pair<std::string_view, std::string>> fields) {
    std::string out(className);
    out += '(';
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first) out += ", ";
        first = false;
        out += name;
        out += ": ";
        out += value;
    }
    out += ')';
    return out;
}

}  // namespace codec
}  // namespace tessarine_client

namespace tessarine_client::detail {

ErasedList decodeList(const Json& json, const ValueOps* ops) {
    codec::requireArray(json, ops->className);
    ErasedList out;
    out.reserve(json.size());
    // If an element fails to decode, the exception destroys `out` and with it the records already
    // decoded.
    for (const Json& e : json) out.insert(out.size(), ops->decode(e), ops);
    return out;
}

Json encodeList(const ErasedList& list, const ValueOps* ops) {
    Json out(Json::value_t::array);
    auto& arr = out.get_ref<Json::array_t&>();
    arr.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) arr.push_back(ops->encode(list.data()[i]));
    return out;
}

}  // namespace tessarine_client::detail

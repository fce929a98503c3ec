#pragma once

// Building blocks of the generated protocol records: owning holders that work with types that are
// only declared (records nest each other in cycles), the "not given / given null" argument of
// copyWith, and the small readers and writers that the generated fromJson/toJson call.

#include "protocol/json.h"
#include "protocol/value_codec.h"

#include <any>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace tessarine_client {

// A text-to-text map that keeps the order of its keys, so that JSON reads back as it was written.
using StringMap = nlohmann::ordered_map<std::string, std::string>;

namespace detail {

// What a holder needs to do with a record it only knows as declared. Each generated record
// defines its own (in its own source file), so that the code that copies, moves, destroys,
// decodes and writes a record exists once, not in every file that holds one.
struct ValueOps {
    void* (*copy)(const void*);
    void (*destroy)(void*) noexcept;
    // A new value moved from the given one.
    void* (*adopt)(void*);
    // A new value decoded from JSON by the registry's rule for a requested record type.
    void* (*decode)(const Json&);
    Json (*encode)(const void*);
    std::string_view className;
};

// Defined for each record by the generated code; declared for each in records_fwd.h.
template <typename T>
const ValueOps* valueOps();

// The untyped core of Box: one owned value and how to copy and destroy it. Out of line, so that
// every record type does not bring its own copy of this code.
class ErasedBox {
public:
    ErasedBox() noexcept = default;
    ErasedBox(void* p, const ValueOps* ops) noexcept : ptr_(p), ops_(ops) {}
    ErasedBox(const ErasedBox& other);
    ErasedBox(ErasedBox&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)), ops_(other.ops_) {}
    ErasedBox& operator=(const ErasedBox& other);
    ErasedBox& operator=(ErasedBox&& other) noexcept;
    ~ErasedBox() {
        if (ptr_) release();
    }

    void reset() noexcept {
        if (ptr_) release();
    }
    void* get() const noexcept { return ptr_; }

private:
    void release() noexcept;

    void* ptr_ = nullptr;
    const ValueOps* ops_ = nullptr;
};

// The untyped core of RecordList: owned values in order, all of one type.
class ErasedList {
public:
    ErasedList() noexcept = default;
    ErasedList(const ErasedList& other);
    ErasedList(ErasedList&& other) noexcept : items_(std::move(other.items_)), ops_(other.ops_) {
        other.items_.clear();
    }
    ErasedList& operator=(const ErasedList& other);
    ErasedList& operator=(ErasedList&& other) noexcept;
    ~ErasedList() {
        if (!items_.empty()) clear();
    }

    std::size_t size() const noexcept { return items_.size(); }
    void reserve(std::size_t n) { items_.reserve(n); }
    void clear() noexcept;
    // Takes ownership of `p`, also when it fails.
    void insert(std::size_t index, void* p, const ValueOps* ops);
    void erase(std::size_t first, std::size_t last) noexcept;
    void* at(std::size_t i) const;
    void* const* data() const noexcept { return items_.data(); }

private:
    std::vector<void*> items_;
    const ValueOps* ops_ = nullptr;
};

// A JSON array decoded with `ops`, and the array of a list's values.
ErasedList decodeList(const Json& json, const ValueOps* ops);
Json encodeList(const ErasedList& list, const ValueOps* ops);

}  // namespace detail

// A deep-copying owner of one record. It may be empty (a nullable relation that is not set).
// Copying and destroying go through functions captured when the value was put in, so a Box of a
// type that is only declared can be copied, moved and destroyed: records hold each other in cycles
// (a Project holds Books, a Book its Project) without including each other's headers.
template <typename T>
class Box {
public:
    Box() noexcept = default;
    // Implicit, so that a record can be given where a Box of it is expected.
    Box(const T& value) : box_(detail::valueOps<T>()->copy(&value), detail::valueOps<T>()) {}  // NOLINT
    Box(T&& value) : box_(detail::valueOps<T>()->adopt(&value), detail::valueOps<T>()) {}      // NOLINT

    // A record decoded from JSON as the registry decodes a requested record type.
    static Box decode(const Json& json) {
        Box b;
        b.box_ = detail::ErasedBox(detail::valueOps<T>()->decode(json), detail::valueOps<T>());
        return b;
    }

    void reset() noexcept { box_.reset(); }
    bool has_value() const noexcept { return box_.get() != nullptr; }
    explicit operator bool() const noexcept { return box_.get() != nullptr; }
    T& operator*() { return *get(); }
    const T& operator*() const { return *get(); }
    T* operator->() { return get(); }
    const T* operator->() const { return get(); }
    T* get() { return static_cast<T*>(box_.get()); }
    const T* get() const { return static_cast<const T*>(box_.get()); }
    // The value; must not be called on an empty box.
    T& value() { return *get(); }
    const T& value() const { return *get(); }

private:
    detail::ErasedBox box_;
};

// A list of records, held by value (copying the list copies every element), usable while the
// element type is only declared. Elements are reached as T.
template <typename T>
class RecordList {
    template <typename V>
    class Iter {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::remove_const_t<V>;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;

        Iter() = default;
        explicit Iter(void* const* p) : p_(p) {}
        template <typename W>
        requires std::is_const_v<V> &&(!std::is_const_v<W>)Iter(const Iter<W>& other) : p_(other.raw()) {}  // NOLINT

        reference operator*() const { return *static_cast<V*>(*p_); }
        pointer operator->() const { return static_cast<V*>(*p_); }
        reference operator[](difference_type n) const { return *static_cast<V*>(p_[n]); }
        Iter& operator++() {
            ++p_;
            return *this;
        }
        Iter operator++(int) {
            Iter t = *this;
            ++p_;
            return t;
        }
        Iter& operator--() {
            --p_;
            return *this;
        }
        Iter operator--(int) {
            Iter t = *this;
            --p_;
            return t;
        }
        Iter& operator+=(difference_type n) {
            p_ += n;
            return *this;
        }
        Iter& operator-=(difference_type n) {
            p_ -= n;
            return *this;
        }
        friend Iter operator+(Iter a, difference_type n) { return a += n; }
        friend Iter operator+(difference_type n, Iter a) { return a += n; }
        friend Iter operator-(Iter a, difference_type n) { return a -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) { return a.p_ - b.p_; }
        friend bool operator==(const Iter& a, const Iter& b) { return a.p_ == b.p_; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.p_ <=> b.p_; }
        void* const* raw() const { return p_; }

    private:
        void* const* p_ = nullptr;
    };

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = Iter<T>;
    using const_iterator = Iter<const T>;

    RecordList() = default;
    RecordList(std::initializer_list<T> values) {
        list_.reserve(values.size());
        for (const T& v : values) push_back(v);
    }

    // A JSON array decoded element by element as the registry decodes a requested record type.
    static RecordList decode(const Json& json) {
        RecordList out;
        out.list_ = detail::decodeList(json, detail::valueOps<T>());
        return out;
    }
    Json toJson() const { return detail::encodeList(list_, detail::valueOps<T>()); }

    size_type size() const { return list_.size(); }
    bool empty() const { return list_.size() == 0; }
    void reserve(size_type n) { list_.reserve(n); }
    void clear() { list_.clear(); }

    T& operator[](size_type i) { return *static_cast<T*>(list_.data()[i]); }
    const T& operator[](size_type i) const { return *static_cast<const T*>(list_.data()[i]); }
    T& at(size_type i) { return *static_cast<T*>(list_.at(i)); }
    const T& at(size_type i) const { return *static_cast<const T*>(list_.at(i)); }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[size() - 1]; }
    const T& back() const { return (*this)[size() - 1]; }

    void push_back(const T& value) { list_.insert(size(), detail::valueOps<T>()->copy(&value), detail::valueOps<T>()); }
    void push_back(T&& value) { list_.insert(size(), detail::valueOps<T>()->adopt(&value), detail::valueOps<T>()); }
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        push_back(T(std::forward<Args>(args)...));
        return back();
    }
    iterator insert(const_iterator pos, T value) {
        const auto i = static_cast<size_type>(pos.raw() - list_.data());
        list_.insert(i, detail::valueOps<T>()->adopt(&value), detail::valueOps<T>());
        return iterator(list_.data() + i);
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        const auto i = static_cast<size_type>(first.raw() - list_.data());
        list_.erase(i, static_cast<size_type>(last.raw() - list_.data()));
        return iterator(list_.data() + i);
    }

    iterator begin() { return iterator(list_.data()); }
    iterator end() { return iterator(list_.data() + size()); }
    const_iterator begin() const { return const_iterator(list_.data()); }
    const_iterator end() const { return const_iterator(list_.data() + size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

private:
    detail::ErasedList list_;
};

// The "given null" argument of copyWith: `record.copyWith({.description = null})` clears the field.
struct Null {
    explicit constexpr Null(int) {}
};
inline constexpr Null null{0};

// A copyWith argument for a nullable field: not given (the default) keeps the old value, `null`
// clears the field, a value replaces it.
template <typename T>
class Given {
public:
    Given() = default;
    Given(Null) : given_(true) {}  // NOLINT
    template <typename U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Null> &&
             !std::is_same_v<std::remove_cvref_t<U>, Given>) Given(U&& value)
        : given_(true), value_(std::in_place, std::forward<U>(value)) {}  // NOLINT

    bool isGiven() const { return given_; }
    bool isNull() const { return given_ && !value_; }
    const std::optional<T>& value() const { return value_; }

private:
    bool given_ = false;
    std::optional<T> value_;
};

// A value of a type that belongs to a sign-in module (not one of the registry's own classes): the
// decoded value as the module gave it, and the JSON form that is written back unchanged.
struct ModuleRecord {
    std::any value;
    Json json;
};

// A record type generated from the schema: it has a class name and fromJson/toJson.
template <typename T>
concept ProtocolRecord = requires {
    T::kClassName;
    T::fromJson;
};

namespace codec {

// The JSON null that a missing key reads as.
const Json& nullJson();

// Checks that a record's JSON is an object; raises the type error otherwise.
void requireObject(const Json& v, std::string_view className);

// The text of a "__className__" entry, or nullptr when the value is no object or has no entry;
// an entry that is not a text raises a type error.
const std::string* classNameEntry(const Json& v);

// Decodes a JSON value whose "__className__" names another class than the one requested: by
// class name through the registry, then checked against the requested type (a type error when
// it does not fit). Returns an empty value when the name is unknown, so that the caller decodes
// the object as the requested type itself.
std::any decodeNamedOtherClass(const Json& v, const std::string& className, const std::type_info& requested,
                               std::string_view requestedName);

// Counts the records being decoded inside each other, so that JSON nested beyond any real record
// tree ends in a RangeError instead of exhausting the stack.
class NestingGuard {
public:
    static constexpr int kMaxDepth = 512;
    NestingGuard();
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

// A nested record: the registry's decoding by requested type (class name first, then fromJson).
template <ProtocolRecord T>
T decodeRecord(const Json& v) {
    NestingGuard guard;
    if (const std::string* name = classNameEntry(v); name && *name != T::kClassName) {
        std::any other = decodeNamedOtherClass(v, *name, typeid(T), T::kClassName);
        if (other.has_value()) return std::move(*std::any_cast<T>(&other));
    }
    return T::fromJson(v);
}

void requireArray(const Json& v, std::string_view elementName);

std::vector<std::string> decodeStringList(const Json& v);
std::vector<UuidValue> decodeUuidList(const Json& v);
std::vector<std::int64_t> decodeIntList(const Json& v);
StringMap decodeStringMap(const Json& v);
ModuleRecord decodeModuleRecord(const Json& v, std::string_view typeName);

// An enumeration value's index by its JSON name; the errors of readEnum.
std::size_t readEnumIndex(const Json& v, const std::string_view* names, std::size_t count, std::string_view className);

template <typename E>
E readEnumField(const Json& v) {
    const auto& info = EnumTraits<E>::info;
    return static_cast<E>(readEnumIndex(v, info.names.data(), info.names.size(), info.className));
}

template <typename E>
std::vector<E> decodeEnumListField(const Json& v) {
    requireArray(v, EnumTraits<E>::info.className);
    std::vector<E> out;
    out.reserve(v.size());
    for (const Json& e : v) out.push_back(readEnumField<E>(e));
    return out;
}

// The writers of a generated toJson: one call per field, out of line.
void putJson(Json::object_t& o, std::string_view key, Json&& value);
void putString(Json::object_t& o, std::string_view key, const std::string& value);
void putInt(Json::object_t& o, std::string_view key, std::int64_t value);
void putDouble(Json::object_t& o, std::string_view key, double value);
void putBool(Json::object_t& o, std::string_view key, bool value);
void putUuid(Json::object_t& o, std::string_view key, const UuidValue& value);
void putDateTime(Json::object_t& o, std::string_view key, const DateTime& value);
void putBytes(Json::object_t& o, std::string_view key, const QByteArray& value);
void putName(Json::object_t& o, std::string_view key, std::string_view name);
void putStrings(Json::object_t& o, std::string_view key, const std::vector<std::string>& value);
void putInts(Json::object_t& o, std::string_view key, const std::vector<std::int64_t>& value);

template <typename E>
void putEnum(Json::object_t& o, std::string_view key, E value) {
    putName(o, key, EnumTraits<E>::info.names.at(static_cast<std::size_t>(value)));
}

Json encodeUuidList(const std::vector<UuidValue>& list);

template <typename E>
Json encodeEnumList(const std::vector<E>& list) {
    Json out(Json::value_t::array);
    for (E e : list) out.push_back(std::string(EnumTraits<E>::info.names.at(static_cast<std::size_t>(e))));
    return out;
}

Json encodeStringMap(const StringMap& map);

// The object a generated toJson fills: "__className__" first, then its fields in order.
Json startObject(std::string_view className, std::size_t fieldCount, Json::object_t*& obj);

// "Name(field: value, ...)", the text form of a server exception.
std::string textForm(std::string_view className,
                     std::initializer_list<std::pair<std::string_view, std::string>> fields);

// The text of one value in a text form.
inline std::string textOf(const std::string& s) { return s; }
inline std::string textOf(const Json& j) { return j.is_string() ? j.get<std::string>() : dumpJson(j); }

}  // namespace codec
}  // namespace tessarine_client

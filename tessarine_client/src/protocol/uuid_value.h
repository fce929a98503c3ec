#pragma once

// UUIDs as the protocol writes them.

#include <QUuid>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tessarine_client {

// A validated UUID, always written in lower case without braces.
class UuidValue {
public:
    // The nil UUID.
    UuidValue() = default;

    // Lower-cases and validates the text; raises FormatError when it is not a valid UUID.
    static UuidValue parse(std::string_view text);
    // A new random version-4 UUID.
    static UuidValue random();
    static UuidValue fromQUuid(const QUuid& uuid) { return UuidValue(uuid); }

    std::string toString() const;
    QUuid toQUuid() const { return uuid_; }
    bool isNil() const { return uuid_.isNull(); }

    friend bool operator==(const UuidValue&, const UuidValue&) = default;
    friend bool operator<(const UuidValue& a, const UuidValue& b) { return a.uuid_ < b.uuid_; }

private:
    explicit UuidValue(const QUuid& uuid) : uuid_(uuid) {}
    QUuid uuid_;
};

}  // namespace tessarine_client

template <>
struct std::hash<tessarine_client::UuidValue> {
    std::size_t operator()(const tessarine_client::UuidValue& u) const noexcept {
        return static_cast<std::size_t>(qHash(u.toQUuid()));
    }
};

#pragma once

// Which decoding error a call raised, and its message: the tables of the value and registry
// tests compare both.
#include "protocol/errors.h"

#include <functional>
#include <string>
#include <utility>

namespace tessarine_client::test_support {

enum class Kind { none, type, format, argument, range, typeNotFound };

inline std::pair<Kind, std::string> raised(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const TypeError& e) {
        return {Kind::type, e.what()};
    } catch (const FormatError& e) {
        return {Kind::format, e.what()};
    } catch (const ArgumentError& e) {
        return {Kind::argument, e.what()};
    } catch (const RangeError& e) {
        return {Kind::range, e.what()};
    } catch (const TypeNotFoundError& e) {
        return {Kind::typeNotFound, e.what()};
    }
    return {Kind::none, {}};
}

}  // namespace tessarine_client::test_support

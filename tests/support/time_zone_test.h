#pragma once

// A test that runs in a time zone of its choosing: `inZone("Asia/Tokyo")` sets it for the rest
// of the test, and the zone before comes back when the test ends.

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

namespace tessarine_testing {

class TimeZoneTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (!changed_) return;
        if (saved_) qputenv("TZ", *saved_);
        else qunsetenv("TZ");
        tzset();
    }
    void inZone(const char* zone) {
        if (!changed_ && qEnvironmentVariableIsSet("TZ")) saved_ = qgetenv("TZ");
        changed_ = true;
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool changed_ = false;
    std::optional<QByteArray> saved_;
};

}  // namespace tessarine_testing

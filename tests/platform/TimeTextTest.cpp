/*
 * Checks the texts made from Unix times, and that the system clock agrees with std::time. The
 * texts show local time, so the fixture sets TZ to UTC before each test, and a test may switch to
 * another zone. TZ belongs to the whole process, so it is restored afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/TimeText.h"

namespace tolmi {
namespace {

// Runs a test in one time zone and puts the old one back.
class TimeTextTest : public ::testing::Test {
  protected:
    void SetUp() override { UseZone("UTC"); }
    void TearDown() override {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    void UseZone(const char* zone) {
        // Only the first call saves TZ; a second call within a test would otherwise save "UTC" as
        // the old value. An empty old_ means TZ was not set.
        if (!saved_) {
            if (const char* tz = std::getenv("TZ")) old_ = tz;
            saved_ = true;
        }
        setenv("TZ", zone, 1);
        tzset();
    }

  private:
    bool saved_ = false;
    std::optional<std::string> old_;
};

TEST_F(TimeTextTest, SnapshotTime) {
    EXPECT_EQ(SnapshotTimeText(805712707), "95/07/14 09:05:07");
    EXPECT_EQ(SnapshotTimeText(0), "70/01/01 00:00:00");
    EXPECT_EQ(SnapshotTimeText(1709424479), "24/03/03 00:07:59");  // 7 minutes past midnight
    EXPECT_EQ(SnapshotTimeText(946684799), "99/12/31 23:59:59");
    EXPECT_EQ(SnapshotTimeText(946684800), "00/01/01 00:00:00");
}

TEST_F(TimeTextTest, RunTime) {
    // The time is 00:07:59: seconds are dropped, not rounded.
    EXPECT_EQ(RunTimeText(1709424479), "03/03(Sun) 00:07");
    EXPECT_EQ(RunTimeText(0), "01/01(Thu) 00:00");
    const char* days[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    for (int d = 0; d < 7; ++d) {
        std::string text = RunTimeText(d * 86400 + 13 * 3600 + 5 * 60);
        EXPECT_EQ(text.substr(5, 5), std::string("(") + days[d] + ")") << text;
        EXPECT_EQ(text.substr(11), "13:05");
    }
}

TEST_F(TimeTextTest, UsesTheLocalTimeZone) {
    // POSIX zone offsets count westwards, so "JST-9" is nine hours ahead of UTC.
    UseZone("JST-9");
    EXPECT_EQ(SnapshotTimeText(805712707), "95/07/14 18:05:07");
    EXPECT_EQ(RunTimeText(1709424479 - 9 * 3600), "03/03(Sun) 00:07");
}

TEST_F(TimeTextTest, SystemClockIsNow) {
    std::int64_t before = std::time(nullptr);
    std::int64_t now = SystemClock().Now();
    EXPECT_GE(now, before);
    // The clock is read again here, so a second that ticks over during the test does no harm.
    EXPECT_LE(now, std::time(nullptr));
}

}  // namespace
}  // namespace tolmi

// A line of two parts reads as the one line joined, on the console and in a capture.

#include <gtest/gtest.h>

#include "platform/log/log.h"

namespace rd::log {
namespace {

TEST(LogTest, ALineOfTwoPartsIsTheJoinedLine) {
  {
    LogCapture capture;
    Info("hitInfo : ", "AimTarget");
    Info("", "");
    EXPECT_EQ(capture.info, (std::vector<std::string>{"hitInfo : AimTarget", ""}));
  }
  testing::internal::CaptureStdout();
  Info("hitInfo : ", "Hitbox");
  Info("[Died]");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hitInfo : Hitbox\n[Died]\n");
}

}  // namespace
}  // namespace rd::log

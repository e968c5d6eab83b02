#include <gtest/gtest.h>

#include "platform/base/log.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Informational lines would drown the test report; warnings and errors still show.
  engine::SetLogQuiet(true);
  return RUN_ALL_TESTS();
}

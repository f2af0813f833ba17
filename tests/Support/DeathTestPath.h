#pragma once
// A temporary file name that a test and its death-test children agree on, whichever
// style the children run in: a "threadsafe" child starts the binary anew and computes
// the name again, so nothing in it may differ between the processes (a time-based
// seed did). It is unique to the test's process, so parallel runs never share it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <string>

inline std::filesystem::path DeathTestSharedPath(const char* stem)
{
  const pid_t owner = ::testing::internal::InDeathTestChild() ? ::getppid() : ::getpid();
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::temp_directory_path() /
         (std::string(stem) + "-" + info->name() + "-" + std::to_string(owner) + ".txt");
}

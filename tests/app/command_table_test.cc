#include <set>

#include <gtest/gtest.h>

#include "app/registry.h"

namespace tarvo {
namespace {

// Two entries with one name would make the second unreachable.
TEST(CommandTable, NamesAreUniqueAndLowerSnakeCase) {
  std::set<std::string_view> seen;
  for (const Command& c : command_table()) {
    EXPECT_TRUE(seen.insert(c.name).second) << c.name;
    for (char ch : c.name) EXPECT_TRUE((ch >= 'a' && ch <= 'z') || ch == '_') << c.name;
  }
}

}  // namespace
}  // namespace tarvo

#include "platform/core/textfields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::splitFields;

TEST(TextFields, EverySeparatorStartsAField) {
  struct Case {
    std::string text;
    char sep;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"", '\t', {""}},  // an empty row still has its one field
      {"a", '\t', {"a"}},
      {"a\tb", '\t', {"a", "b"}},
      {"a\t", '\t', {"a", ""}},  // the trailing separator keeps an empty last field
      {"\t", '\t', {"", ""}},
      {"\ta\t\tb", '\t', {"", "a", "", "b"}},
      // A map file row: colons cut, the tab is text of a field.
      {"1:STREETS\tX::7:", ':', {"1", "STREETS\tX", "", "7", ""}},
      {std::string("a\0b", 3), '\t', {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitFields(c.text, c.sep), c.fields) << "row: " << c.text;
  EXPECT_EQ(splitFields("x\ty:z"), (std::vector<std::string>{"x", "y:z"})) << "tab by default";
}

}  // namespace

// What the prompts keep: the entry just made, cut to its buffer, and the
// file name entered last, which only a file name's entry replaces.
#include <gtest/gtest.h>

#include <string>

#include "viewer/entry_texts.h"

namespace {

TEST(EntryTexts, TakenTextsAndTheLastFileName) {
    viewer::entry_texts e;
    EXPECT_STREQ(e.last_file_name(), "");
    EXPECT_STREQ(e.take("needle", false), "needle");
    EXPECT_STREQ(e.last_file_name(), "") << "a search's text is no file name";
    EXPECT_STREQ(e.take("out.txt", true), "out.txt");
    EXPECT_STREQ(e.last_file_name(), "out.txt");
    EXPECT_STREQ(e.take("", false), "");
    EXPECT_STREQ(e.last_file_name(), "out.txt");

    const std::string longest(viewer::entry_texts::most, 'a');
    EXPECT_EQ(std::string(e.take(longest + "bc", true)), longest);
    EXPECT_EQ(std::string(e.last_file_name()), longest);
    e.set_last_file_name((longest + "z").c_str());
    EXPECT_EQ(std::string(e.last_file_name()), longest);
}

} // namespace

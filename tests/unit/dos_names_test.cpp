/* dos_names_test.cpp - names that differ only by case.  Whichever
   spelling a program asks for, it gets the same file of the folder: the
   only match, or with several the smallest in byte order, said once on
   standard error with every twin named. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "test_support.h"

namespace {

struct TwinCase {
    const char* name;
    std::vector<std::string> files;   /* in the folder */
    const char* asked;
    const char* chosen;               /* "" for the name as asked */
    bool said;
};

class DosNames : public ::testing::TestWithParam<TwinCase> {};

TEST_P(DosNames, EverySpellingFindsTheSameFile) {
    const TwinCase& c = GetParam();
    TempFolder dir;
    for (const std::string& f : c.files) write_bytes(dir.file(f), {1, 2, 3});
    testing::internal::CaptureStderr();
    std::string got = pc_dos_resolve_name(dir.file(c.asked).c_str());
    std::string again = pc_dos_resolve_name(dir.file(c.asked).c_str());
    std::string said = testing::internal::GetCapturedStderr();
    std::string expected = dir.file(*c.chosen ? c.chosen : c.asked);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(again, expected);
    if (c.said) {
        for (const std::string& f : c.files) EXPECT_NE(said.find(f), std::string::npos) << said;
        EXPECT_NE(said.find("using " + expected), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "said more than once: " << said;
    } else {
        EXPECT_EQ(said, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DosNames,
    ::testing::Values(TwinCase{"exact_only", {"fog.tbl"}, "fog.tbl", "fog.tbl", false},
                      TwinCase{"other_case_only", {"FOG.TBL"}, "fog.tbl", "FOG.TBL", false},
                      TwinCase{"none", {"other.tbl"}, "fog.tbl", "", false},
                      TwinCase{"twins_asked_lower", {"fog.tbl", "FOG.TBL"}, "fog.tbl", "FOG.TBL", true},
                      TwinCase{"twins_asked_upper", {"fog.tbl", "FOG.TBL"}, "FOG.TBL", "FOG.TBL", true},
                      TwinCase{"triplets_asked_mixed", {"fog.tbl", "Fog.Tbl", "FOG.TBL"}, "fOg.TbL", "FOG.TBL", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

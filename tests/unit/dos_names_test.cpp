/* dos_names_test.cpp - names that differ only by case.  Whichever
   spelling a program asks for, it gets the same file of the folder: the
   only match, or with several the smallest in byte order, said once on
   standard error with every twin named.  Without a listing (a folder one
   may enter but not list), only the name as asked and its upper- and
   lower-case spellings can be found, the first of them in byte order. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files.h"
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

struct SpellingCase {
    const char* name;
    std::vector<std::string> files;   /* in the folder */
    const char* asked;
    const char* chosen;               /* "" for the name as asked */
};

class DosSpellings : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(DosSpellings, WithoutAListingOnlyTheUsualSpellingsAreFound) {
    const SpellingCase& c = GetParam();
    TempFolder dir;
    for (const std::string& f : c.files) write_bytes(dir.file(f), {1, 2, 3});
    testing::internal::CaptureStderr();
    std::string got = dos_name_by_spellings(dir.file(c.asked));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(got, dir.file(*c.chosen ? c.chosen : c.asked));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DosSpellings,
    ::testing::Values(SpellingCase{"as_asked", {"fog.tbl"}, "fog.tbl", "fog.tbl"},
                      SpellingCase{"generators_upper_case", {"FOG.TBL"}, "fog.tbl", "FOG.TBL"},
                      SpellingCase{"lower_case_asked_upper", {"vf2.pcx"}, "VF2.PCX", "vf2.pcx"},
                      SpellingCase{"mixed_asked_finds_upper", {"FOG.TBL"}, "Fog.Tbl", "FOG.TBL"},
                      SpellingCase{"twins_first_in_byte_order", {"fog.tbl", "FOG.TBL"}, "fog.tbl", "FOG.TBL"},
                      SpellingCase{"mixed_case_file_not_found", {"Fog.Tbl"}, "fog.tbl", ""},
                      SpellingCase{"none", {"other.tbl"}, "fog.tbl", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

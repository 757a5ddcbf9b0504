/* install_paths_test.cpp - the data folder beside the bin folder; the
   demo's set taken whole from one place; the font's rule that only a file
   missing from the current folder is taken from the data folder. */
#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "files/install_paths.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// The expected path is worked out from data_folder_from_bin() instead of being written down, so
// the test holds for whatever layout the build was configured with. With "../share/quorvel", for
// example, "/opt/q/bin" gives "/opt/q/share/quorvel".
TEST(InstallPaths, DataFolderIsTheBuildsRelativePathFromTheBinFolder) {
    const std::string rel = data_folder_from_bin();
    ASSERT_FALSE(rel.empty());
    EXPECT_NE(rel.front(), '/') << "the data folder must be relative, or a moved tree would not find it";
    // lexically_normal works on the text alone, so /opt/q need not exist on the machine running
    // the test.
    const std::string expected = (fs::path("/opt/q/bin") / rel).lexically_normal().string();
    EXPECT_EQ(data_folder_beside("/opt/q/bin"), expected);
    // A trailing slash or a "." step in the bin folder must not change the result, so both are
    // compared with the same string.
    EXPECT_EQ(data_folder_beside("/opt/q/bin/"), expected);
    EXPECT_EQ(data_folder_beside("/opt/q/./bin"), expected);
    EXPECT_EQ(expected.find(".."), std::string::npos) << expected;
    // An empty bin folder stands for one that is not known. The answer must be empty too, since a
    // bare relative path would be looked up from the current folder.
    EXPECT_EQ(data_folder_beside(""), "");
}

TEST(InstallPaths, DefaultLayoutPutsDataInShareQuorvel) {
    // The literal paths below are right for this one layout only, so a build set up otherwise
    // skips the test instead of failing it.
    if (std::string(data_folder_from_bin()) != "../share/quorvel") GTEST_SKIP() << "configured with another layout";
    EXPECT_EQ(data_folder_beside("/usr/bin"), "/usr/share/quorvel");
    EXPECT_EQ(data_folder_beside("/tmp/stage/usr/local/bin"), "/tmp/stage/usr/local/share/quorvel");
}

TEST(InstallPaths, RunningProgramFolderHoldsThisTest) {
    const std::string folder = running_program_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::path(folder).is_absolute());
    // equivalent compares the files themselves and not their spelling, so links in the path do no
    // harm. The name here must match the test's executable, and /proc/self/exe ties the test to
    // Linux.
    EXPECT_TRUE(fs::equivalent(fs::path(folder) / "install_paths_test", "/proc/self/exe"));
    EXPECT_EQ(installed_data_folder(), data_folder_beside(folder));
}

/* Runs choose_data_file in `folder`, giving back what it chose and what it
   printed on standard error. */
std::string choose_in(const std::string& folder, const char* name, const std::string& data, std::string* err) {
    // The current folder belongs to the whole process. It is saved here and put back before
    // returning, or relative names in later cases would resolve in this folder.
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    // Google Test allows one capture of standard error at a time, so each start needs its
    // GetCapturedStderr before the next case runs.
    testing::internal::CaptureStderr();
    std::string chosen = choose_data_file(name, data, "quorvel");
    *err = testing::internal::GetCapturedStderr();
    fs::current_path(here);
    return chosen;
}

// What stands under the asked name in a folder, from nothing at all to things that carry the name
// but cannot be read as a file.
enum class Entry { none, file, upper_case_file, folder, dangling_link };

void make_entry(const std::string& folder, const std::string& name, Entry e) {
    switch (e) {
        case Entry::none: break;
        case Entry::file: write_bytes(folder + "/" + name, {1, 2, 3}); break;
        case Entry::upper_case_file: {
            std::string upper = name;
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            write_bytes(folder + "/" + upper, {1, 2, 3});
            break;
        }
        case Entry::folder: fs::create_directory(folder + "/" + name); break;
        // The target is never created, so a check that follows the link finds nothing although the
        // name is taken. This is what separates "the name is present" from "the file opens".
        case Entry::dangling_link: fs::create_symlink(folder + "/nowhere", folder + "/" + name); break;
    }
}

TEST(InstallPaths, OnlyAMissingFontIsTakenFromTheDataFolder) {
    struct Case {
        const char* what;
        Entry here;
        Entry installed;
        bool data_folder_known;
        const char* chosen;   /* "" : the name itself; "data/X": under the data folder */
    };
    // Whatever bears the name in the current folder wins, in any letter case and even if it is no
    // readable file. The data folder is used only when the name is absent here, present there, and
    // the folder is known.
    const std::vector<Case> cases = {
        {"present here", Entry::file, Entry::file, true, ""},
        {"present here in another case", Entry::upper_case_file, Entry::file, true, ""},
        {"a folder here still counts as present", Entry::folder, Entry::file, true, ""},
        {"a dangling link here still counts as present", Entry::dangling_link, Entry::file, true, ""},
        {"missing here, installed", Entry::none, Entry::file, true, "font.pcx"},
        {"missing here, installed in another case", Entry::none, Entry::upper_case_file, true, "FONT.PCX"},
        {"missing here, installed as a folder", Entry::none, Entry::folder, true, "font.pcx"},
        {"missing here and there", Entry::none, Entry::none, true, ""},
        {"missing here, no data folder known", Entry::none, Entry::file, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New folders for each case keep one row's entry from satisfying the next.
        TempFolder here, data;
        make_entry(here.path, "font.pcx", c.here);
        make_entry(data.path, "font.pcx", c.installed);
        std::string err;
        std::string chosen = choose_in(here.path, "font.pcx", c.data_folder_known ? data.path : "", &err);
        // The name comes back as asked even when the file here is FONT.PCX, and a choice that
        // stays in the current folder prints nothing.
        if (*c.chosen == '\0') {
            EXPECT_EQ(chosen, "font.pcx");
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(chosen, data.file(c.chosen));
            EXPECT_EQ(err, "quorvel: font.pcx is not in the current folder; using " + data.file(c.chosen) + "\n");
        }
    }
}

/* Runs choose_data_set in `folder` on the demo's three names. */
std::vector<std::string> choose_set_in(const std::string& folder, const std::string& data, std::string* err) {
    const fs::path here = fs::current_path();
    fs::current_path(folder);
    testing::internal::CaptureStderr();
    std::vector<std::string> chosen = choose_data_set({"vf2bw.pcx", "vf2.pcx", "fog.tbl"}, data, "quorvel");
    *err = testing::internal::GetCapturedStderr();
    fs::current_path(here);
    return chosen;
}

// The three files are chosen together: one of them in the current folder, in any letter case,
// keeps the whole set there even if the other two are missing. The data folder in turn needs only
// one of them to be chosen.
TEST(InstallPaths, TheDemosSetComesWholeFromOneFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> here;        /* files in the current folder */
        std::vector<std::string> installed;   /* files in the data folder */
        bool data_folder_known;
        bool from_data_folder;
    };
    // The table is in upper case on purpose, so that rows using this list also need a match that
    // ignores case.
    const std::vector<std::string> all = {"vf2bw.pcx", "vf2.pcx", "FOG.TBL"};
    const std::vector<Case> cases = {
        {"all three here", all, all, true, false},
        {"only the table missing here", {"vf2bw.pcx", "vf2.pcx"}, all, true, false},
        {"only the table here", {"fog.tbl"}, all, true, false},
        {"one picture here, in upper case", {"VF2.PCX"}, all, true, false},
        {"none here", {}, all, true, true},
        {"none here, the data folder incomplete", {}, {"vf2.pcx"}, true, true},
        {"none here, none installed", {}, {}, true, false},
        {"none here, no data folder known", {}, all, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder here, data;
        for (const std::string& f : c.here) write_bytes(here.file(f), {1, 2, 3});
        for (const std::string& f : c.installed) write_bytes(data.file(f), {1, 2, 3});
        std::string err;
        std::vector<std::string> chosen = choose_set_in(here.path, c.data_folder_known ? data.path : "", &err);
        if (c.from_data_folder) {
            /* Each name as the data folder spells it, a missing one as asked. */
            std::vector<std::string> expected;
            for (const char* name : {"vf2bw.pcx", "vf2.pcx", "fog.tbl"}) {
                std::string spelled = name;
                // With only vf2.pcx installed, the other two keep their asked spelling under the
                // data folder; with the full list, fog.tbl becomes FOG.TBL.
                for (const std::string& f : c.installed)
                    if (strcasecmp(f.c_str(), name) == 0) spelled = f;
                expected.push_back(data.file(spelled));
            }
            EXPECT_EQ(chosen, expected);
            EXPECT_EQ(err, "quorvel: none of vf2bw.pcx, vf2.pcx, fog.tbl is in the current folder; using the "
                           "defaults in " + data.path + "\n");
        } else {
            EXPECT_EQ(chosen, (std::vector<std::string>{"vf2bw.pcx", "vf2.pcx", "fog.tbl"}));
            EXPECT_EQ(err, "");
        }
    }
}

}  // namespace

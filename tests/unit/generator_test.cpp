/* generator_test.cpp - Harnex in-process: a quit request that arrives while
   the tables are built, from a signal or from the window's close button,
   ends the run before anything is written; so does a window that cannot
   open, with nothing created before it. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "generator/generator.h"
#include "machine/vga.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace {

/* What one run of harnex on pic.pcx in `folder` ended with. */
struct GeneratorRun {
    int status;
    std::string err;
};

GeneratorRun run_generator_in(const TempFolder& folder) {
    std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(::chdir(folder.path.c_str()), 0);
    char name[] = "harnex", picture[] = "pic.pcx";
    char* argv[] = {name, picture, nullptr};
    ::testing::internal::CaptureStderr();
    int status = generator_main(2, argv);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::chdir(here.c_str()), 0);
    return {status, err};
}

struct QuitCase {
    QuitReason reason;
    const char* message;
};

TEST(Generator, AQuitDuringTheTablesLeavesTheOldTableAndNoTemporary) {
    const QuitCase cases[] = {
        {QuitReason::signal, "harnex: interrupted; FOG.TBL not written\n"},
        {QuitReason::window_closed, "harnex: the window was closed; FOG.TBL not written\n"},
        {QuitReason::display_lost, "harnex: the display was lost; FOG.TBL not written\n"},
    };
    for (const QuitCase& c : cases) {
        TempFolder folder;
        std::vector<std::uint8_t> palette(768);
        for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i * 5);
        write_bytes(folder.file("pic.pcx"), pcx_file({0xC5, 7}, palette));
        const std::vector<std::uint8_t> old_table{'o', 'l', 'd'};
        write_bytes(folder.file("FOG.TBL"), old_table);

        reset_pc();
        quit_request(c.reason);
        auto [status, err] = run_generator_in(folder);

        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(read_bytes(folder.file("FOG.TBL")), old_table);
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            (void)entry;
            ++files;
        }
        EXPECT_EQ(files, 2) << "a temporary was left behind";
        EXPECT_EQ(vga_mode(), 0x03) << "text mode not restored";
        EXPECT_EQ(toolkit_state.draw_surface, nullptr);
        /* The run got as far as loading the picture before it saw the quit. */
        EXPECT_EQ(toolkit_state.palette[1][0], 15 >> 2);
    }
    reset_pc();
}

/* An environment variable unset for one test, put back after it. */
struct UnsetVariable {
    explicit UnsetVariable(const char* name) : name(name) {
        if (const char* v = std::getenv(name)) saved = v;
        ::unsetenv(name);
    }
    ~UnsetVariable() {
        if (saved) ::setenv(name, saved->c_str(), 1);
    }
    const char* name;
    std::optional<std::string> saved;
};

TEST(Generator, AWindowThatCannotOpenEndsTheRunWithTheOldTableAndNothingCreated) {
    UnsetVariable display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    TempFolder folder;
    std::vector<std::uint8_t> palette(768, 9);
    write_bytes(folder.file("pic.pcx"), pcx_file({0xC5, 7}, palette));
    const std::vector<std::uint8_t> old_table{'o', 'l', 'd'};
    write_bytes(folder.file("FOG.TBL"), old_table);

    HostSettings settings;
    settings.video = "window";
    settings.snapshot = "shot.pcx";   /* a text mode entered would write it */
    reset_pc(settings);
    host_use_program(HostProgram{.name = "harnex", .headless_command = "QUORVEL_VIDEO=headless harnex X.PCX"});
    auto [status, err] = run_generator_in(folder);

    EXPECT_EQ(status, 1);
    /* The mode switch's message names the process and the ways to run
       without a display, the run's its table. */
    EXPECT_EQ(err.rfind(std::string(host_program_name()) + ": cannot open a window: ", 0), 0u) << err;
    const std::string ending = "\nTo run without a display, use the headless backend, for example:\n"
                               "  QUORVEL_VIDEO=headless harnex X.PCX\n"
                               "or run \"make web-serve\" in the source folder and open the address it prints:\n"
                               "the same programs, in a browser.\n"
                               "harnex: no window could open; FOG.TBL not written\n";
    ASSERT_GE(err.size(), ending.size()) << err;
    EXPECT_EQ(err.substr(err.size() - ending.size()), ending);
    EXPECT_EQ(read_bytes(folder.file("FOG.TBL")), old_table);
    EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"FOG.TBL", "pic.pcx"}));
    EXPECT_EQ(vga_mode(), 0x03) << "the mode changed although no window opened";
    EXPECT_EQ(toolkit_state.draw_surface, nullptr);
    reset_pc();
}

}  // namespace

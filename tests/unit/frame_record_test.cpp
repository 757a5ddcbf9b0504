/* frame_record_test.cpp - each presented frame as a numbered picture, and
   a recording that cannot go on stopping cleanly. */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/frame_record.h"
#include "platform/pc.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace fs = std::filesystem;

namespace {

// Checks the recorder that writes presented frames as numbered PCX pictures, from start to stop,
// failure or refusal. Each test starts a recording, presents surfaces made by frame_of, and looks
// at the frame count, the files and the error text; decoded reads a picture back for comparison.
// The seed shifts every one of the 64000 pixels, so two frames can't be confused. Bytes behind the
// pixels stay 0 in both helpers, which lets whole vectors be compared.
std::vector<std::uint8_t> frame_of(std::uint8_t seed) {
    std::vector<std::uint8_t> f(surface_buffer_size, 0);
    for (int i = 0; i < 64000; ++i) f[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return f;
}

std::vector<std::uint8_t> decoded(const std::string& path) {
    std::vector<std::uint8_t> pixels(surface_buffer_size, 0);
    Palette palette{};
    PcxLoadResult r = load_pcx(path.c_str(), pixels.data(), pixels.size(), palette);
    EXPECT_TRUE(r.opened) << path;
    EXPECT_EQ(r.pixels_written, 64000u) << path;
    return pixels;
}

TEST(FrameRecord, EachPresentedFrameIsTheNextNumberedPicture) {
    reset_pc();
    TempFolder dir;
    std::string error;
    ASSERT_TRUE(frame_record_start(dir.file("frames"), &error)) << error;
    set_video_mode(0x13);
    const std::vector<std::uint8_t> first = frame_of(1), second = frame_of(2);
    present_surface(first.data());
    present_surface(second.data());
    // Numbering starts at 1, so the count equals the number of the last picture written.
    EXPECT_EQ(frame_record_count(), 2);
    EXPECT_EQ(decoded(dir.file("frames/frame-000001.pcx")), first);
    EXPECT_EQ(decoded(dir.file("frames/frame-000002.pcx")), second);
    EXPECT_FALSE(fs::exists(dir.file("frames/frame-000003.pcx")));

    frame_record_stop();
    present_surface(first.data());
    // Stopping keeps the count readable; the frame presented afterwards neither raises it nor
    // makes a file.
    EXPECT_EQ(frame_record_count(), 2);
    EXPECT_FALSE(fs::exists(dir.file("frames/frame-000003.pcx")));
    reset_pc();
}

TEST(FrameRecord, AFrameThatCannotBeWrittenIsReportedOnceAndEndsTheRecording) {
    reset_pc();
    TempFolder dir;
    std::string error;
    ASSERT_TRUE(frame_record_start(dir.file("frames"), &error)) << error;
    set_video_mode(0x13);
    const std::vector<std::uint8_t> frame = frame_of(3);
    present_surface(frame.data());
    // Removing the folder after one good frame makes the next write fail in mid-recording. Of the
    // two frames presented after it, only the first may produce a message.
    fs::remove_all(dir.file("frames"));
    testing::internal::CaptureStderr();
    present_surface(frame.data());
    present_surface(frame.data());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("QUORVEL_RECORD: frame not written"), std::string::npos) << err;
    EXPECT_NE(err.find("frames"), std::string::npos) << err;
    // The first newline must be the last character, so there is exactly one line. Empty text would
    // pass here as well, but the searches above rule it out.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "more than one line: " << err;
    EXPECT_EQ(frame_record_count(), 1);
    EXPECT_FALSE(fs::exists(dir.file("frames")));
    reset_pc();
}

TEST(FrameRecord, UnusableFoldersAreRefused) {
    TempFolder dir;
    write_bytes(dir.file("plain"), {1});
    struct Case {
        std::string folder;
        const char* reason;
    };
    // Only the last folder of a path is made: "frames" inside an existing folder works in the
    // tests above, while "missing/frames" is refused.
    const std::vector<Case> cases = {
        {dir.file("plain"), "is not a folder"},
        {dir.file("missing/frames"), "cannot make the folder"},
        {"", "no folder named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string error;
        EXPECT_FALSE(frame_record_start(c.folder, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(c.folder), std::string::npos) << error;
    }
    /* A refused start leaves recording off. */
    reset_pc();
    set_video_mode(0x13);
    const std::vector<std::uint8_t> frame = frame_of(4);
    present_surface(frame.data());
    EXPECT_EQ(frame_record_count(), 0);
    reset_pc();
}

}  // namespace

/* import_quality.cpp - how near the demo's lit frames come to the photo
   shaded ideally, for the importer and for ImageMagick's conversion.

   usage: import_quality PHOTO...

   Each photo is fitted to 320 x 200 (stretched, as `convert -resize
   320x200!` does) and turned into a palette picture twice: by the
   importer, and by `convert FITTED +dither -colors 255 out.pcx` from the
   same fitted pixels, so only the palettes and the pixels' choice of entry
   differ.  Each picture's shade table is the one harnex makes for it.
   Lit: for every pixel (every fourth, for time) at every level l, the
   ideal shade of its photo colour o is o (l + 1) / 128 below 128 and
   o + (255 - o) (l - 128) / 128 from 128; the shown colour is the shade
   table's entry through the DAC; the mean CIEDE2000 between them weighs
   each level by how often the demo shows it over the importer's height
   picture.  Unlit: the mean CIEDE2000 between each photo pixel and its
   entry's colour.  Prints one row per photo and the means. */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/colour_difference.h"
#include "importer/import.h"
#include "importer/light_levels.h"
#include "importer/parallel.h"
#include "importer/shade_samples.h"
#include "machine/mode13.h"

namespace {

struct Converted {
    std::vector<std::uint8_t> indices;   /* 64,000 */
    Palette palette = {};
    std::vector<std::uint8_t> shade;     /* 65,536 */
};

struct Scores {
    double lit, unlit;
};

bool run_convert(const std::string& in, const std::string& out) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        execlp("convert", "convert", in.c_str(), "+dither", "-colors", "255", out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/* ImageMagick's palette picture of the fitted pixels, read as the demo reads it. */
bool imagemagick_conversion(const std::vector<std::uint8_t>& fitted, Converted* out, std::string* error) {
    char folder[] = "/tmp/quorvel-quality-XXXXXX";
    if (!mkdtemp(folder)) {
        *error = "cannot make a temporary folder";
        return false;
    }
    std::string ppm = std::string(folder) + "/fitted.ppm", pcx = std::string(folder) + "/out.pcx";
    std::FILE* f = std::fopen(ppm.c_str(), "wb");
    bool ok = f && std::fprintf(f, "P6\n%d %d\n255\n", mode13_width, mode13_height) > 0 && std::fwrite(fitted.data(), 1, fitted.size(), f) == fitted.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    ok = ok && run_convert(ppm, pcx);
    std::vector<std::uint8_t> file;
    if (ok && (f = std::fopen(pcx.c_str(), "rb"))) {
        int c;
        while ((c = std::fgetc(f)) != EOF) file.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    std::remove(ppm.c_str());
    std::remove(pcx.c_str());
    rmdir(folder);
    std::vector<std::uint8_t> pixels(surface_buffer_size);
    PcxLoadResult r = ok ? decode_pcx(file.data(), file.size(), pixels.data(), pixels.size(), out->palette)
                         : PcxLoadResult{};
    if (!ok || r.pixels_written < mode13_pixels || r.palette_marker != 12) {
        *error = "ImageMagick's convert did not give a " + std::to_string(mode13_width) + " x " +
                 std::to_string(mode13_height) + ", 256-colour PCX picture";
        return false;
    }
    out->indices.assign(pixels.begin(), pixels.begin() + mode13_pixels);
    out->shade.resize(table_buffer_size);
    shade_table_for_picture(file, out->shade.data());
    return true;
}

/* Both conversions scored against the same ideal shades. */
void score(const std::vector<std::uint8_t>& fitted, const std::uint64_t counts[256], const Converted* conversions,
           int count, Scores* scores) {
    /* Lab of every shown (entry, level) of each conversion, once. */
    std::vector<std::vector<Lab>> shown(count), unlit(count);
    for (int m = 0; m < count; ++m) {
        const Converted& c = conversions[m];
        auto dac = [&](int k, int ch) { return double((c.palette[k][ch] << 2) | (c.palette[k][ch] >> 4)); };
        unlit[m].resize(256);
        for (int k = 0; k < 256; ++k) unlit[m][k] = srgb_to_lab(dac(k, 0), dac(k, 1), dac(k, 2));
        shown[m].resize(65536);
        for (int i = 0; i < 65536; ++i) shown[m][i] = unlit[m][c.shade[i]];
    }
    std::uint64_t total = 0;
    for (int l = 0; l < 256; ++l) total += counts[l];
    constexpr int step = 4, chunk_pixels = 1600;
    const int chunks = static_cast<int>(mode13_pixels) / chunk_pixels;
    std::vector<double> lit_sums(std::size_t(chunks) * count, 0), unlit_sums(std::size_t(chunks) * count, 0);
    run_chunks(chunks, 0, [&](int chunk) {
        for (int i = chunk * chunk_pixels; i < (chunk + 1) * chunk_pixels; i += step) {
            const std::uint8_t* o = &fitted[3 * i];
            Lab photo = srgb_to_lab(o[0], o[1], o[2]);
            for (int m = 0; m < count; ++m)
                unlit_sums[std::size_t(chunk) * count + m] += ciede2000(photo, unlit[m][conversions[m].indices[i]]);
            for (int l = 0; l < 256; ++l) {
                if (!counts[l]) continue;
                double w = double(counts[l]) / total;
                Lab ideal = srgb_to_lab(shade_value_128ths(o[0], l) / 128.0, shade_value_128ths(o[1], l) / 128.0,
                                        shade_value_128ths(o[2], l) / 128.0);
                for (int m = 0; m < count; ++m)
                    lit_sums[std::size_t(chunk) * count + m] +=
                        w * ciede2000(ideal, shown[m][conversions[m].indices[i] * 256 + l]);
            }
        }
    });
    for (int m = 0; m < count; ++m) {
        double lit = 0, flat = 0;
        for (int ch = 0; ch < chunks; ++ch) lit += lit_sums[std::size_t(ch) * count + m], flat += unlit_sums[std::size_t(ch) * count + m];
        scores[m] = {lit / (mode13_pixels / step), flat / (mode13_pixels / step)};
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: import_quality PHOTO...\n");
        return 2;
    }
    std::printf("Mean CIEDE2000 against the photo shaded ideally (lower is better):\n\n");
    std::printf("| Photo | lit, ours | lit, ImageMagick | unlit, ours | unlit, ImageMagick |\n|---|---|---|---|---|\n");
    Scores sum[2] = {};
    int measured = 0;
    for (int n = 1; n < argc; ++n) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        Photo photo;
        ImportSettings settings;
        settings.fit = FitMode::stretch;
        /* Read as the importer reads it, reduced for the fit. */
        if (!read_photo_file(argv[n], &bytes, &error) ||
            !decode_photo(bytes.data(), bytes.size(), &photo, &error, photo_max_pixels, settings.fit)) {
            std::fprintf(stderr, "import_quality: %s: %s\n", argv[n], error.c_str());
            return 1;
        }
        ImportResult ours;
        import_photo(photo, nullptr, settings, &ours);
        Converted c[2];
        c[0].indices = ours.colour;
        std::memcpy(c[0].palette, ours.palette, sizeof(Palette));
        c[0].shade.resize(table_buffer_size);
        shade_table_for_picture(ours.colour_file, c[0].shade.data());
        if (!imagemagick_conversion(ours.fitted, &c[1], &error)) {
            std::fprintf(stderr, "import_quality: %s: %s\n", argv[n], error.c_str());
            return 1;
        }
        std::uint64_t counts[256];
        count_shown_levels(ours.height.data(), 0, counts);
        Scores s[2];
        score(ours.fitted, counts, c, 2, s);
        const char* name = std::strrchr(argv[n], '/');
        std::printf("| %s | %.2f | %.2f | %.2f | %.2f |\n", name ? name + 1 : argv[n], s[0].lit, s[1].lit, s[0].unlit,
                    s[1].unlit);
        for (int m = 0; m < 2; ++m) sum[m].lit += s[m].lit, sum[m].unlit += s[m].unlit;
        ++measured;
        std::fflush(stdout);
    }
    std::printf("| mean of %d | %.2f | %.2f | %.2f | %.2f |\n", measured, sum[0].lit / measured, sum[1].lit / measured,
                sum[0].unlit / measured, sum[1].unlit / measured);
    return 0;
}

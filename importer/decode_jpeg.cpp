/* decode_jpeg.cpp - JPEG through libjpeg-turbo.

   libjpeg reports fatal errors by calling error_exit, which must not
   return: it jumps back to decode_jpeg's setjmp, and only C frames of the
   library lie in between.  Its warnings ("premature end of data", "corrupt
   data") mean the picture would come out partly grey, so the first one
   ends the decoding the same way, before the rest of a damaged file is
   worked through.  Progressive files are held to a bounded number of
   scans, the known way to make a tiny file take minutes.  Each row is
   placed where the orientation puts it as it comes, so a turned photo
   needs no second pass over its pixels.  Meant for a fit, the picture is
   read reduced by the library's DCT scaling (1/2, 1/4 or 1/8, as far as
   fit_reduction allows): the pixels and the time shrink with it, except
   that a progressive file's coefficients are still held at full size.  Kinds of JPEG
   the library cannot decode (12-bit, lossless, hierarchical) are named as
   such, with what to do instead. */
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "importer/decoders.h"
#include "importer/fit.h"
#include "importer/orientation.h"

namespace {

constexpr int max_scans = 500;

struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char reason[JMSG_LENGTH_MAX + 128];   /* set before the jump; no allocation on the way */
};

/* What to tell the person for the library's message in `info`, written
   into errors->reason. */
void give_reason(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    const int code = info->err->msg_code;
    const int value = info->err->msg_parm.i[0];
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    const std::size_t n = sizeof errors->reason;
    if (code == JERR_OUT_OF_MEMORY && decompress->image_width > 0 && decompress->image_height > 0)
        std::snprintf(errors->reason, n, "not enough memory for a %u x %u picture", decompress->image_width,
                      decompress->image_height);
    else if (code == JERR_OUT_OF_MEMORY)
        std::snprintf(errors->reason, n, "not enough memory to read the picture");
    else if (code == JERR_BAD_PRECISION)
        std::snprintf(errors->reason, n, "a %d-bit JPEG, which is not supported: save it as an 8-bit JPEG or PNG",
                      value);
    /* SOF3, 7, 11 and 15 are the lossless processes; 5, 6, 13 and 14 the
       other hierarchical ones. */
    else if (code == JERR_SOF_UNSUPPORTED && (value & 3) == 3)
        std::snprintf(errors->reason, n, "a lossless JPEG, which is not supported: save it as an ordinary JPEG or PNG");
    else if (code == JERR_SOF_UNSUPPORTED)
        std::snprintf(errors->reason, n,
                      "a hierarchical JPEG, which is not supported: save it as an ordinary JPEG or PNG");
    else {
        char message[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, message);
        std::snprintf(errors->reason, n, "damaged or truncated JPEG picture (%s)", message);
    }
}

[[noreturn]] void fail(j_common_ptr info) {
    give_reason(info);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void note_message(j_common_ptr info, int level) {
    /* Extra bytes between markers are harmless; any other warning damages
       pixels, so it is the end. */
    if (level < 0 && info->err->msg_code != JWRN_EXTRANEOUS_DATA) fail(info);
}

void count_scans(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->is_decompressor && decompress->input_scan_number > max_scans) {
        auto* errors = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(errors->reason, sizeof errors->reason, "damaged or truncated JPEG picture (more than %d progressive scans)",
                      max_scans);
        std::longjmp(errors->jump, 1);
    }
}

/* Everything between setjmp and the end lives in `info`, `errors` or the
   caller's objects, so a jump skips no destructor. */
bool run_decoder(jpeg_decompress_struct* info, ErrorManager* errors, const std::uint8_t* data, std::size_t size,
                 int orientation, std::optional<FitMode> fit, Photo* photo, std::string* problem,
                 std::int64_t max_pixels, std::vector<std::uint8_t>* row, jpeg_progress_mgr* progress) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(info);
    info->progress = progress;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    *problem = picture_size_problem(info->image_width, info->image_height, max_pixels);
    if (!problem->empty()) return false;
    bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    const bool turned = orientation >= 2 && orientation <= 8, swap = orientation >= 5 && orientation <= 8;
    const int file_w = static_cast<int>(info->image_width), file_h = static_cast<int>(info->image_height);
    if (fit) {
        info->scale_num = 1;
        info->scale_denom = static_cast<unsigned>(fit_reduction(file_w, file_h, swap, *fit));
    }
    jpeg_start_decompress(info);
    const int w = static_cast<int>(info->output_width), h = static_cast<int>(info->output_height);
    if (!allocate_pixels(photo, swap ? h : w, swap ? w : h, 3, problem)) {
        *problem = out_of_memory_problem(file_w, file_h);   /* the size the file gives, as in every message */
        return false;
    }
    photo->file_width = swap ? file_h : file_w;
    photo->file_height = swap ? file_w : file_h;
    /* Rows go straight into the picture unless they need converting or
       placing elsewhere. */
    const bool direct = !cmyk && !turned;
    if (!direct) {
        try {
            row->resize(std::size_t(w) * info->output_components);
        } catch (const std::bad_alloc&) {
            *problem = out_of_memory_problem(file_w, file_h);
            return false;
        }
    }
    while (info->output_scanline < info->output_height) {
        const std::size_t y = info->output_scanline;
        JSAMPROW target = direct ? &photo->rgb[y * w * 3] : row->data();
        jpeg_read_scanlines(info, &target, 1);
        if (direct) continue;
        std::uint8_t* pixels = row->data();
        if (cmyk) {
            /* Adobe's files store CMYK inverted: each value is already 255 - ink.
               Pixel x moves from 4x to 3x, so the row converts in place. */
            bool inverted = info->saw_Adobe_marker;
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &pixels[x * 4];
                int k = inverted ? p[3] : 255 - p[3];
                std::uint8_t rgb[3];
                for (int c = 0; c < 3; ++c) {
                    int v = inverted ? p[c] : 255 - p[c];
                    rgb[c] = static_cast<std::uint8_t>((v * k + 127) / 255);
                }
                std::memcpy(&pixels[x * 3], rgb, 3);
            }
        }
        place_row_upright(pixels, static_cast<int>(y), w, h, orientation, photo->rgb.data());
    }
    jpeg_finish_decompress(info);
    return true;
}

}  // namespace

bool decode_jpeg(const std::uint8_t* data, std::size_t size, int orientation, std::optional<FitMode> fit, Photo* photo,
                 std::string* error, std::int64_t max_pixels) {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = fail;
    errors.manager.emit_message = note_message;
    Photo decoded;
    std::vector<std::uint8_t> row;
    std::string problem;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = count_scans;
    bool ok = run_decoder(&info, &errors, data, size, orientation, fit, &decoded, &problem, max_pixels, &row, &progress);
    jpeg_destroy_decompress(&info);
    if (!ok) {
        *error = !problem.empty() ? problem : errors.reason;
        return false;
    }
    *photo = std::move(decoded);
    return true;
}

/* decode_jpeg.cpp - JPEG through libjpeg-turbo.

   libjpeg reports fatal errors by calling error_exit, which must not
   return: it jumps back to decode_jpeg's setjmp, and only C frames of the
   library lie in between.  Its warnings ("premature end of data", "corrupt
   data") mean the picture would come out partly grey, so they count as
   errors too.  Progressive files are held to a bounded number of scans, the
   known way to make a tiny file take minutes. */
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "importer/decoders.h"
#include "importer/orientation.h"

namespace {

constexpr int max_scans = 500;

struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool warned;
};

[[noreturn]] void fail(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void note_message(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    /* Extra bytes between markers are harmless; anything else damages pixels. */
    if (level < 0 && !errors->warned && info->err->msg_code != JWRN_EXTRANEOUS_DATA) {
        (*info->err->format_message)(info, errors->message);
        errors->warned = true;
    }
}

void count_scans(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->is_decompressor && decompress->input_scan_number > max_scans) {
        auto* errors = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d progressive scans", max_scans);
        std::longjmp(errors->jump, 1);
    }
}

/* Everything between setjmp and the end lives in `info`, `errors` or the
   caller's objects, so a jump skips no destructor. */
bool run_decoder(jpeg_decompress_struct* info, ErrorManager* errors, const std::uint8_t* data, std::size_t size,
                 Photo* photo, int* orientation, std::string* problem, std::int64_t max_pixels,
                 std::vector<std::uint8_t>* row, jpeg_progress_mgr* progress) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(info);
    info->progress = progress;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(info, TRUE);
    for (jpeg_saved_marker_ptr m = info->marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            int found = exif_orientation(m->data, m->data_length);
            if (found != 1) {
                *orientation = found;
                break;
            }
        }
    *problem = picture_size_problem(info->image_width, info->image_height, max_pixels);
    if (!problem->empty()) return false;
    bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(info);
    const int w = static_cast<int>(info->output_width), h = static_cast<int>(info->output_height);
    photo->width = w;
    photo->height = h;
    photo->rgb.resize(std::size_t(w) * h * 3);
    row->resize(std::size_t(w) * info->output_components);
    while (info->output_scanline < info->output_height) {
        std::size_t y = info->output_scanline;
        JSAMPROW target = cmyk ? row->data() : &photo->rgb[y * w * 3];
        jpeg_read_scanlines(info, &target, 1);
        if (cmyk) {
            /* Adobe's files store CMYK inverted: each value is already 255 - ink. */
            bool inverted = info->saw_Adobe_marker;
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &(*row)[x * 4];
                int k = inverted ? p[3] : 255 - p[3];
                for (int c = 0; c < 3; ++c) {
                    int v = inverted ? p[c] : 255 - p[c];
                    photo->rgb[(y * w + x) * 3 + c] = static_cast<std::uint8_t>((v * k + 127) / 255);
                }
            }
        }
    }
    jpeg_finish_decompress(info);
    return !errors->warned;
}

}  // namespace

bool decode_jpeg(const std::uint8_t* data, std::size_t size, Photo* photo, int* orientation,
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
    *orientation = 1;
    bool ok = run_decoder(&info, &errors, data, size, &decoded, orientation, &problem, max_pixels, &row, &progress);
    jpeg_destroy_decompress(&info);
    if (!ok) {
        *error = !problem.empty() ? problem : std::string("damaged or truncated JPEG picture (") + errors.message + ")";
        return false;
    }
    *photo = std::move(decoded);
    return true;
}

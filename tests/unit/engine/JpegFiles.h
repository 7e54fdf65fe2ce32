#pragma once
// JPEG files made in the test: a normal progressive picture, and the same picture with its last scan repeated
// (the shape of a scan bomb: each copy is a pass over the whole picture for the decoder, and libjpeg only
// warns about the repeats).
#include <jpeglib.h>

#include <string>
#include <vector>

namespace eng::test {

/// A `width` x `height` progressive JPEG (libjpeg's standard scan script) of a colour ramp.
inline std::string progressiveJpeg(int width, int height) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x) {
            row[x * 3] = static_cast<unsigned char>(x * 255 / width);
            row[x * 3 + 1] = static_cast<unsigned char>(cinfo.next_scanline * 255 / cinfo.image_height);
            row[x * 3 + 2] = 128;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return bytes;
}

/// The number of scans (start-of-scan markers) in a JPEG.
inline int scanCount(const std::string& jpeg) {
    int scans = 0;
    for (size_t at = jpeg.find("\xFF\xDA"); at != std::string::npos; at = jpeg.find("\xFF\xDA", at + 2)) ++scans;
    return scans;
}

/// `jpeg` with its last scan (from its start-of-scan marker to the end-of-image marker) there `copies`
/// times in all.
inline std::string withRepeatedLastScan(const std::string& jpeg, int copies) {
    const size_t scan = jpeg.rfind("\xFF\xDA"), end = jpeg.size() - 2; // the file ends in FF D9
    std::string out = jpeg.substr(0, scan);
    for (int i = 0; i < copies; ++i) out += jpeg.substr(scan, end - scan);
    return out + jpeg.substr(end);
}

} // namespace eng::test

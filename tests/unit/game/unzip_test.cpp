/*
 * Runs Tools::uncompress on archives built on the spot and checks its answer, its log lines and
 * the files it leaves on disk. writeZip turns a list of items into an archive inside the fixture's
 * temporary folder, and setMethod can patch that archive afterwards. The target folder sits beside
 * the archive in the same sandbox, so listing the whole sandbox also reveals a file that landed
 * outside the target. The fixture creates neither archive nor target: a test writes the archive
 * first, and tests that unpack several times clear old output where it could be mistaken for new.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "Helper/Share/Tools.h"
#include "TempDir.h"
#include "base/Log.h"

namespace {

namespace fs = std::filesystem;

// The tests fill this by position, as in {"dir/", "", S_IFDIR | 0755}, so the order of the fields
// matters; the defaulted ones at the end may be left out.
struct ZipItem {
    std::string name;
    std::string data;
    unsigned mode = S_IFREG | 0644;             // stored in the high half of the external attributes
    std::optional<uLong> declaredSize = {};     // stores pre-deflated data claiming this unpacked size
    std::optional<uLong> declaredCrc = {};      // with declaredSize: the claimed checksum
};

/// Raw deflate (no zlib header), as zip entries store it.
std::string deflateRaw(const std::string& data) {
    // The empty braces zero the allocator fields, which tells zlib to use its own malloc and free.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound depends on the stream's settings, so it is asked for after deflateInit2. With this
    // much room a single Z_FINISH call must reach the end of the stream, which is why no loop is
    // needed.
    std::string out(deflateBound(&stream, data.size()), '\0');
    // zlib declares next_in without const by default, but deflate does not write to its input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case; cut it to the bytes really produced, while the
    // stream still holds the total.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

/// Writes a zip archive with minizip's writer, made on a Unix host so the modes are meaningful.
void writeZip(const std::string& path, const std::vector<ZipItem>& items) {
    // Creating truncates an existing file, so a test may call this twice for the same path without
    // removing the first archive.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    // A failing ASSERT returns from this helper but not from the test that called it, which then
    // runs on with a missing or incomplete archive.
    ASSERT_NE(zip, nullptr);
    for (const ZipItem& item : items) {
        zip_fileinfo info{};
        // The Unix mode takes the upper 16 bits: a folder, S_IFDIR | 0755, is 0x41ED and becomes
        // 0x41ED0000.
        info.external_fa = static_cast<uLong>(item.mode) << 16;
        // A declared size switches the entry to raw mode: minizip then stores the bytes as given
        // and takes size and checksum on trust, which is how an entry can lie about its contents.
        const bool raw = item.declaredSize.has_value();
        ASSERT_EQ(zipOpenNewFileInZip4(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                       nullptr, 0, (3 << 8) | 20, 0),
                  ZIP_OK);
        const std::string payload = raw ? deflateRaw(item.data) : item.data;
        // Folders and empty files have nothing to write; opening and closing the entry is enough
        // to list them.
        if (!payload.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zip, payload.data(), static_cast<unsigned>(payload.size())), ZIP_OK);
        }
        if (raw) {
            // Without a declared checksum the true one of the unpacked data is used, so such an
            // entry can be wrong about its size alone.
            const uLong crc = item.declaredCrc.value_or(
                crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), static_cast<uInt>(item.data.size())));
            ASSERT_EQ(zipCloseFileInZipRaw(zip, *item.declaredSize, crc), ZIP_OK);
        } else {
            ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        }
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

/// Every path below `root`, relative to it, in sorted order.
std::vector<std::string> listTree(const std::string& root) {
    std::vector<std::string> paths;
    // Folders are listed as well as files, so even an empty target that should not have been
    // created shows up. Links to folders are listed but not entered.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        paths.push_back(fs::relative(entry.path(), root).string());
    // The iterator's order is unspecified; sorting by bytes lets the tests compare against a fixed
    // list.
    std::sort(paths.begin(), paths.end());
    return paths;
}

/// A sandbox holding the archive and the target folder "out", so escapes show up as extra files.
class Unzip : public ::testing::Test {
protected:
    std::string archive() const { return dir_.file("archive.zip"); }
    std::string target() const { return dir_.file("out"); }
    testutil::TempDir dir_;
};

TEST_F(Unzip, UnpacksFilesAndFoldersIntoTheTarget) {
    std::string binary(20000, '\0'); // spans several 8192-byte chunks
    // The pattern repeats every 256 bytes and, since 7 is odd, runs through all byte values,
    // including zeros and line ends that text handling would spoil.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
    // "dir/sub" and "unlisted/deep" have no entries of their own, so their folders must be made
    // for the files in them. The leading "./" is expected to vanish from the unpacked path.
    writeZip(archive(), {{"readme.txt", "hello"},
                         {"dir/", "", S_IFDIR | 0755},
                         {"dir/sub/data.bin", binary},
                         {"./unlisted/deep/x.txt", "x"},
                         {"empty.txt", ""}});
    eng::LogCapture capture;
    ASSERT_TRUE(Tools::uncompress(archive().c_str(), target().c_str())) << capture.text();
    EXPECT_TRUE(capture.contains("start uncompressing"));
    EXPECT_TRUE(capture.contains("end uncompressing"));
    EXPECT_EQ(testutil::TempDir::read(target() + "/readme.txt"), "hello");
    EXPECT_EQ(testutil::TempDir::read(target() + "/dir/sub/data.bin"), binary);
    EXPECT_EQ(testutil::TempDir::read(target() + "/unlisted/deep/x.txt"), "x");
    EXPECT_TRUE(fs::is_regular_file(target() + "/empty.txt"));
    EXPECT_EQ(listTree(dir_.path()), (std::vector<std::string>{"archive.zip", "out", "out/dir", "out/dir/sub",
                                                               "out/dir/sub/data.bin", "out/empty.txt",
                                                               "out/readme.txt", "out/unlisted",
                                                               "out/unlisted/deep", "out/unlisted/deep/x.txt"}))
        << "a target without a trailing separator still receives the files, not its siblings";
}

/// Number of lines in a capture.
size_t lineCount(const std::string& text) {
    // A last line without a newline still counts: "a\nb" and "a\nb\n" both give 2, and an empty
    // text gives 0.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) +
           (text.empty() || text.back() == '\n' ? 0 : 1);
}

/// Rewrites the compression method of entry `name` in both its local and its central header.
void setMethod(const std::string& path, const std::string& name, uint16_t method) {
    std::string bytes = testutil::TempDir::read(path);
    // Both headers hold the same fields at different offsets, counted from the signature. The
    // name's length is needed because the name itself has no terminator.
    const struct { const char* signature; size_t methodAt, nameLengthAt, nameAt; } headers[] = {
        {"PK\x03\x04", 8, 26, 30}, {"PK\x01\x02", 10, 28, 46}};
    int patched = 0;
    for (const auto& h : headers) {
        // The signature bytes may also turn up by chance inside packed data; the comparison of
        // names below passes over such a hit.
        for (size_t at = bytes.find(h.signature); at != std::string::npos; at = bytes.find(h.signature, at + 4)) {
            // Little-endian, low byte first: "packed.bin" is stored as 0A 00, giving 10. The casts
            // keep a byte above 127 from turning negative where char is signed.
            const size_t length = static_cast<uint8_t>(bytes[at + h.nameLengthAt]) |
                                  static_cast<uint8_t>(bytes[at + h.nameLengthAt + 1]) << 8;
            if (bytes.compare(at + h.nameAt, length, name) != 0 || length != name.size()) continue;
            bytes[at + h.methodAt] = static_cast<char>(method & 0xff);
            bytes[at + h.methodAt + 1] = static_cast<char>(method >> 8);
            ++patched;
        }
    }
    // Checked before the file is rewritten, so a name that was not found leaves the archive as it
    // was.
    ASSERT_EQ(patched, 2) << "local and central header of " << name;
    // The patched bytes have the same length as before, so the offsets in the central directory
    // still hold. The temporary stream closes at the end of this statement, before the archive is
    // read again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(Unzip, UnsafeEntriesAreSkippedWithALogLineAndTheRestUnpacked) {
    const std::string absolute = dir_.file("absolute.txt");
    // The first field is the reason expected in parentheses in the log. "a/.." would not leave the
    // target, yet is refused: a ".." component counts by itself, without resolving the path. "./."
    // has nothing left once its dots are dropped.
    const struct { const char* what; ZipItem item; } cases[] = {
        {"absolute name", {absolute, "x"}},
        {"parent component", {"../escape.txt", "x"}},
        {"parent component", {"a/../../escape.txt", "x"}},
        {"parent component", {"a/..", "x"}},
        {"parent component", {"../up/", "", S_IFDIR | 0755}},
        {"backslash in name", {"..\\escape.txt", "x"}},
        {"backslash in name", {"a\\b.txt", "x"}},
        {"drive letter", {"C:/escape.txt", "x"}},
        {"empty name", {"./.", "x"}},
        {"name too long", {std::string(600, 'n'), "x"}},
        {"symbolic link", {"link", absolute, S_IFLNK | 0777}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item.name.substr(0, 40));
        fs::remove_all(target());
        // The refused entry stands between two good ones, so "later/after.txt" proves that
        // unpacking goes on after a skip.
        writeZip(archive(), {{"good.txt", "fine"}, c.item, {"later/after.txt", "after"}});
        eng::LogCapture capture;
        EXPECT_TRUE(Tools::uncompress(archive().c_str(), target().c_str())) << capture.text();
        EXPECT_TRUE(capture.contains("Tools::uncompress() - skipped entry")) << capture.text();
        EXPECT_TRUE(capture.contains(std::string("(") + c.what + ")")) << capture.text();
        EXPECT_TRUE(capture.contains("end uncompressing")) << capture.text();
        EXPECT_EQ(lineCount(capture.text()), 3u) << "start, the skip, end: " << capture.text();
        EXPECT_EQ(listTree(dir_.path()), (std::vector<std::string>{"archive.zip", "out", "out/good.txt", "out/later",
                                                                   "out/later/after.txt"}))
            << "the safe entries, and nothing anywhere else";
        fs::remove(archive());
    }
}

TEST_F(Unzip, ArchivesBeyondTheCapsAreRefusedWithoutWritingAnything) {
    Tools::UnzipLimits fewEntries;
    fewEntries.maxEntries = 3;
    // "bomb.bin" holds four bytes but claims 100 << 20 = 104857600, so its declared size alone
    // must cause the refusal. In the last three cases files and distinct folders together come to
    // four against a cap of three; for "a/1", "a/2", "a/3" that is three files and the folder "a".
    const struct { const char* what; std::vector<ZipItem> items; Tools::UnzipLimits limits; } cases[] = {
        {"entry too large", {{"good.txt", "fine"}, {"bomb.bin", "tiny", S_IFREG | 0644, 100u << 20}}, {}},
        {"too many entries", {{"a", ""}, {"b", ""}, {"c/", "", S_IFDIR | 0755}, {"d", ""}}, fewEntries},
        // One entry, but three folders to make for it.
        {"too many folders", {{"a/b/c/d.txt", ""}}, fewEntries},
        {"too many folders", {{"x/", "", S_IFDIR | 0755}, {"a/b/c/", "", S_IFDIR | 0755}}, fewEntries},
        {"too many folders", {{"a/1", ""}, {"a/2", ""}, {"a/3", ""}}, fewEntries},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeZip(archive(), c.items);
        eng::LogCapture capture;
        EXPECT_FALSE(Tools::uncompress(archive().c_str(), target().c_str(), c.limits));
        EXPECT_TRUE(capture.contains(c.what)) << capture.text();
        // A single line means the refusal comes before the "start uncompressing" line.
        EXPECT_EQ(lineCount(capture.text()), 1u) << capture.text();
        EXPECT_EQ(listTree(dir_.path()), std::vector<std::string>{"archive.zip"}) << "nothing written anywhere";
        fs::remove(archive());
    }
    writeZip(archive(), {{"a", ""}, {"b", ""}, {"c/", "", S_IFDIR | 0755}});
    EXPECT_TRUE(Tools::uncompress(archive().c_str(), target().c_str(), fewEntries)) << "at the cap is fine";
    fs::remove(archive());
    fs::remove_all(target());
    // The folders a and a/b and the file make three.
    writeZip(archive(), {{"a/", "", S_IFDIR | 0755}, {"a/b/c.txt", "c"}});
    EXPECT_TRUE(Tools::uncompress(archive().c_str(), target().c_str(), fewEntries)) << "folders at the cap are fine";
}

TEST_F(Unzip, AnEntryInACompressionMethodItCannotDecodeIsAnError) {
    for (uint16_t method : {12, 14, 99}) { // bzip2, LZMA, AES
        SCOPED_TRACE(method);
        fs::remove_all(target());
        writeZip(archive(), {{"good.txt", "fine"}, {"packed.bin", std::string(3000, 'p')}});
        setMethod(archive(), "packed.bin", method);
        eng::LogCapture capture;
        // "good.txt" comes first and could be unpacked, but the check below expects no target at
        // all: the methods of all entries are looked at before anything is written.
        EXPECT_FALSE(Tools::uncompress(archive().c_str(), target().c_str()));
        EXPECT_TRUE(capture.contains("entry \"packed.bin\" (unsupported compression method " + std::to_string(method) +
                                     ")"))
            << capture.text();
        EXPECT_EQ(listTree(dir_.path()), std::vector<std::string>{"archive.zip"}) << "the still-packed bytes are not written";
    }
}

TEST_F(Unzip, RefusesArchivesLargerThanTheTotalBound) {
    // Each file passes the entry cap of 1000, but together they make 1600: refused at a total of
    // 1500, accepted at exactly 1600.
    writeZip(archive(), {{"a.bin", std::string(800, 'a')}, {"b.bin", std::string(800, 'b')}});
    Tools::UnzipLimits limits;
    limits.maxEntryBytes = 1000;
    limits.maxTotalBytes = 1500;
    eng::LogCapture capture;
    EXPECT_FALSE(Tools::uncompress(archive().c_str(), target().c_str(), limits));
    EXPECT_TRUE(capture.contains("archive too large"));
    EXPECT_FALSE(fs::exists(target()));
    limits.maxTotalBytes = 1600;
    EXPECT_TRUE(Tools::uncompress(archive().c_str(), target().c_str(), limits));
}

TEST_F(Unzip, ADamagedEntryFailsAndLeavesNoPartialFile) {
    // The declared size is right and the checksum wrong, so the fault shows only once all 30000
    // bytes have been unpacked.
    writeZip(archive(), {{"good.txt", "fine"},
                         {"bad.bin", std::string(30000, 'z'), S_IFREG | 0644, 30000u, 12345u}});
    eng::LogCapture capture;
    EXPECT_FALSE(Tools::uncompress(archive().c_str(), target().c_str()));
    EXPECT_TRUE(capture.contains("can not read zip file bad.bin, error code is")) << capture.text();
    EXPECT_FALSE(fs::exists(target() + "/bad.bin"));
    // Unlike a refusal by the caps, a failure midway keeps the entries that were already finished.
    EXPECT_EQ(testutil::TempDir::read(target() + "/good.txt"), "fine");
}

TEST_F(Unzip, LinksAlreadyInTheTargetDoNotLeadOutside) {
    const std::string outside = dir_.file("outside");
    fs::create_directories(outside);
    fs::create_directories(target());
    fs::create_directory_symlink(outside, target() + "/linkdir");
    const std::string victim = dir_.write("victim.txt", "original");
    fs::create_symlink(victim, target() + "/linkfile");

    // If the link were followed, the file would land in "outside". This is an error for the whole
    // call, not a skipped entry.
    writeZip(archive(), {{"linkdir/planted.txt", "x"}});
    eng::LogCapture capture;
    EXPECT_FALSE(Tools::uncompress(archive().c_str(), target().c_str()));
    EXPECT_TRUE(capture.contains("can not create directory")) << capture.text();
    EXPECT_TRUE(fs::is_empty(outside));

    // The same capture keeps running, so this second refusal is told from the first by its
    // different message.
    writeZip(archive(), {{"linkfile", "overwritten"}});
    EXPECT_FALSE(Tools::uncompress(archive().c_str(), target().c_str()));
    EXPECT_TRUE(capture.contains("can not open destination file")) << capture.text();
    EXPECT_EQ(testutil::TempDir::read(victim), "original");
}

TEST_F(Unzip, MissingOrDamagedArchivesAreReported) {
    eng::LogCapture capture;
    EXPECT_FALSE(Tools::uncompress(archive().c_str(), target().c_str()));
    EXPECT_TRUE(capture.contains("can not open downloaded zip file " + archive()));
    // This begins with a genuine local header signature but has no central directory, so looking
    // at the first bytes would not be enough to reject it.
    dir_.write("archive.zip", "PK\x03\x04 this is not really a zip archive");
    EXPECT_FALSE(Tools::uncompress(archive().c_str(), target().c_str()));
    EXPECT_FALSE(Tools::uncompress(nullptr, target().c_str()));
    EXPECT_FALSE(fs::exists(target()));
}

} // namespace

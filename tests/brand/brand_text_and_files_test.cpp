/*
 * Tests the parts of the brand layer that work without a GL context: cleaning a pasted path,
 * finding the user folders and the logo file, decoding and shrinking the picture, and preparing
 * text lines and their atlas rows. Many cases are tables of inputs with the expected results. File
 * tests work in scratch folders named after the process id, and the out-of-memory test limits a
 * forked child, reading its size from /proc as Linux provides it.
 */
#include "brand/BrandBinding.h"
#include "brand/BrandLines.h"
#include "brand/LogoFile.h"
#include "brand/LogoPicture.h"
#include "framework/UserFolders.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(CleanLogoPath, StripsWhatAPasteBringsAlong) {
    struct { const char* in; const char* out; } cases[] = {
        {"\"/home/me/logo.png\"\r\n", "/home/me/logo.png"},
        {"  'C:\\Users\\me\\logo.png'  ", "C:\\Users\\me\\logo.png"},
        {"file:///home/me/logo.png", "/home/me/logo.png"},
        {"file:///C:/x.png", "C:/x.png"},   // the slash before a drive letter goes too
        {"\"file:///D:/Art/logo.png\"\n", "D:/Art/logo.png"},
        {"file://server/share/logo.png", "server/share/logo.png"},
        {"", ""},
        {"\"\"\n", ""},
        {"plain.png", "plain.png"},
    };
    // Streaming the input into the message shows which row of the table failed.
    for (auto c : cases) EXPECT_EQ(brand::cleanLogoPath(c.in), c.out) << c.in;
}

TEST(UserFolders, DocumentsFirstThenTheEnvironmentFallbacksWithoutRemovingDuplicates) {
    using fx::buildUserFolders;
    // The third folder repeats the first because the home folder leads to the same Documents.
    // Duplicates stay, and the order is the order of preference.
    EXPECT_EQ(buildUserFolders("C:\\Users\\a\\Documents", std::string("C:\\Users\\a\\OneDrive"), std::string("C:\\Users\\a"),
                               std::string("C:\\Users\\Public"), '\\'),
              (std::vector<std::string>{"C:\\Users\\a\\Documents\\OrvFX\\", "C:\\Users\\a\\OneDrive\\Documents\\OrvFX\\",
                                        "C:\\Users\\a\\Documents\\OrvFX\\", "C:\\Users\\Public\\Documents\\OrvFX\\"}));
    // An empty string counts as absent, just like nullopt, so only the home folder contributes.
    EXPECT_EQ(buildUserFolders("", std::nullopt, std::string("/home/a"), std::string(""), '/'),
              (std::vector<std::string>{"/home/a/Documents/OrvFX/"}));
    EXPECT_TRUE(buildUserFolders("", std::nullopt, std::nullopt, std::nullopt, '/').empty());
}

class LogoFiles : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side apart, and the first remove_all
    // clears what an interrupted run with the same id may have left.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("orv-logo-files-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "a");
        fs::create_directories(root_ / "b");
    }
    void TearDown() override { fs::remove_all(root_); }
    // Opening truncates an existing file, and the temporary stream is closed at the end of the
    // statement, so the new size is visible to the next call.
    void touch(const fs::path& p, const std::string& bytes = "x") { std::ofstream(p, std::ios::binary) << bytes; }
    // The slash at the end matters: the search results are compared with the folder and the name
    // simply joined.
    std::string folder(const char* name) { return (root_ / name).string() + "/"; }
    fs::path root_;
};

TEST(UserFolders, ManyThreadsAskingAtOnceAllGetTheSameList) {
    // The list is built on first use; threads asking at the same time must neither race on it
    // nor see it half built.
    std::vector<std::vector<std::string>> seen(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] {
            // Each thread writes only its own element of a vector that is never resized meanwhile,
            // so the test adds no data race of its own.
            for (int i = 0; i < 50; ++i) seen[t] = fx::userFolders();
        });
    for (auto& thread : threads) thread.join();
    for (const auto& list : seen) EXPECT_EQ(list, fx::userFolders());
}

TEST_F(LogoFiles, SearchTakesTheFirstFolderThenTheNameOrder) {
    const std::vector<std::string> folders = {folder("a"), folder("b")};
    EXPECT_EQ(brand::findLogoFile(folders), "");
    touch(root_ / "b" / "logo.png");
    EXPECT_EQ(brand::findLogoFile(folders), folder("b") + "logo.png");
    // A JPEG in the first folder beats a PNG in the second, so the folder counts before the name.
    // Within folder a, the PNG added next beats this JPEG.
    touch(root_ / "a" / "Logo.jpg");
    EXPECT_EQ(brand::findLogoFile(folders), folder("a") + "Logo.jpg");
    touch(root_ / "a" / "LOGO.png");
    EXPECT_EQ(brand::findLogoFile(folders), folder("a") + "LOGO.png");
    touch(root_ / "a" / "logo.gif");  // not one of the names
    EXPECT_EQ(brand::findLogoFile(folders), folder("a") + "LOGO.png");
}

TEST_F(LogoFiles, StampChangesWithTheFileAndIsZeroWithoutOne) {
    const fs::path p = root_ / "a" / "logo.png";
    EXPECT_EQ(brand::fileStamp(p.string()), 0);
    touch(p, "12345");
    const int64_t first = brand::fileStamp(p.string());
    EXPECT_GT(first, 0);
    // Rewriting the file moves its modification time, so the time is saved and put back to let the
    // size alone change, from 5 to 7 bytes.
    const auto written = fs::last_write_time(p);
    touch(p, "1234567");
    fs::last_write_time(p, written);
    EXPECT_EQ(brand::fileStamp(p.string()), first + 2);  // same time, two bytes more
    fs::last_write_time(p, written + std::chrono::seconds(3));
    // Each byte adds 1 and each second 1000003, so two bytes and three seconds add 3000011. Moving
    // the time by whole seconds keeps any fraction out of the result.
    EXPECT_EQ(brand::fileStamp(p.string()), first + 2 + 3 * 1000003);
}

// The factor is the smallest that brings both sides to 2048 or less: 5000 / 2 = 2500 is still too
// large, so it is 3, and 5000 / 3 is cut to 1666. A side never drops below 1, as the 2049 x 1
// picture shows.
TEST(LogoPicture, ReducesByTheSmallestIntegerFactor) {
    struct { int w, h, factor, outW, outH; } cases[] = {
        {5000, 3000, 3, 1666, 1000}, {4096, 4096, 2, 2048, 2048}, {2048, 10, 1, 2048, 10},
        {2049, 1, 2, 1024, 1}, {1, 5000, 3, 1, 1666},
    };
    for (auto c : cases) {
        EXPECT_EQ(brand::reductionFactor(c.w, c.h), c.factor) << c.w << "x" << c.h;
        std::vector<uint8_t> pixels(static_cast<size_t>(c.w) * c.h * 4, 200);
        auto out = brand::reduceAndPremultiply(pixels.data(), c.w, c.h);
        EXPECT_EQ(out.width, c.outW);
        EXPECT_EQ(out.height, c.outH);
        // The aspect comes from the original size: 2049 x 1 keeps 2049 although the reduced
        // picture is 1024 x 1.
        EXPECT_FLOAT_EQ(out.aspect, static_cast<float>(c.w) / c.h);
        // A uniform picture stays uniform: boxes running past a thin picture average only what
        // lies inside it.
        const uint8_t expected = static_cast<uint8_t>(200 * 200 / 255.0 + 0.5);
        // 200 * 200 / 255 is 156.9, which rounds to 157. The first and last pixels are checked
        // because the last box is the one that may run past the edge.
        EXPECT_EQ(out.rgba[0], expected) << c.w << "x" << c.h;
        EXPECT_EQ(out.rgba[3], 200);
        EXPECT_EQ(out.rgba[out.rgba.size() - 4], expected) << c.w << "x" << c.h;
    }
}

TEST(LogoPicture, PremultipliesWithRounding) {
    const uint8_t redHalf[4] = {255, 0, 0, 128};
    auto out = brand::reduceAndPremultiply(redHalf, 1, 1);
    EXPECT_EQ(std::vector<uint8_t>(out.rgba.begin(), out.rgba.end()), (std::vector<uint8_t>{128, 0, 0, 128}));
    // Opaque white and transparent black pixels alternate. A width of 4 needs no reduction, so the
    // second pixel must keep its alpha of 0 instead of being averaged with its neighbours.
    const uint8_t box[16] = {255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0};
    auto reduced = brand::reduceAndPremultiply(box, 4, 1);
    EXPECT_EQ(reduced.width, 4);
    EXPECT_EQ(reduced.rgba[4 * 1 + 3], 0);
}

// A PNG signature and header chunk claiming the given size, with nothing after it.
std::vector<uint8_t> pngHeader(uint32_t w, uint32_t h) {
    // After the signature come the chunk length, 13, and its type. Width and height follow with
    // the highest byte first, so 64 is written as 0, 0, 0, 64.
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods 0, and
    // four zeros in the place of the checksum.
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

TEST(LogoPicture, BrokenOrAbsurdFilesGiveNoPicture) {
    auto huge = pngHeader(100000, 100000);
    EXPECT_FALSE(brand::decodeLogo(huge.data(), huge.size()).ok());
    auto manyPixels = pngHeader(16000, 16000);  // each side allowed, but 256 million pixels
    EXPECT_FALSE(brand::decodeLogo(manyPixels.data(), manyPixels.size()).ok());
    // This size is acceptable, so the refusal has to come from the absent image data.
    auto truncated = pngHeader(64, 64);
    EXPECT_FALSE(brand::decodeLogo(truncated.data(), truncated.size()).ok());
    const uint8_t junk[] = "not a picture at all";
    EXPECT_FALSE(brand::decodeLogo(junk, sizeof junk).ok());
    EXPECT_FALSE(brand::decodeLogo(nullptr, 0).ok());
    EXPECT_FALSE(brand::loadLogoFile("/nonexistent/logo.png").ok());
    EXPECT_FALSE(brand::loadLogoFile("").ok());
}

TEST(LogoPicture, RunningOutOfMemoryGivesNoPictureAndTheNextOneStillLoads) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve address space that a memory limit would take away";
#else
    // Run-length encoded TGA files: small on disk, 144 MB and 4 MB decoded.
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("orv-logo-oom-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Writes a single-colour square picture by encoding one row and repeating its packets, so the
    // full picture is never held in memory here.
    const auto write = [&](const char* name, int side) {
        const std::vector<uint8_t> one = {200, 40, 40, 255};
        std::vector<uint8_t> px;
        px.reserve(static_cast<size_t>(side) * 4);
        for (int i = 0; i < side; ++i) px.insert(px.end(), one.begin(), one.end());
        // One row repeated: the writer reads rows through the pointer and the stride.
        const std::string path = (folder / name).string();
        EXPECT_TRUE(stbi_write_tga(path.c_str(), side, 1, 4, px.data()));
        // Rewrite the height in the header (bytes 14 and 15) and repeat the row's packets.
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        in.close();
        // A TGA header without an id field or colour map takes 18 bytes, and the row's packets
        // follow directly.
        const std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 18);
        const std::vector<uint8_t> row(bytes.begin() + 18, bytes.end());
        std::vector<uint8_t> out = header;
        // The height is stored low byte first: 6000 becomes 112 and 23, since 23 * 256 + 112 =
        // 6000.
        out[14] = static_cast<uint8_t>(side & 255);
        out[15] = static_cast<uint8_t>(side >> 8);
        for (int y = 0; y < side; ++y) out.insert(out.end(), row.begin(), row.end());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                    static_cast<std::streamsize>(out.size()));
        return path;
    };
    const std::string big = write("big.tga", 6000), small = write("small.tga", 1000);
    // The small file has to load without a limit first; otherwise its failure in the child would
    // say nothing about memory.
    ASSERT_TRUE(brand::loadLogoFile(small).ok());

    // In a child process whose address space ends 96 MB above what it uses now.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        // The first number in statm is the total size of the address space, counted in pages.
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
        const struct rlimit limit = {used + (96u << 20), used + (96u << 20)};
        // _exit leaves at once, without running exit handlers or flushing output buffers copied
        // from the parent. The codes are explained in the parent's message below.
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(3);
        // 96 MB leaves no room for the 144 MB picture but plenty for the 4 MB one. The big one
        // goes first, so the small one also shows that the failure left the decoder usable.
        if (brand::loadLogoFile(big).ok()) ::_exit(1);
        if (!brand::loadLogoFile(small).ok()) ::_exit(2);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the big picture loaded, 2: the small one failed after it, 3: no limit";
    // Shows that the big file is valid, so its refusal in the child came from the limit.
    EXPECT_TRUE(brand::loadLogoFile(big).ok()) << "without the limit it loads";
    fs::remove_all(folder);
#endif
}

TEST(LogoPicture, JpegHuffmanTablesOfMoreThan256SymbolsAreRefusedAndRealPicturesStillDecode) {
    // Start of image, then a Huffman table announcing 16 x 20 symbols (the decoder keeps 256).
    std::vector<uint8_t> handMade = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x51, 0x00};
    handMade.insert(handMade.end(), 16, 20);
    handMade.insert(handMade.end(), 320, 7);
    handMade.insert(handMade.end(), {0xFF, 0xD9});
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"hand-made table", handMade, false},
        {"found by fuzzing", read(ORV_SOURCE_DIR "/tests/brand/fuzz/regressions/jpeg-huffman-table-of-too-many-symbols.jpg"), false},
        {"a photograph", read("/usr/share/doc/facedetect/examples/grace_hopper_512x512.jpg"), true},
    };
    for (const auto& c : cases) {
        // A file that cannot be read gives no bytes, and the cases expecting a refusal would then
        // pass for the wrong reason.
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        EXPECT_EQ(brand::decodeLogo(c.bytes.data(), c.bytes.size()).ok(), c.ok) << c.what;
    }
}

TEST(BrandLines, SplitOnLineBreaksAndBars) {
    using V = std::vector<std::string>;
    // A carriage return followed by a line feed is one break, while either alone, or a bar, is
    // also one. So "\r\r\n" holds two breaks and gives three empty lines, and a break at the end
    // leaves an empty last line.
    struct { const char* text; V lines; } cases[] = {
        {"ORV|LIVE", V{"ORV", "LIVE"}},
        {"ORV||LIVE", V{"ORV", "", "LIVE"}},
        {"ORV\r\nLIVE", V{"ORV", "LIVE"}},
        {"ORV\rLIVE\n", V{"ORV", "LIVE", ""}},
        {"", V{""}},
        {"\r\r\n", V{"", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(brand::splitLines(c.text), c.lines) << c.text;
    EXPECT_EQ(brand::fitLines({"one"}, 3), (V{"one", "", ""}));
    EXPECT_EQ(brand::fitLines({"1", "2", "3", "4", "5"}, 3), (V{"1", "2", "3"}));
    // Splitting sets no limit at twenty lines; cutting and padding to a count is the job of
    // fitLines.
    EXPECT_EQ(brand::splitLines("1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20").size(), 20u);
}

TEST(BrandLines, TimeAndDateFillEveryPlaceholder) {
    std::tm t{};
    t.tm_hour = 7;
    t.tm_min = 5;
    t.tm_sec = 9;
    t.tm_mday = 3;
    // Months count from 0 and years from 1900, so 2 and 125 mean March 2025.
    t.tm_mon = 2;
    t.tm_year = 125;
    const std::string time = brand::formatTime(t), date = brand::formatDate(t);
    EXPECT_EQ(time, "07:05:09");
    EXPECT_EQ(date, "03/03/2025");
    // The fields are printed without checking, so day 0 stays 00. This case also shows that the
    // day comes before the month, which 03/03 cannot.
    EXPECT_EQ(brand::formatDate(std::tm{}), "00/01/1900");
    EXPECT_EQ(brand::fillTimeAndDate("LIVE {TIME} {TIME} on {DATE}", time, date), "LIVE 07:05:09 07:05:09 on 03/03/2025");
    // Only the inner placeholder is complete. The text left around it is not one, even after the
    // time has been filled in.
    EXPECT_EQ(brand::fillTimeAndDate("{DATE{TIME}}", time, date), "{DATE07:05:09}");
}

TEST(BrandRows, RowsDescribeWidthAndPlaceInTheAtlas) {
    auto empty = brand::brandRowFor(0, 0.0f);
    // An empty line still gets one texel of the 2048 wide atlas, so the used fraction is never 0,
    // while its width in w is 0.
    EXPECT_FLOAT_EQ(empty.x, 1.0f / 2048);
    EXPECT_FLOAT_EQ(empty.w, 0.0f);
    // Rows are 64 texels high: row 2 spans 128 to 192 of 1024, and a width of 512 is a quarter of
    // the atlas and 8 line heights.
    auto third = brand::brandRowFor(2, 512.0f);
    EXPECT_FLOAT_EQ(third.x, 0.25f);
    EXPECT_FLOAT_EQ(third.y, 128.0f / 1024);
    EXPECT_FLOAT_EQ(third.z, 192.0f / 1024);
    EXPECT_FLOAT_EQ(third.w, 8.0f);
}

}  // namespace

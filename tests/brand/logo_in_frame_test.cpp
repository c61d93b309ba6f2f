// A logo file in the user's documents folder shows in frames rendered by the command-line host.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Renders through the separate host process and judges only the PNG it writes. The test builds a
// throwaway home folder with a green logo and a blue input, points the environment at it, then
// starts the host once per placement. Probing a few pixels of the second frame tells the logo's
// corner from the picture behind it.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Returns the child's exit code, or -1 if it could not be started or was ended by a signal.
// posix_spawn does not search PATH, so the first argument must be a path.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LogoInFrame, TheDocumentsFolderLogoShowsAtTheChosenCorner) {
    const fs::path home = fs::temp_directory_path() / ("orv-logo-home-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "Documents" / "OrvFX");
    // Set before the host is started, because the child gets its environment from `environ`.
    setenv("HOME", home.string().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "no-config").string().c_str(), 1);

    // A pure green logo and a pure blue input picture.
    std::vector<unsigned char> green(8 * 8 * 4), blue(64 * 36 * 4);
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    ASSERT_TRUE(stbi_write_png((home / "Documents" / "OrvFX" / "logo.png").string().c_str(), 8, 8, 4, green.data(), 32));
    ASSERT_TRUE(stbi_write_png((home / "input.png").string().c_str(), 64, 36, 4, blue.data(), 64 * 4));

    for (const char* placement : {"Top Left", "Bottom Right"}) {
        const fs::path out = home / (std::string("out-") + placement[0]);
        ASSERT_EQ(run({ORV_BINARY_DIR "/ffgl-host", ORV_BINARY_DIR "/OrvSablorne.so", "--input",
                       (home / "input.png").string(), "--size", "160x90", "--frames", "2", "--set",
                       std::string("Logo_Place=") + placement, "--out", out.string()}),
                  0);
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load((out / "00002.png").string().c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr);
        ASSERT_EQ(w, 160);
        auto green_at = [&](int x, int yFromTop) {
            const unsigned char* p = px + (static_cast<size_t>(yFromTop) * w + x) * 4;
            return p[1] > 200 && p[2] < 50;
        };
        // The box is 0.16 of the height (14.4 pixels), 0.045 (4 pixels) from the edges.
        const bool topLeft = placement[0] == 'T';
        // At 160x90 the top left box covers about 4 to 18 on both axes, so (10, 10) is inside. The
        // bottom right one covers about x 142 to 156 and y 72 to 86, around (149, 79).
        EXPECT_EQ(green_at(10, 10), topLeft) << placement;
        EXPECT_EQ(green_at(149, 79), !topLeft) << placement;
        EXPECT_FALSE(green_at(80, 45)) << placement;  // the picture itself
        EXPECT_FALSE(green_at(1, 1)) << placement;    // the margin
        stbi_image_free(px);
    }
    fs::remove_all(home);
}

}  // namespace

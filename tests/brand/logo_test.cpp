// Logo textures on the headless context: loading, sharing per context, watching the file.
#include "FifoWatchdog.h"
#include "GLTest.h"
#include "brand/LogoRegistry.h"
#include "brand/LogoState.h"
#include "host/HeadlessContext.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Gives every test an empty folder of its own on top of the GL context set up by the base fixture.
// The process id in the folder's name keeps test programs running at the same time apart.
class Logo : public orvtest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        dir_ = fs::temp_directory_path() / ("orv-logo-" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left; a stale none.png
        // would break the test that needs it missing.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        GLTest::TearDown();
    }
    // A solid picture of straight RGBA.
    std::string writePng(const fs::path& path, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        std::vector<uint8_t> px;
        for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
        EXPECT_TRUE(stbi_write_png(path.string().c_str(), w, h, 4, px.data(), w * 4));
        return path.string();
    }
    // Reads the texel at (0, 0) by attaching level 0 of the texture to a temporary framebuffer.
    // Framebuffer 0 is bound afterwards, whatever was bound before.
    std::vector<uint8_t> texel(GLuint texture) {
        std::vector<uint8_t> px(4);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        px = orvtest::readPixels(fbo, 0, 0, 1, 1);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return px;
    }
    fs::path dir_;
};

TEST_F(Logo, LoadsAPremultipliedPictureAndFallsBackToATransparentTexel) {
    // Straight red 255 at alpha 128 premultiplies to 255 * 128 / 255 = 128, and 3 by 2 pixels give
    // the aspect 1.5.
    const std::string path = writePng(dir_ / "red.png", 3, 2, 255, 0, 0, 128);
    brand::LogoState logo;
    // The quotes and the line break around the path must be stripped, or the file would not be
    // found.
    logo.refresh("\"" + path + "\"\n", 0.0);
    ASSERT_TRUE(logo.loaded());
    EXPECT_EQ(logo.height(), 2);
    EXPECT_FLOAT_EQ(logo.aspect(), 1.5f);
    EXPECT_EQ(texel(logo.texture()), (std::vector<uint8_t>{128, 0, 0, 128}));
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE1);
    glActiveTexture(GL_TEXTURE0);

    brand::LogoState missing;
    missing.refresh((dir_ / "none.png").string(), 0.0);
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.height(), 1);
    EXPECT_EQ(texel(missing.texture()), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Created later: seen at the first check two seconds on, not before.
    writePng(dir_ / "none.png", 4, 4, 0, 255, 0, 255);
    missing.refresh((dir_ / "none.png").string(), 1.0);
    EXPECT_FALSE(missing.loaded());
    missing.refresh((dir_ / "none.png").string(), 2.5);
    EXPECT_TRUE(missing.loaded());

    logo.release();
    missing.release();
    EXPECT_EQ(brand::registeredLogos(), 0u);
}

TEST_F(Logo, OnlyRegularFilesAreReadAndNothingElseBlocks) {
    // A FIFO with no writer would block an ordinary open for ever.
    const fs::path fifo = dir_ / "logo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir_ / "folder.png");
    // /dev/zero never reaches an end, so reading it whole would not finish.
    for (const fs::path& path : {fifo, dir_ / "folder.png", fs::path("/dev/zero")}) {
        brand::LogoState logo;
        // Started before the refresh so that it covers the whole call; finish() returning true
        // means the refresh blocked.
        orvtest::FifoWatchdog watchdog(fifo.string());
        logo.refresh(path.string(), 0.0);
        EXPECT_FALSE(watchdog.finish()) << path << " blocked";
        EXPECT_FALSE(logo.loaded()) << path;
        EXPECT_EQ(texel(logo.texture()), (std::vector<uint8_t>{0, 0, 0, 0})) << path;
        logo.release();
    }
    EXPECT_EQ(brand::registeredLogos(), 0u);
}

TEST_F(Logo, OverwritingTheFileShowsTheNewPictureAtTheNextCheck) {
    const fs::path path = dir_ / "logo.png";
    writePng(path, 2, 2, 255, 0, 0, 255);
    brand::LogoState logo;
    logo.refresh(path.string(), 10.0);
    EXPECT_EQ(logo.height(), 2);
    writePng(path, 8, 4, 0, 0, 255, 255);  // another size, so another stamp within the same second
    logo.refresh(path.string(), 11.0);
    EXPECT_EQ(logo.height(), 2);
    // Exactly two seconds after the check at 10.0 is already due. The call at 11.0 must not
    // restart the wait, or only one second would have passed here.
    logo.refresh(path.string(), 12.0);
    EXPECT_EQ(logo.height(), 4);
    EXPECT_EQ(texel(logo.texture()), (std::vector<uint8_t>{0, 0, 255, 255}));
    logo.reset();
    EXPECT_EQ(brand::registeredLogos(), 0u);
}

TEST_F(Logo, InstancesInOneContextShareATextureAndTwoContextsLoadOnceEach) {
    const std::string path = writePng(dir_ / "shared.png", 2, 2, 10, 20, 30, 255);
    brand::LogoState a, b;
    a.refresh(path, 0.0);
    b.refresh(path, 0.0);
    EXPECT_EQ(a.texture(), b.texture());
    EXPECT_EQ(brand::registeredLogos(), 1u);
    // Kept because the name is checked again after both holders have let go of it.
    const GLuint shared = a.texture();
    a.reset();  // one instance's GL teardown keeps the texture for the other
    EXPECT_TRUE(glIsTexture(shared));
    EXPECT_EQ(b.texture(), shared);

    headless::Context second;
    ASSERT_TRUE(second.create()) << second.error();
    brand::LogoState c;
    c.refresh(path, 0.0);
    // The same path counts twice, since an entry belongs to one context.
    EXPECT_EQ(brand::registeredLogos(), 2u);
    // Released while the second context still exists and is current; the first is made current
    // again before b lets go of its own texture.
    c.release();
    second.destroy();
    ASSERT_TRUE(orvtest::useSharedGLContext());
    EXPECT_EQ(brand::registeredLogos(), 1u);
    b.release();
    EXPECT_EQ(brand::registeredLogos(), 0u);
    // The last release deletes the texture itself, not only its entry.
    EXPECT_FALSE(glIsTexture(shared));
}

TEST_F(Logo, ATextureThatIsNoLongerAnObjectOfTheContextIsNeverSharedAgain) {
    // A hold whose texture went away under it, as when its context was destroyed and a new one
    // took the same pointer: the next instance loads its own, which may take the freed name.
    const std::string path = writePng(dir_ / "gone.png", 2, 2, 10, 20, 30, 255);
    brand::LogoState abandoned, live;
    abandoned.refresh(path, 0.0);
    GLuint gone = abandoned.texture();
    glDeleteTextures(1, &gone);
    live.refresh(path, 0.0);
    EXPECT_TRUE(glIsTexture(live.texture()));
    // The stale hold still counts beside the new one, so there are two entries for one path.
    EXPECT_EQ(brand::registeredLogos(), 2u);
    // Must drop only its own entry. If the live texture took the freed name, deleting by name here
    // would destroy it, which the next checks would show.
    abandoned.release();
    EXPECT_EQ(brand::registeredLogos(), 1u);
    EXPECT_TRUE(glIsTexture(live.texture()));
    EXPECT_EQ(texel(live.texture()), (std::vector<uint8_t>{10, 20, 30, 255}));
    live.release();
    EXPECT_EQ(brand::registeredLogos(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Logo, AnEmptyControlSearchesTheDocumentsFolder) {
    // The user folders are decided once per process; this test sets them up first.
    setenv("HOME", dir_.string().c_str(), 1);
    // This folder is never created, so no user configuration can move Documents away from HOME.
    setenv("XDG_CONFIG_HOME", (dir_ / "no-config").string().c_str(), 1);
    unsetenv("OneDrive");
    unsetenv("USERPROFILE");
    unsetenv("PUBLIC");
    fs::create_directories(dir_ / "Documents" / "OrvFX");
    // The 5 by 1 size gives an aspect of 5, which tells this picture from the one-texel fallback.
    const std::string found = writePng(dir_ / "Documents" / "OrvFX" / "logo.png", 5, 1, 1, 2, 3, 255);
    brand::LogoState logo;
    logo.refresh("", 0.0);
    EXPECT_TRUE(logo.loaded());
    EXPECT_EQ(logo.resolvedPath(), found);
    EXPECT_FLOAT_EQ(logo.aspect(), 5.0f);
    logo.release();
}

}  // namespace

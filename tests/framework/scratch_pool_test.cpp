#include "GLTest.h"
#include "framework/ScratchTargetPool.h"
#include "host/HeadlessContext.h"

namespace {

using ScratchPool = orvtest::GLTest;

TEST_F(ScratchPool, SharesOneTargetPerContextAndSizeAndDeletesItWithTheLastHolder) {
    fx::ScratchHandle a, b, c;
    ASSERT_TRUE(fx::acquireScratch(a, 32, 16));
    ASSERT_TRUE(fx::acquireScratch(b, 32, 16));
    EXPECT_EQ(fx::scratchPoolEntries(), 1u);
    EXPECT_EQ(fx::scratchTexture(a), fx::scratchTexture(b));
    EXPECT_EQ(fx::scratchHolders(a), 2);

    // Asking again for the size it holds changes nothing.
    ASSERT_TRUE(fx::acquireScratch(a, 32, 16));
    EXPECT_EQ(fx::scratchHolders(a), 2);

    // Another size: a new entry, and the old one loses a holder.
    ASSERT_TRUE(fx::acquireScratch(c, 32, 16));
    ASSERT_TRUE(fx::acquireScratch(c, 8, 8));
    EXPECT_EQ(fx::scratchPoolEntries(), 2u);
    EXPECT_EQ(fx::scratchHolders(a), 2);
    EXPECT_EQ(fx::scratchWidth(c), 8);

    const GLuint shared = fx::scratchTexture(a);
    fx::releaseScratch(a);
    EXPECT_EQ(fx::scratchTexture(a), 0u);
    EXPECT_TRUE(glIsTexture(shared));
    fx::releaseScratch(b);
    EXPECT_FALSE(glIsTexture(shared));
    fx::releaseScratch(b);  // releasing an empty handle is harmless
    fx::releaseScratch(c);
    EXPECT_EQ(fx::scratchPoolEntries(), 0u);
}

TEST_F(ScratchPool, KeepsTheTargetsOfTwoContextsApart) {
    fx::ScratchHandle inFirst, inSecond;
    ASSERT_TRUE(fx::acquireScratch(inFirst, 16, 16));

    headless::Context second;
    ASSERT_TRUE(second.create()) << second.error();
    ASSERT_TRUE(fx::acquireScratch(inSecond, 16, 16));
    EXPECT_EQ(fx::scratchPoolEntries(), 2u);
    EXPECT_EQ(fx::scratchHolders(inFirst), 1);
    EXPECT_EQ(fx::scratchHolders(inSecond), 1);
    fx::releaseScratch(inSecond);
    second.destroy();

    ASSERT_TRUE(orvtest::useSharedGLContext());
    EXPECT_EQ(fx::scratchPoolEntries(), 1u);
    EXPECT_TRUE(glIsTexture(fx::scratchTexture(inFirst)));
    fx::releaseScratch(inFirst);
    EXPECT_EQ(fx::scratchPoolEntries(), 0u);
}

TEST_F(ScratchPool, AFailedCreationLeavesTheHandleEmptyAndThePoolUnchanged) {
    fx::ScratchHandle h;
    EXPECT_FALSE(fx::acquireScratch(h, 0, 16));
    EXPECT_EQ(fx::scratchTexture(h), 0u);
    EXPECT_EQ(fx::scratchPoolEntries(), 0u);
}

TEST_F(ScratchPool, NamesThatAreNoLongerObjectsOfTheContextAreNeverHandedOutOrDeletedAgain) {
    // A holder that never released (an instance destroyed without clean-up) and names that went
    // away under it, as when its context was destroyed and a new one took the same pointer.
    fx::ScratchHandle abandoned, live;
    ASSERT_TRUE(fx::acquireScratch(abandoned, 24, 12));
    GLuint texture = fx::scratchTexture(abandoned), framebuffer = fx::scratchFramebuffer(abandoned);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    ASSERT_TRUE(fx::acquireScratch(live, 24, 12));
    EXPECT_EQ(fx::scratchHolders(live), 1) << "not shared with the entry whose names are gone";
    EXPECT_TRUE(glIsTexture(fx::scratchTexture(live)));
    EXPECT_TRUE(glIsFramebuffer(fx::scratchFramebuffer(live)));
    EXPECT_EQ(fx::scratchPoolEntries(), 2u);

    // The new target may well have taken the freed names: the stale entry's last release must
    // not delete them.
    fx::releaseScratch(abandoned);
    EXPECT_EQ(fx::scratchPoolEntries(), 1u);
    EXPECT_TRUE(glIsTexture(fx::scratchTexture(live)));
    EXPECT_TRUE(glIsFramebuffer(fx::scratchFramebuffer(live)));
    fx::releaseScratch(live);
    EXPECT_EQ(fx::scratchPoolEntries(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace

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

}  // namespace

// The null GL driver against the real one: every variant of the shipped shaders has the names that count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/Shader.h"
#include "tests/nullgl/NullGL.h"
#include "tests/support/GLTestFixture.h"

class NullGLdriverGLTest : public GLTest {
protected:
    // Back to the real driver for the tests that follow.
    void TearDown() override {
        if (!hasContext())
            return;
        cleanUpShaders();
        gladLoadGLES2(reinterpret_cast<GLADloadfunc>(glfwGetProcAddress));
    }
};

// The locations that decide how a draw job is laid out and which variant a material draws with: the
// attributes, and the uniforms a material is matched by. (A real driver also drops uniforms a variant
// declares but never reads, which the null driver keeps; the renderer only sets those in vain.)
static int Shader::* const decidingFields[] = {
    &Shader::l_aPos, &Shader::l_aTuv, &Shader::l_aTuv2, &Shader::l_aNormal, &Shader::l_aTangent, &Shader::l_aBinormal,
    &Shader::l_aJoints, &Shader::l_aWeights, &Shader::l_uColor, &Shader::l_uTex0, &Shader::l_uTex1mask,
    &Shader::l_uTex2nm, &Shader::l_uTex4dm, &Shader::l_uTexMod};

// For every variant, in order: its type, whether it was built, and which of the deciding names it has.
static std::vector<std::string> variantNames() {
    std::vector<std::string> variants;
    for (const Shader* pShader : shaders) {
        std::string present = std::string(pShader->shaderType) + (pShader->GLid >= 0 ? " built:" : " failed:");
        for (int Shader::*pField : decidingFields)
            present += pShader->*pField >= 0 ? '1' : '0';
        variants.push_back(present);
    }
    return variants;
}

// The renderer picks a variant for a material by the names it has: with the null driver a model's
// materials get the variants and vertex layouts they get on a display only when these names agree.
TEST_F(NullGLdriverGLTest, shippedVariantsHaveTheNamesTheRealDriverGivesThem) {
    cleanUpShaders();
    loadFlatShaders();
    loadSceneShaders(nullptr);
    std::vector<std::string> real = variantNames();
    cleanUpShaders();
    ASSERT_EQ(loadNullGL(), 1);
    loadFlatShaders();
    loadSceneShaders(nullptr);
    std::vector<std::string> null = variantNames();
    ASSERT_GE(real.size(), 30u);
    EXPECT_EQ(null, real);
}

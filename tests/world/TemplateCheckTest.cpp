// The template check on the default level: every commander and worker template has the structure
// the game reads (the refusals of broken copies are rows of LevelRefusalTest).
#include <gtest/gtest.h>

#include "platform/core/Scene.h"

#include "rivals/Logger.h"
#include "support/DefaultLevel.h"
#include "world/MainGame.h"
#include "world/TemplateCheck.h"

namespace bh {
namespace {

TEST(TemplateCheck, TheDefaultLevelsTemplatesHaveTheStructureTheGameReads) {
    testing::DefaultLevel level;
    const std::vector<std::string> problems = CheckTemplates(level.game());
    EXPECT_TRUE(problems.empty()) << problems.front();
    // A live worker copied from its template keeps the structure; moving a slot breaks it.
    level.Start(2);
    GameObject* worker = level.scene().Find("Worker 1");
    ASSERT_NE(worker, nullptr);
    EXPECT_TRUE(CheckCarrierTemplate(*worker).empty());
    auto* logger = worker->GetComponent<Logger>();
    ASSERT_NE(logger, nullptr);
    logger->ListBrick[3]->transform().SetParent(logger->BrickUnfollowBody.Get(), false);
    const std::vector<std::string> broken = CheckCarrierTemplate(*worker);
    ASSERT_FALSE(broken.empty());
    EXPECT_NE(broken.front().find("ListBrick[3] is not child 3 of BrickHolder"), std::string::npos)
        << broken.front();
}

}  // namespace
}  // namespace bh

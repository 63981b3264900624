#include "support/DefaultLevel.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/app/Scenario.h"
#include "platform/app/Session.h"
#include "platform/app/SessionHost.h"
#include "platform/core/Scene.h"
#include "platform/store/Store.h"

#include "game/SaveKeys.h"
#include "world/GameHooks.h"
#include "world/MainGame.h"

namespace bh::testing {

DefaultLevel::DefaultLevel() : DefaultLevel(Setup{}) {}

DefaultLevel::DefaultLevel(Setup setup) : hooks_(GameHooks()) {
    options_.headless = true;
    options_.seed = setup.seed;
    options_.save = setup.save.empty() ? dir_.File("save.db") : setup.save;
    tutorial_ = setup.tutorial;
    // The session runs the game's set-up right after it opens the save. At the first start it
    // waits for Start(), so that a test can seed the save first; a restart runs it at once, as in
    // the game.
    gameSetUp_ = hooks_.setUpLevel;
    hooks_.setUpLevel = [this](Scene& scene, const Options& o, std::ostream& err) {
        if (!started_) return 0;
        // The tutorial's switch, as Start() found it, holds for every restart of the run.
        Options run = o;
        run.switches = options_.switches;
        return gameSetUp_(scene, run, err);
    };
    session_ = std::make_unique<HeadlessSession>(options_, hooks_, err_);
    if (session_->Begin() != 0) throw std::runtime_error("the default level does not load: " + err_.str());
    host_ = std::make_unique<SessionHost>(*session_);
}

DefaultLevel::~DefaultLevel() { session_->End(); }

void DefaultLevel::Start(int frames) {
    if (started_) throw std::logic_error("DefaultLevel::Start runs once");
    started_ = true;
    options_.switches["tutorial"] =
        tutorial_.value_or(store().GetString(SaveKeys::ActiveTutorial) == SaveFlags::True);
    if (gameSetUp_(scene(), options_, err_) != 0)
        throw std::runtime_error("the default level does not start: " + err_.str());
    Frames(frames);
}

void DefaultLevel::Frames(int n) {
    for (int i = 0; i < n; ++i) session_->Frame();
}

void DefaultLevel::Script(const std::string& text, const std::string& source) {
    ScenarioParse p = ParseScenario(text);
    ASSERT_EQ(p.errorLine, 0) << source << ":" << p.errorLine << ": " << p.error;
    ScenarioResult r = RunScenario(p.commands, *host_, source);
    ASSERT_EQ(r.status, 0) << r.message;
}

Scene& DefaultLevel::scene() { return session_->scene(); }

Store& DefaultLevel::store() { return *scene().FindService<Store>(); }

MainGame& DefaultLevel::game() {
    // Loaded, the controller's object is still switched off.
    auto* game = scene().FindObjectOfType<MainGame>(/*includeInactive=*/true);
    if (!game) throw std::logic_error("the default level has no game controller");
    return *game;
}

SessionHost& DefaultLevel::host() { return *host_; }

void SeedIslandsOneAndTwoWon(Store& store) {
    store.SetString("Island2World01", "Was Colonized");
    store.SetString("CompetitorsWorld011", "Death");
    store.SetString("ObjectWorld0155UnlockedForever", "True");
    store.SetString("Island3World01", "Was Colonized");
    store.SetString("CompetitorsWorld012", "Death");
    store.SetString("ObjectWorld0161UnlockedForever", "True");
}

}  // namespace bh::testing

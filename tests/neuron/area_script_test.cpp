#include "neuron_fixture.hpp"

namespace nw::test {
namespace {

using Area = NeuronWorld;

TEST_F(Area, NoveltyLevelIsTheMeanOfMessagesAliveFor51Steps) {
    AreaScript& a = area();
    step();
    EXPECT_FLOAT_EQ(a.LevelOriginality, 0);

    send(a, "MessageOriginality", 0.5f);
    for (int i = 1; i <= 51; ++i) {
        step();
        ASSERT_FLOAT_EQ(a.LevelOriginality, 50) << "step " << i;
    }
    EXPECT_TRUE(a.MessageList.empty()) << "gone after the step it expired in";
    step();
    EXPECT_FLOAT_EQ(a.LevelOriginality, 0);

    send(a, "MessageOriginality", 1.0f);
    send(a, "MessageOriginality", 0.0f);
    step();
    EXPECT_FLOAT_EQ(a.LevelOriginality, 50);
    send(a, "MessageOriginality", 0.5f);
    step(50);
    EXPECT_FLOAT_EQ(a.LevelOriginality, 50);
    EXPECT_EQ(a.MessageList.size(), 1u) << "the first two expired one step earlier";
    step();
    EXPECT_TRUE(a.MessageList.empty());
}

TEST_F(Area, StartUpColoursTheVolumeExceptForTheGlobalArea) {
    AreaScript& box = area("box");
    box.ColorR = 1;
    box.ColorG = 0;
    box.ColorB = 0;
    AreaScript& global = area("global");
    global.Global = true;
    global.get<MeshRenderer>()->color = RgbaF{0.1f, 0.2f, 0.3f, 1};
    step();
    EXPECT_EQ(box.get<MeshRenderer>()->color, (RgbaF{1, 0, 0, 0.25f}));
    EXPECT_EQ(global.get<MeshRenderer>()->color, (RgbaF{0.1f, 0.2f, 0.3f, 1}));

    box.ColorG = 1;
    send(box, "ApplyAreaColor");
    EXPECT_EQ(box.get<MeshRenderer>()->color, (RgbaF{1, 1, 0, 0.25f}));
}

}  // namespace
}  // namespace nw::test

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/world.hpp"

namespace nw {

// Sets up what a test cannot wait for: creation numbers about to run out.
struct WorldInternals {
    static void setNextSerial(World& w, std::uint32_t next) { w.nextSerial_ = next; }
};

namespace {

struct Counter : Component {
    int value = 0;
    int starts = 0, steps = 0, updates = 0, lates = 0, guis = 0;
    std::vector<float> received;
    ObjectRef receivedObject;
    void start() { ++starts; }
    void physicsStep() { ++steps; }
    void update() { ++updates; }
    void lateUpdate() { ++lates; }
    void onGui() { ++guis; }
    void Ping() { ++value; }
    void Add(float f) { received.push_back(f); }
    void Target(ObjectRef o) { receivedObject = o; }
    static void registerMessages(MessageTable<Counter>& t) {
        t.on<&Counter::Ping>("Ping");
        t.on<&Counter::Add>("Add");
        t.on<&Counter::Target>("Target");
    }
};

struct Other : Component {
    int pings = 0;
    void Ping() { ++pings; }
    static void registerMessages(MessageTable<Other>& t) { t.on<&Other::Ping>("Ping"); }
};

struct Silent : Component {
    int x = 7;
};

TEST(World, ReferencesReadAsNoneAfterDestroyEvenWhenTheSlotIsReused) {
    World w;
    w.makeCurrent();
    ObjectRef a = w.create("A");
    ObjectRef child = w.create("Child", a);
    EXPECT_TRUE(a && child);
    w.destroy(a);
    EXPECT_FALSE(a);
    EXPECT_FALSE(child);
    EXPECT_EQ(a.get<Counter>(), nullptr);
    w.frame(0.02);  // reclaims the slots
    ObjectRef b = w.create("B");
    EXPECT_TRUE(b);
    EXPECT_FALSE(a);
    EXPECT_FALSE(w.find("A"));
    EXPECT_EQ(w.find("B"), b);
}

TEST(World, MessagesReachEveryHandlingComponentAndNothingElse) {
    World w;
    w.makeCurrent();
    ObjectRef o = w.create("O");
    Counter& c = o.add<Counter>();
    Other& other = o.add<Other>();
    Silent& silent = o.add<Silent>();
    o.send(MessageId("Ping"));
    o.send(MessageId("Add"), 2.5f);
    o.send(MessageId("Add"));           // wrong argument: dropped
    o.send(MessageId("Nobody"), 1.0f);  // unhandled: changes nothing
    ObjectRef t = w.create("T");
    o.send(MessageId("Target"), t);
    EXPECT_EQ(c.value, 1);
    EXPECT_EQ(other.pings, 1);
    EXPECT_EQ(c.received, std::vector<float>{2.5f});
    EXPECT_EQ(c.receivedObject, t);
    EXPECT_EQ(silent.x, 7);
    ObjectRef empty = w.create("E");
    empty.send(MessageId("Ping"));  // no components: nothing happens
    w.destroy(o);
    o.send(MessageId("Ping"));
    EXPECT_EQ(c.value, 1);
}

TEST(World, StartIsDeferredAndHooksRunInFrameOrder) {
    World w;
    w.makeCurrent();
    w.timing().fixedDeltaTime = 0.02;
    ObjectRef o = w.create("O");
    Counter& c = o.add<Counter>();
    c.value = 5;  // the creator sets fields before start-up
    EXPECT_EQ(c.starts, 0);
    w.beginFrame(0.02);
    w.guiPass();
    w.endFrame();
    EXPECT_EQ(c.starts, 1);
    EXPECT_EQ(c.steps, 1);
    EXPECT_EQ(c.updates, 1);
    EXPECT_EQ(c.lates, 1);
    EXPECT_EQ(c.guis, 1);
    w.frame(0.01);  // no physics step due yet
    EXPECT_EQ(c.steps, 1);
    w.frame(0.01);
    EXPECT_EQ(c.steps, 2);
    o.setActive(false);
    w.frame(0.02);
    EXPECT_EQ(c.updates, 3);
    c.setEnabled(true);
    o.setActive(true);
    c.setEnabled(false);
    w.frame(0.02);
    EXPECT_EQ(c.updates, 3);
    EXPECT_EQ(c.starts, 1);
}

TEST(World, CloneCopiesFieldsAndChildrenAndTemplatesStayOutOfPlay) {
    World w;
    w.makeCurrent();
    ObjectRef tmpl = w.createTemplate("Neiron");
    tmpl.setTag("Neiron");
    tmpl.add<Counter>().value = 42;
    ObjectRef tchild = w.create("Part", tmpl);
    tchild.add<Silent>().x = 9;
    tchild.setLocalPosition({1, 0, 0});
    EXPECT_FALSE(w.find("Neiron"));
    EXPECT_TRUE(w.findAllWithTag(Atom("Neiron")).empty());
    w.frame(0.02);
    EXPECT_EQ(tmpl.get<Counter>()->updates, 0);

    ObjectRef c = w.clone(tmpl, {10, 0, 0}, Quat(1, 0, 0, 0));
    ASSERT_TRUE(c);
    EXPECT_EQ(c.get<Counter>()->value, 42);
    EXPECT_NE(c.get<Counter>(), tmpl.get<Counter>());
    ASSERT_EQ(c.childCount(), 1u);
    EXPECT_EQ(c.child(0).get<Silent>()->x, 9);
    EXPECT_FLOAT_EQ(c.child(0).position().x, 11.0f);
    EXPECT_EQ(c.child(0).get<Silent>()->gameObject(), c.child(0));
    EXPECT_EQ(w.findAllWithTag(Atom("Neiron")), std::vector<ObjectRef>{c});
    w.frame(0.02);
    EXPECT_EQ(c.get<Counter>()->updates, 1);

    // A clone named from the start is found by its own name only, its children keep theirs,
    // and one that takes a name already in use comes after the earlier holder.
    ObjectRef named = w.cloneNamed(tmpl, {20, 0, 0}, Quat(1, 0, 0, 0), Atom("Neiron7"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named.name().str(), "Neiron7");
    EXPECT_EQ(w.find("Neiron7"), named);
    EXPECT_EQ(w.find("Neiron"), c);
    EXPECT_EQ(named.get<Counter>()->value, 42);
    ASSERT_EQ(named.childCount(), 1u);
    EXPECT_EQ(named.child(0).name().str(), "Part");
    EXPECT_FLOAT_EQ(named.child(0).position().x, 21.0f);
    EXPECT_EQ(w.findAllWithTag(Atom("Neiron")), (std::vector<ObjectRef>{c, named}));
    ObjectRef again = w.cloneNamed(tmpl, {30, 0, 0}, Quat(1, 0, 0, 0), Atom("Neiron7"));
    EXPECT_EQ(w.find("Neiron7"), named);
    w.destroy(named);
    EXPECT_EQ(w.find("Neiron7"), again);
    EXPECT_FALSE(w.cloneNamed(ObjectRef{}, {}, Quat(1, 0, 0, 0), Atom("X")));
}

template <int N>
struct Part : Component {
    int value = 0, starts = 0;
    void start() { ++starts; }
};

// Objects with more components than their record holds inline keep them elsewhere: every way of
// reaching a component must still find all of them, on the original and on a clone.
TEST(World, AnObjectWithManyComponentsReachesCopiesAndStartsThemAll) {
    World w;
    w.makeCurrent();
    ObjectRef tmpl = w.createTemplate("Many");
    tmpl.add<Counter>().value = 1;
    tmpl.add<Part<1>>().value = 11;
    tmpl.add<Part<2>>().value = 12;
    tmpl.add<Other>();
    tmpl.add<Part<3>>().value = 13;  // the fifth: past what fits inline
    tmpl.add<Part<4>>().value = 14;
    tmpl.add<Silent>().x = 3;
    tmpl.add<Part<5>>().value = 15;
    tmpl.add<Part<6>>().value = 16;  // the ninth: the heap array grows
    ObjectRef c = w.clone(tmpl, {0, 0, 0}, Quat(1, 0, 0, 0));
    ASSERT_TRUE(c);
    w.frame(0.02);
    EXPECT_EQ(c.get<Counter>()->value, 1);
    EXPECT_EQ(c.get<Silent>()->x, 3);
    const int values[] = {c.get<Part<1>>()->value, c.get<Part<2>>()->value,
                          c.get<Part<3>>()->value, c.get<Part<4>>()->value,
                          c.get<Part<5>>()->value, c.get<Part<6>>()->value};
    EXPECT_EQ(std::vector<int>(std::begin(values), std::end(values)),
              (std::vector<int>{11, 12, 13, 14, 15, 16}));
    EXPECT_EQ(c.get<Part<6>>()->gameObject(), c);
    EXPECT_NE(c.get<Part<6>>(), tmpl.get<Part<6>>());
    EXPECT_EQ(c.get<Part<3>>()->starts, 1);
    EXPECT_EQ(c.get<Part<6>>()->starts, 1);
    EXPECT_EQ(tmpl.get<Part<6>>()->starts, 0);
    c.send(MessageId("Ping"));
    EXPECT_EQ(c.get<Counter>()->value, 2);
    EXPECT_EQ(c.get<Other>()->pings, 1);
    int seen = 0;
    w.forEachComponent(c, [&](ComponentType, Component& comp) {
        EXPECT_EQ(comp.gameObject(), c);
        ++seen;
    });
    EXPECT_EQ(seen, 9);
    // Destroyed and its record reused by an object with few components.
    w.destroy(c);
    w.frame(0.02);
    ObjectRef d = w.create("Few");
    d.add<Part<6>>().value = 7;
    EXPECT_EQ(d.get<Part<6>>()->value, 7);
    EXPECT_EQ(d.get<Part<1>>(), nullptr);
}

template <int N>
struct Mourner : Component {
    static inline int destroyed = 0;
    void onDestroy() { ++destroyed; }
};

// Adds a component to its own object when that is destroyed, as a hook may.
struct Grower : Component {
    void onDestroy() { gameObject().add<Part<7>>(); }
};

// An object with a full inline list that gains a component while its list is walked (by its
// destruction, or by a caller's walk over its components) moves the list elsewhere mid-walk:
// the walk must still reach every component it started with, and nothing else.
TEST(World, AComponentAddedDuringAWalkOverAFullInlineListLeavesTheWalkWhole) {
    World w;
    w.makeCurrent();
    const auto fill = [&](ObjectRef o) {
        o.add<Mourner<1>>();
        o.add<Mourner<2>>();
        o.add<Mourner<3>>();
    };
    ObjectRef walked = w.create("Walked");
    walked.add<Silent>();
    fill(walked);
    std::vector<ComponentType> seen;
    w.forEachComponent(walked, [&](ComponentType type, Component&) {
        if (seen.empty()) walked.add<Part<8>>();
        seen.push_back(type);
    });
    EXPECT_EQ(seen, (std::vector<ComponentType>{
                        componentType<Silent>(), componentType<Mourner<1>>(),
                        componentType<Mourner<2>>(), componentType<Mourner<3>>()}));
    EXPECT_NE(walked.get<Part<8>>(), nullptr);

    ObjectRef doomed = w.create("Doomed");
    doomed.add<Grower>();
    fill(doomed);
    const std::uint32_t last = doomed.get<Mourner<3>>()->key().slot;
    w.destroy(doomed);
    w.frame(0.02);
    EXPECT_EQ(Mourner<1>::destroyed, 1);
    EXPECT_EQ(Mourner<2>::destroyed, 1);
    EXPECT_EQ(Mourner<3>::destroyed, 1);
    EXPECT_EQ(w.pool<Mourner<3>>().flags(last), 0) << "released with its object";
}

// A destroy hook that messages its own object: the components already destroyed before it
// must not hear, the hook's own component and those after it still do. Once the object is
// gone, nothing does. The three pings differ so that a delivery to the wrong one shows.
struct Listener : Component {
    std::vector<int>* heard = nullptr;
    int id = 0;
    void Ping() { heard->push_back(id); }
    static void registerMessages(MessageTable<Listener>& t) { t.on<&Listener::Ping>("Ping"); }
};
struct PingingMourner : Component {
    std::vector<int>* heard = nullptr;
    void Ping() { heard->push_back(2); }
    void onDestroy() { gameObject().send(MessageId("Ping")); }
    static void registerMessages(MessageTable<PingingMourner>& t) {
        t.on<&PingingMourner::Ping>("Ping");
    }
};

TEST(World, AMessageFromADestroyHookReachesOnlyTheComponentsNotYetDestroyed) {
    World w;
    w.makeCurrent();
    std::vector<int> heard;
    ObjectRef o = w.create("O");
    Listener& first = o.add<Listener>();
    first.heard = &heard;
    first.id = 1;
    o.add<PingingMourner>().heard = &heard;
    // A second listener of the same type, on a slot of its pool after the first one's.
    Listener& last = o.add<Listener>();
    last.heard = &heard;
    last.id = 3;
    o.send(MessageId("Ping"));
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));
    heard.clear();
    w.destroy(o);
    EXPECT_EQ(heard, (std::vector<int>{2, 3}));
    heard.clear();
    o.send(MessageId("Ping"));
    w.frame(0.02);
    EXPECT_TRUE(heard.empty());
}

// Handlers that change the object they are called on in the middle of a delivery.
struct Wrecker : Component {
    std::vector<int>* heard = nullptr;
    void Ping() {
        heard->push_back(2);
        world().destroy(gameObject());
    }
    static void registerMessages(MessageTable<Wrecker>& t) { t.on<&Wrecker::Ping>("Ping"); }
};
struct Recruiter : Component {
    std::vector<int>* heard = nullptr;
    void Ping() {
        heard->push_back(2);
        Listener& late = gameObject().add<Listener>();  // the fifth: the list leaves the record
        late.heard = heard;
        late.id = 5;
    }
    static void registerMessages(MessageTable<Recruiter>& t) { t.on<&Recruiter::Ping>("Ping"); }
};

// A handler that destroys its object ends the delivery; one that adds a component to a full
// inline list moves the list mid-walk, and the walk still reaches every component it began
// with, and only those.
TEST(World, AHandlerThatDestroysOrGrowsItsObjectLeavesTheRestOfTheDeliveryRight) {
    World w;
    w.makeCurrent();
    std::vector<int> heard;
    const auto listen = [&](ObjectRef o, int id) {
        Listener& l = o.add<Listener>();
        l.heard = &heard;
        l.id = id;
    };
    ObjectRef wrecked = w.create("Wrecked");
    listen(wrecked, 1);
    wrecked.add<Wrecker>().heard = &heard;
    listen(wrecked, 3);
    wrecked.send(MessageId("Ping"));
    EXPECT_FALSE(wrecked);
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));

    heard.clear();
    ObjectRef grown = w.create("Grown");
    listen(grown, 1);
    grown.add<Recruiter>().heard = &heard;
    listen(grown, 3);
    listen(grown, 4);
    grown.send(MessageId("Ping"));
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 4}));
    heard.clear();
    w.frame(0.02);
    grown.send(MessageId("Ping"));
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3, 4, 5})) << "the added one hears the next";
}

struct Lifetime : Component {
    static inline int live = 0;
    Lifetime() { ++live; }
    Lifetime(const Lifetime&) : Component() { ++live; }
    ~Lifetime() { --live; }
};

TEST(World, EachComponentIsDestroyedOnceWhenReleasedOrWhenTheWorldEnds) {
    {
        World w;
        w.makeCurrent();
        ObjectRef a = w.create("A");
        a.add<Lifetime>();
        ObjectRef b = w.clone(a);
        w.create("C").add<Lifetime>();
        EXPECT_EQ(Lifetime::live, 3);
        w.destroy(b);
        EXPECT_EQ(Lifetime::live, 3) << "a destroyed component lives until the end of the phase";
        w.frame(0.02);
        EXPECT_EQ(Lifetime::live, 2);
        w.clone(a);  // takes the released slot again
        EXPECT_EQ(Lifetime::live, 3);
        w.frame(0.02);
    }
    EXPECT_EQ(Lifetime::live, 0);
}

struct StartCount : Component {
    static inline int starts = 0;
    void start() { ++starts; }
};

// A large build queues more start-ups than one block of the queue holds; the queue gives its
// extra blocks back when drained and must take new ones for the next such build.
TEST(World, StartUpsOfALargeBuildAllRunOnceAndAgainForTheNextBuild) {
    World w;
    w.makeCurrent();
    StartCount::starts = 0;
    constexpr int kObjects = 70000;
    for (int round = 1; round <= 2; ++round) {
        for (int i = 0; i < kObjects; ++i)
            w.create().add<StartCount>();
        w.frame(0.02);
        EXPECT_EQ(StartCount::starts, round * kObjects);
    }
    w.frame(0.02);
    EXPECT_EQ(StartCount::starts, 2 * kObjects);
}

// Start-ups log which component of which object ran, in order.
std::vector<std::pair<int, ObjectRef>> startLog;

template <int N>
struct Logged : Component {
    void start() { startLog.emplace_back(N, gameObject()); }
};

// Makes an object of its own while it is being made, as the gradient background does: that
// object's start-up is queued between those of the components around this one.
struct Spawner : Component {
    static inline ObjectRef spawned;
    void onCreate() { (spawned = world().create("Spawned")).add<Logged<9>>(); }
    void start() { startLog.emplace_back(0, gameObject()); }
};

struct SelfDestroyer : Component {
    void start() { world().destroy(gameObject()); }
};

// A clone's start-ups run in the order its components were made, with whatever was queued in
// between in its place, and only for the components it had when it was made.
TEST(World, StartUpsOfAClonedObjectRunInTheOrderTheyWereQueued) {
    World w;
    w.makeCurrent();
    using Log = std::vector<std::pair<int, ObjectRef>>;
    const Quat turn(1, 0, 0, 0);

    ObjectRef spawning = w.createTemplate("Spawning");
    spawning.add<Logged<1>>();
    spawning.add<Spawner>();
    spawning.add<Logged<2>>();
    ObjectRef doomed = w.createTemplate("Doomed");
    doomed.add<SelfDestroyer>();
    doomed.add<Logged<3>>();
    ObjectRef tree = w.createTemplate("Tree");
    tree.add<Logged<4>>();
    w.create("Leaf", tree).add<Logged<5>>();
    tree.add<Logged<6>>();
    w.frame(0.02);

    startLog.clear();
    const ObjectRef a = w.clone(spawning, {}, turn);
    const ObjectRef spawned = Spawner::spawned;
    const ObjectRef gone = w.clone(doomed, {}, turn);
    const ObjectRef b = w.clone(tree, {}, turn);
    ObjectRef other = w.create("Other");
    other.add<Logged<7>>();
    b.add<Logged<8>>();  // after the other object's, though the clone was queued before it
    w.frame(0.02);
    EXPECT_FALSE(gone);
    ASSERT_EQ(b.childCount(), 1u);
    EXPECT_EQ(startLog, (Log{{1, a},
                             {9, spawned},
                             {0, a},
                             {2, a},
                             {4, b},
                             {6, b},
                             {5, b.child(0)},
                             {7, other},
                             {8, b}}));
    startLog.clear();
    w.frame(0.02);
    EXPECT_TRUE(startLog.empty());
}

TEST(World, TagsListInCreationOrderAcrossRetagging) {
    World w;
    w.makeCurrent();
    std::vector<ObjectRef> objs;
    for (int i = 0; i < 5; ++i) {
        objs.push_back(w.create("N" + std::to_string(i)));
        objs.back().setTag("Neiron");
    }
    objs[1].setTag("SelectSinaps");
    objs[3].setTag("SelectSinaps");
    EXPECT_EQ(w.findAllWithTag(Atom("Neiron")),
              (std::vector<ObjectRef>{objs[0], objs[2], objs[4]}));
    objs[3].setTag("Neiron");
    objs[1].setTag("Neiron");
    EXPECT_EQ(w.findAllWithTag(Atom("Neiron")), objs);
    objs[2].setName("N0");  // two objects of one name: the earlier one is found
    EXPECT_EQ(w.find("N0"), objs[0]);
    w.destroy(objs[0]);
    EXPECT_EQ(w.find("N0"), objs[2]);
}

TEST(World, SceneLoadHappensAtFrameEndAndKeepsMarkedObjects) {
    World w;
    w.makeCurrent();
    int builds = 0;
    w.registerScene(1, [&](World& world) {
        ++builds;
        world.create("Manager");
    });
    ObjectRef cam = w.create("Main Camera");
    ObjectRef camChild = w.create("Lens", cam);
    w.keepOnLoad(cam);
    ObjectRef other = w.create("Other");
    w.loadScene(1);
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(other);
    w.frame(0.02);
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(other);
    EXPECT_TRUE(cam);
    EXPECT_TRUE(camChild);
    ObjectRef m1 = w.find("Manager");
    EXPECT_TRUE(m1);
    w.loadScene(1);
    w.frame(0.02);
    EXPECT_FALSE(m1);
    EXPECT_TRUE(w.find("Manager"));
    EXPECT_EQ(w.sceneIndex(), 1);
}

TEST(World, TransformsComposeThroughParents) {
    World w;
    w.makeCurrent();
    ObjectRef p = w.create("P");
    p.setPosition({10, 0, 0});
    p.setRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
    ObjectRef c = w.create("C");
    c.setPosition({10, 0, 5});
    c.setParent(p);  // keeps its world position
    EXPECT_NEAR(c.position().x, 10, 1e-4);
    EXPECT_NEAR(c.position().z, 5, 1e-4);
    p.setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(c.position()), 5, 1e-4);
    c.setPosition({1, 2, 3});
    EXPECT_NEAR(c.position().y, 2, 1e-4);
    EXPECT_NEAR(c.position().z, 3, 1e-4);
}

// A clone placed under a parent gets the local pose that the parent's inverted matrix gives, bit
// for bit and zeros' signs included, whether or not the parent is a plain unturned, unscaled
// root, also for parents and places far out, at zero and non-finite.
// Where a component finds its object while it is made.
struct Placed : Component {
    Vec3 at{-1};
    Quat turn{0, 0, 0, 0};
    void onCreate() {
        at = gameObject().position();
        turn = gameObject().rotation();
    }
};

// A clone stands where it goes before its components are made, under no parent, an unturned
// one and a turned one alike, and its placing counts as a change of each object of its tree.
TEST(World, AClonesComponentsAreMadeWhereItStands) {
    World w;
    w.makeCurrent();
    const ObjectRef tmpl = w.createTemplate("T");
    tmpl.setPosition({5, 5, 5});
    tmpl.add<Placed>();
    w.create("Child", tmpl);
    const ObjectRef plain = w.create("Plain");
    plain.setPosition({1, 2, 3});
    const ObjectRef turned = w.create("Turned");
    turned.setPosition({-4, 0, 2});
    turned.setRotation(glm::angleAxis(0.7f, glm::normalize(Vec3(0, 1, 1))));
    const Vec3 at(10, -20, 30);
    const Quat turn = glm::angleAxis(0.3f, Vec3(1, 0, 0));
    for (const ObjectRef parent : {ObjectRef{}, plain, turned}) {
        const std::uint64_t before = w.transformChangeCount();
        const ObjectRef c = w.clone(tmpl, at, turn, parent);
        EXPECT_EQ(w.transformChangeCount(), before + 2);  // the clone and its child
        const Placed* p = c.get<Placed>();
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(glm::length(p->at - at), 0, 1e-4f);
        EXPECT_NEAR(std::abs(glm::dot(p->turn, turn)), 1, 1e-5f);
        EXPECT_EQ(p->at, c.position());
    }
}

TEST(World, CloneUnderAParentGetsTheLocalPoseOfTheInvertedParentMatrix) {
    World w;
    w.makeCurrent();
    const ObjectRef tmpl = w.createTemplate("T");
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Vec3> places = {
        {0, 0, 0},     {-0.0f, 0, -0.0f},     {0, -0.0f, 0},      {3, -5, 7},
        {-0.0f, 2, 0}, {1e-40f, -1e-40f, 0},  {3e38f, -3e38f, 1}, {123456.7f, 0.1f, -30},
        {inf, 0, 0},   {0, std::nanf(""), 1},
    };
    const Quat turn = glm::angleAxis(0.5f, glm::normalize(Vec3(1, 2, 3)));
    const auto same = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int kind = 0; kind < 3; ++kind) {
        for (Vec3 at : places) {
            const ObjectRef parent = w.create("P");
            parent.setPosition(at);
            if (kind == 1) parent.setRotation(turn);
            if (kind == 2) parent.setLocalScale({2, 1, 0.5f});
            for (Vec3 p : places) {
                for (Quat q : {Quat(1, 0, 0, 0), turn}) {
                    const Vec3 want = Vec3(glm::inverse(parent.localToWorld()) * Vec4(p, 1.0f));
                    const Quat wantTurn = glm::normalize(glm::inverse(parent.rotation()) * q);
                    const ObjectRef c = w.clone(tmpl, p, q, parent);
                    EXPECT_TRUE(same(c.localPosition(), want))
                        << kind << " at " << at.x << " " << at.y << " " << at.z << " place " << p.x
                        << " " << p.y << " " << p.z;
                    EXPECT_TRUE(same(c.localRotation(), wantTurn)) << kind;
                    w.destroy(c);
                }
            }
            w.destroy(parent);
        }
    }
}

// Freed component slots are taken again last freed first, each with a new generation, and the
// component made there starts from its own defaults whatever the freed one held.
TEST(World, FreedComponentSlotsAreReusedLastFreedFirstWithANewGeneration) {
    World w;
    w.makeCurrent();
    ComponentPool<Silent>& pool = w.pool<Silent>();
    std::vector<ObjectRef> objs;
    auto make = [&](int x) {
        objs.push_back(w.create("O"));
        Silent& s = objs.back().add<Silent>();
        EXPECT_EQ(s.x, 7);
        s.x = x;
        return s.key().slot;
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(make(100 + i), std::uint32_t(i));

    // Each round frees some slots, then takes as many again and two more, which are new.
    struct Round {
        std::vector<std::size_t> destroy;  // indexes into objs, in this order
        std::vector<std::uint32_t> expectedSlots;
    };
    const Round rounds[] = {
        {{1, 4, 2}, {2, 4, 1, 6, 7}},
        // The objects the first round made, freed in another order, and an old one.
        {{9, 6, 8, 7, 3}, {3, 4, 1, 2, 6, 8, 9}},
    };
    for (const Round& r : rounds) {
        std::vector<std::uint32_t> generations;
        for (std::size_t i : r.destroy) {
            generations.push_back(pool.generation(objs[i].get<Silent>()->key().slot));
            w.destroy(objs[i]);
        }
        w.frame(0.02);  // releases the slots
        for (std::size_t k = 0; k < r.destroy.size(); ++k)
            EXPECT_EQ(pool.generation(r.expectedSlots[r.destroy.size() - 1 - k]),
                      generations[k] + 1);
        for (std::uint32_t expected : r.expectedSlots)
            EXPECT_EQ(make(int(objs.size())), expected);
        for (std::size_t i = 0; i < objs.size(); ++i) {
            if (!objs[i]) continue;
            const Silent* s = objs[i].get<Silent>();
            ASSERT_NE(s, nullptr) << i;
            EXPECT_EQ(s->gameObject(), objs[i]);
            EXPECT_EQ(s->x, i < 6 ? 100 + int(i) : int(i)) << i;
        }
    }
}

// A component keeps only its object's slot and its own key: its object and slot must come back
// right in every storage block of its pool, for each of an object's components, and for a world
// that is not current.
TEST(World, AComponentKnowsItsObjectAndSlotInEveryBlockAndInAWorldNotCurrent) {
    World other;
    World w;
    constexpr std::uint32_t kObjects = 2 * kComponentBlockSize + 3;
    // The other world's object slots are taken a second time, so that the same slot names a
    // different object in each world.
    other.makeCurrent();
    for (std::uint32_t i = 0; i < kObjects; ++i)
        other.destroy(other.create("Gone"));
    other.frame(0.02);
    std::vector<ObjectRef> mine, theirs;
    for (World* world : {&other, &w}) {
        world->makeCurrent();
        auto& objects = world == &w ? mine : theirs;
        for (std::uint32_t i = 0; i < kObjects; ++i) {
            objects.push_back(world->create("O"));
            objects.back().add<Silent>();
            if (i % 2) objects.back().add<Counter>();
        }
    }
    ASSERT_NE(mine[0].generation(), theirs[0].generation());
    // The first and last slot of each block, and the block only partly filled.
    const std::uint32_t slots[] = {0,
                                   kComponentBlockSize - 1,
                                   kComponentBlockSize,
                                   2 * kComponentBlockSize - 1,
                                   2 * kComponentBlockSize,
                                   2 * kComponentBlockSize + 2};
    for (World* current : {&w, &other}) {
        current->makeCurrent();
        for (World* world : {&w, &other}) {
            const auto& objects = world == &w ? mine : theirs;
            for (std::uint32_t i : slots) {
                SCOPED_TRACE(testing::Message()
                             << "object " << i << (world == current ? "" : ", other world"));
                // Found through the world's own pools: get() looks in the current one.
                const ComponentKey silentKey{componentType<Silent>(), i};
                const Component& silent = *world->poolOf(silentKey.type)->at(i);
                EXPECT_EQ(silent.key(), silentKey);
                EXPECT_EQ(silent.gameObject(), objects[i]);
                EXPECT_EQ(&silent, world->pool<Silent>().item(i));
                if (i % 2) {
                    const Counter* counter = world->pool<Counter>().item(i / 2);
                    EXPECT_EQ(counter->key(), (ComponentKey{componentType<Counter>(), i / 2}));
                    EXPECT_EQ(counter->gameObject(), objects[i]);
                }
            }
        }
    }
    w.makeCurrent();
}

// A destroyed object's components stay constructed until the end of the phase: a method still
// running there must see the object it was on (now reading as none), not the slot's next one.
TEST(World, ADestroyedComponentStillNamesItsObjectUntilItIsReleased) {
    World w;
    w.makeCurrent();
    const ObjectRef doomed = w.create("Doomed");
    Silent& s = doomed.add<Silent>();
    const ObjectRef child = w.create("Child", doomed);
    Counter& c = child.add<Counter>();
    w.frame(0.02);
    w.destroy(doomed);
    EXPECT_EQ(s.gameObject(), doomed);
    EXPECT_EQ(c.gameObject(), child);
    EXPECT_FALSE(s.gameObject());
    EXPECT_EQ(s.get<Silent>(), nullptr);
    w.frame(0.02);  // releases both
    const ObjectRef next = w.create("Next");
    ASSERT_EQ(next.index(), doomed.index()) << "the slot is taken again";
    Silent& again = next.add<Silent>();
    EXPECT_EQ(&again, &s) << "and so is the component's";
    EXPECT_EQ(again.gameObject(), next);
    EXPECT_NE(again.gameObject(), doomed);
}

std::vector<ObjectRef> childrenOf(ObjectRef parent) {
    std::vector<ObjectRef> out;
    parent.forEachChild([&](ObjectRef c) { out.push_back(c); });
    return out;
}

// Children are linked from the parent's last child only: taking out the first, a middle or the
// last child, or the only one, must leave the rest in order and appending must still go to the
// end.
TEST(World, ChildrenKeepTheirOrderWhicheverLeaves) {
    World w;
    w.makeCurrent();
    ObjectRef p = w.create("P");
    ObjectRef elsewhere = w.create("Elsewhere");
    std::vector<ObjectRef> c;
    for (int i = 0; i < 5; ++i)
        c.push_back(w.create("C" + std::to_string(i), p));
    EXPECT_EQ(childrenOf(p), c);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<int> expected;  // indexes into c, or -1 for the object made by the step
    };
    ObjectRef made;
    const Step steps[] = {
        {"destroy a middle child", [&] { w.destroy(c[2]); }, {0, 1, 3, 4}},
        {"destroy the last child", [&] { w.destroy(c[4]); }, {0, 1, 3}},
        {"append after the last left", [&] { made = w.create("New", p); }, {0, 1, 3, -1}},
        {"move the first child away", [&] { c[0].setParent(elsewhere); }, {1, 3, -1}},
        {"move a middle child to the end", [&] { c[3].setParent(p); }, {1, -1, 3}},
        {"destroy the first child", [&] { w.destroy(c[1]); }, {-1, 3}},
        {"move the last child away", [&] { c[3].setParent(elsewhere); }, {-1}},
        {"destroy the only child", [&] { w.destroy(made); }, {}},
        {"append to no children", [&] { made = w.create("Again", p); }, {-1}},
        {"append one more", [&] { c[0].setParent(p); }, {-1, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        std::vector<ObjectRef> expected;
        for (int i : s.expected)
            expected.push_back(i < 0 ? made : c[std::size_t(i)]);
        EXPECT_EQ(childrenOf(p), expected);
        EXPECT_EQ(p.childCount(), expected.size());
        // A clone copies the children in the same order.
        const ObjectRef copy = w.clone(p);
        std::vector<Atom> names, copied;
        for (ObjectRef o : expected)
            names.push_back(o.name());
        for (ObjectRef o : childrenOf(copy))
            copied.push_back(o.name());
        EXPECT_EQ(copied, names);
        w.destroy(copy);
        w.frame(0.02);  // reclaims the slots, so that the next step may reuse them
    }
    EXPECT_EQ(childrenOf(elsewhere), std::vector<ObjectRef>{c[3]});
}

// Scales other than 1 are kept beside the records: they must read back exactly as set, follow
// clones and parents, and not stay with a slot that a new object takes.
TEST(World, LocalScalesReadBackAsSetAndStayWithTheirObject) {
    World w;
    w.makeCurrent();
    ObjectRef p = w.create("P");
    ObjectRef c = w.create("C", p);
    for (Vec3 s : {Vec3(2, 3, 4), Vec3(0.1f, 1, 1), Vec3(1), Vec3(-0.0f, 1, 1e-30f), Vec3(1)}) {
        p.setLocalScale(s);
        const Vec3 back = p.localScale();
        EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0) << s.x << " " << s.y << " " << s.z;
    }
    p.setLocalScale({2, 2, 2});
    c.setLocalScale({1, 3, 1});
    c.setLocalPosition({1, 0, 0});
    EXPECT_EQ(c.lossyScale(), Vec3(2, 6, 2));
    EXPECT_EQ(c.position(), Vec3(2, 0, 0));

    const ObjectRef copy = w.clone(p, {10, 0, 0}, Quat(1, 0, 0, 0));
    EXPECT_EQ(copy.localScale(), Vec3(2));
    ASSERT_EQ(copy.childCount(), 1u);
    EXPECT_EQ(copy.child(0).localScale(), Vec3(1, 3, 1));
    EXPECT_EQ(copy.child(0).position(), Vec3(12, 0, 0));
    p.setLocalScale({5, 5, 5});  // the copy keeps its own
    EXPECT_EQ(copy.localScale(), Vec3(2));

    w.destroy(copy);
    EXPECT_EQ(copy.localScale(), Vec3(1));  // a destroyed object reads as none
    w.frame(0.02);
    const ObjectRef a = w.create("A"), b = w.create("B");  // in the slots the copy had
    EXPECT_EQ(a.localScale(), Vec3(1));
    EXPECT_EQ(b.localScale(), Vec3(1));
    EXPECT_EQ(c.lossyScale(), Vec3(5, 15, 5));
}

// Rotations other than the identity are kept beside the records, like scales: they must read
// back bit for bit, compose through parents, travel with clones and keeping the world pose, and
// leave no trace in a slot taken again after a destroy or a scene load.
TEST(World, LocalRotationsReadBackAsSetAndStayWithTheirObject) {
    World w;
    w.makeCurrent();
    const Quat identity(1, 0, 0, 0);
    const Quat quarter = glm::angleAxis(glm::half_pi<float>(), Vec3(0, 1, 0));
    auto same = [](Quat a, Quat b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const ObjectRef p = w.create("P");
    const ObjectRef c = w.create("C", p);
    for (Quat q : {quarter, identity, Quat(-1, 0, 0, 0), Quat(1, -0.0f, 0, 0), identity}) {
        p.setLocalRotation(q);
        EXPECT_TRUE(same(p.localRotation(), q)) << q.w << " " << q.x << " " << q.y << " " << q.z;
    }
    p.setLocalRotation(quarter);
    c.setLocalPosition({0, 0, 1});
    EXPECT_NEAR(c.position().x, 1, 1e-5);  // +z turned a quarter about y is +x
    EXPECT_TRUE(same(c.localRotation(), identity));
    EXPECT_NEAR(std::abs(glm::dot(c.rotation(), quarter)), 1, 1e-6);

    // Placed unrotated in the world under a turned parent: the local rotation undoes the parent's.
    const ObjectRef placed = w.clone(c, Vec3(0), identity, p);
    EXPECT_NEAR(std::abs(glm::dot(placed.localRotation(), glm::inverse(quarter))), 1, 1e-6);
    EXPECT_NEAR(std::abs(glm::dot(placed.rotation(), identity)), 1, 1e-6);

    const ObjectRef copy = w.clone(p, {10, 0, 0}, identity);
    EXPECT_TRUE(same(copy.localRotation(), identity));
    ASSERT_EQ(copy.childCount(), 2u);
    EXPECT_NEAR(std::abs(glm::dot(copy.child(1).localRotation(), glm::inverse(quarter))), 1, 1e-6);
    copy.child(1).setLocalRotation(identity);  // the source keeps its own
    EXPECT_FALSE(same(placed.localRotation(), identity));

    // Re-parenting and keeping the world pose gives the child the rotation it had in the world.
    placed.setParent({}, true);
    EXPECT_NEAR(std::abs(glm::dot(placed.localRotation(), identity)), 1, 1e-6);

    w.destroy(copy);
    EXPECT_TRUE(same(copy.localRotation(), identity));  // a destroyed object reads as none
    w.frame(0.02);
    for (int i = 0; i < 3; ++i)  // in the slots the copy and its children had
        EXPECT_TRUE(same(w.create("New").localRotation(), identity));

    w.registerScene(1, [](World& world) { world.create("Fresh"); });
    w.loadSceneNow(1);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(same(w.create("New").localRotation(), identity));
}

// Creation order decides which object of a name is found and how a tag lists them, also when an
// old object is tagged again; it must hold when the creation numbers run out and start again.
TEST(World, CreationOrderHoldsWhenCreationNumbersRunOut) {
    World w;
    w.makeCurrent();
    std::vector<ObjectRef> objs;
    auto make = [&] {
        objs.push_back(w.create("Same"));
        objs.back().setTag("T");
    };
    for (int i = 0; i < 3; ++i)
        make();
    WorldInternals::setNextSerial(w, World::kNone - 2);
    for (int i = 0; i < 5; ++i)  // two before the numbers run out, three after
        make();
    EXPECT_EQ(w.findAllWithTag(Atom("T")), objs);
    for (std::size_t i : {7u, 1u, 4u, 0u})
        objs[i].setTag("Other");
    for (std::size_t i : {0u, 4u, 7u, 1u})
        objs[i].setTag("T");
    EXPECT_EQ(w.findAllWithTag(Atom("T")), objs);
    w.destroy(objs[0]);
    EXPECT_EQ(w.find("Same"), objs[1]);
    objs[1].setName("Else");
    objs[1].setName("Same");
    EXPECT_EQ(w.find("Same"), objs[1]);
    // The renumbered objects are numbered from the start again.
    EXPECT_LT(w.record(objs.back())->serial, 100u);
}

// Destroying objects while a physics step walks their pool must not disturb the walk.
struct Destroyer : Component {
    ObjectRef victim;
    void physicsStep() {
        if (victim) world().destroy(victim);
        world().create("Spawned").add<Silent>();
    }
};

TEST(World, DestroyAndCreateDuringAWalkAreSafe) {
    World w;
    w.makeCurrent();
    std::vector<ObjectRef> objs;
    for (int i = 0; i < 100; ++i)
        objs.push_back(w.create("D"));
    for (int i = 0; i < 100; ++i)
        objs[i].add<Destroyer>().victim = objs[(i + 1) % 100];
    w.frame(0.02);
    w.frame(0.02);
    int alive = 0;
    for (ObjectRef o : objs)
        alive += o ? 1 : 0;
    EXPECT_LT(alive, 100);
    EXPECT_GT(alive, 0);
}

}  // namespace
}  // namespace nw

#include "platform/collider.hpp"
#include "platform/physics_scene.hpp"

namespace nw {
namespace {

TEST(PhysicsScene, CollidersFollowTheirObjectsClonesAndActivity) {
    World w;
    w.makeCurrent();
    ObjectRef tmpl = w.createTemplate("Neiron");
    tmpl.add<Collider>().radius = 0.5f;
    std::vector<ObjectRef> hits;
    w.physics().overlapSphere({0, 0, 0}, 100, layers::kQueryMask, hits);
    EXPECT_TRUE(hits.empty());  // a template is out of play

    ObjectRef a = w.clone(tmpl, {5, 0, 0}, Quat(1, 0, 0, 0));
    ObjectRef b = w.clone(tmpl, {-5, 0, 0}, Quat(1, 0, 0, 0));
    // A clone is found at once, before its start-up.
    EXPECT_TRUE(w.physics().checkSphere({5, 0, 0}, 0.1f, layers::kQueryMask));
    w.physics().overlapSphere({0, 0, 0}, 100, layers::kQueryMask, hits);
    EXPECT_EQ(hits, (std::vector<ObjectRef>{a, b}));

    b.setPosition({20, 0, 0});
    EXPECT_FALSE(w.physics().checkSphere({-5, 0, 0}, 1, layers::kQueryMask));
    Ray ray{{20, 0, -10}, {0, 0, 1}};
    auto hit = w.physics().raycast(ray, 100, layers::kQueryMask);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, b);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4);

    b.setLayer(layers::kVolumes);
    EXPECT_FALSE(w.physics().raycast(ray, 100, layers::kQueryMask));
    b.setLayer(layers::kDefault);
    b.setActive(false);
    EXPECT_FALSE(w.physics().raycast(ray, 100, layers::kQueryMask));
    b.setActive(true);
    EXPECT_TRUE(w.physics().raycast(ray, 100, layers::kQueryMask));
    w.destroy(b);
    EXPECT_FALSE(w.physics().raycast(ray, 100, layers::kQueryMask));
    auto box = w.create("Area");
    Collider& bc = box.add<Collider>();
    bc.shape = Collider::Shape::Box;
    box.setLocalScale({40, 30, 10});
    auto bounds = w.physics().bounds(box);
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->max.x, 20, 1e-4);
    EXPECT_NEAR(bounds->min.y, -15, 1e-4);
}

}  // namespace
}  // namespace nw

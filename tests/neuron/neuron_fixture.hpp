#pragma once
// A world with one physics step per frame and helpers that build a few neurons, synapses and
// areas the way the editor does, with the record's initial values.

#include <gtest/gtest.h>

#include "neuron/area_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw::test {

inline constexpr double kStep = 0.02;
inline constexpr Rgba8 kRed{255, 0, 0, 255};
inline constexpr Rgba8 kBlue{0, 0, 255, 255};
inline constexpr Rgba8 kYellow{255, 255, 0, 255};
inline constexpr Rgba8 kGreen{0, 255, 0, 255};
inline constexpr Rgba8 kCyan{0, 255, 255, 255};
inline constexpr Rgba8 kWhite{255, 255, 255, 255};

class NeuronWorld : public ::testing::Test {
  protected:
    NeuronWorld() {
        w.makeCurrent();
        w.timing().fixedDeltaTime = kStep;
    }

    // A neuron object with a sprite, a trend line and the record, of the given kind.
    NeironScript& neuron(int kind, ObjectRef area = {}, Vec3 position = Vec3(0)) {
        ObjectRef o = w.create("Neiron" + std::to_string(++lastIndex_));
        o.setTag("Neiron");
        o.setPosition(position);
        o.add<SpriteRenderer>();
        o.add<LineRenderer>().setLineEnabled(false);
        NeironScript& n = o.add<NeironScript>();
        n.IndexNeiron = lastIndex_;
        n.TypeIndexNeiron(kind);
        n.Area = area;
        // Growth would need a manager object and templates; these tests are about activation.
        n.NewNeironDinamic = false;
        return n;
    }

    AreaScript& area(const char* name = "A") {
        ObjectRef o = w.create(std::string("Area(") + name + ")");
        o.setTag("Area");
        o.add<MeshRenderer>();
        return o.add<AreaScript>();
    }

    // A synapse object under the source, listed in its `hitSinaps`.
    SinapsScript& link(NeironScript& from, ObjectRef to, int type, float force) {
        ObjectRef s = w.create("Sinaps", from.gameObject());
        s.setPosition(from.gameObject().position());
        s.add<LineRenderer>();
        SinapsScript& sinaps = s.add<SinapsScript>();
        sinaps.NeironTarget(to);
        sinaps.TypeSinaps(type);
        sinaps.Force(force);
        from.hitSinaps.push_back(s);
        return sinaps;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            w.frame(kStep);
    }

    static Rgba8 color(const NeironScript& n) { return n.get<SpriteRenderer>()->color; }

    World w;

  private:
    int lastIndex_ = 0;
};

inline void send(const Component& c, const char* message) {
    c.gameObject().send(MessageId(message));
}
inline void send(const Component& c, const char* message, float value) {
    c.gameObject().send(MessageId(message), value);
}

}  // namespace nw::test

namespace nw {
inline std::ostream& operator<<(std::ostream& os, Rgba8 c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace nw

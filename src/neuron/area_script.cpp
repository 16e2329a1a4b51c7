#include "neuron/area_script.hpp"

#include "platform/render_components.hpp"

namespace nw {

namespace {
const MessageId kApplyAreaColor("ApplyAreaColor");
const MessageId kMessageOriginality("MessageOriginality");
}  // namespace

void AreaScript::registerMessages(MessageTable<AreaScript>& t) {
    t.template on<&AreaScript::ApplyAreaColor>(kApplyAreaColor);
    t.template on<&AreaScript::MessageOriginality>(kMessageOriginality);
}

void AreaScript::ApplyAreaColor() {
    if (Global) return;
    if (MeshRenderer* mesh = get<MeshRenderer>())
        mesh->color = RgbaF{ColorR, ColorG, ColorB, 0.25f};
}

void AreaScript::MessageOriginality(float originality) {
    MessageList.push_back(MessageTime{originality, 0.5f});
}

void AreaScript::physicsStep() {
    DeleteInt.clear();
    if (MessageList.empty()) {
        LevelOriginality = 0;
        return;
    }
    float sum = 0;
    for (MessageTime& m : MessageList) {
        sum += m.Originality;
        m.TimeOrigin += -0.01f;
        if (m.TimeOrigin < 0) DeleteInt.push_back(m);
    }
    LevelOriginality = sum / static_cast<float>(MessageList.size()) * 100;
    if (DeleteInt.empty()) return;
    // Every message lives equally long, so the expired ones are exactly those whose life ran
    // out in this step, and removing by that test removes the entries collected above.
    std::erase_if(MessageList, [](const MessageTime& m) { return m.TimeOrigin < 0; });
}

}  // namespace nw

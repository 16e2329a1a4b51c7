#include "io/index_script.hpp"

#include <string>

#include "neuron/area_script.hpp"
#include "platform/number_text.hpp"
#include "platform/render_components.hpp"

namespace nw {

void IndexScript::update() {
    const AreaScript* area = gameObject().parent().get<AreaScript>();
    TextLabel* label = get<TextLabel>();
    if (!area || !label) return;
    std::string text = formatFixed0(area->LevelOriginality);
    // The level seldom moves between frames; the text is replaced only when it does.
    if (text != label->text) label->text = std::move(text);
}

}  // namespace nw

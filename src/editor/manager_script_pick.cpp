// Selection and picking of the network editor: the two selection properties, what selecting and
// deselecting a neuron shows, the press of the pointer in the 3D view and the highlight of the
// selected neuron's synapses.

#include <optional>

#include <cmath>

#include "editor/manager_area.hpp"
#include "io/eye_f1.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/collider.hpp"
#include "platform/input.hpp"
#include "platform/message.hpp"
#include "platform/physics_scene.hpp"
#include "platform/render_components.hpp"
#include "platform/scene_view.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

const Atom& tagNeiron() {
    static const Atom a("Neiron");
    return a;
}
const Atom& tagSelectSinaps() {
    static const Atom a("SelectSinaps");
    return a;
}
const Atom& tagLetterOut() {
    static const Atom a("LetterOut");
    return a;
}
const Atom& tagEyeEdit() {
    static const Atom a("EyeEdit");
    return a;
}

// A press below this many pixels from the bottom never picks: the area editor's controls (or
// its spike block panel, when shown) sit there.
constexpr float kBottomMargin = 25;
constexpr float kBottomMarginBlok = 225;
// The parameter panel covers the left edge while a neuron is selected.
constexpr float kPanelWidth = 200;
constexpr float kPickDistance = 1000;

// Float colours of the selection marks, as the renderer's bytes.
constexpr Rgba8 kSelectedMark{204, 51, 51, 255};  // 0.8, 0.2, 0.2, 1
constexpr Rgba8 kUnselectedLabel{255, 255, 255, 255};
constexpr Rgba8 kLineDeselected{221, 221, 221, 109};

void colorFirstChildLabel(ObjectRef element, Rgba8 color) {
    if (element.childCount() == 0) return;
    if (TextLabel* label = element.child(0).get<TextLabel>()) label->color = color;
}

}  // namespace

void ManagerScript::start() {
    CamTarget = world().find("Target");
}

void ManagerScript::update() {
    pickHandling();
    highlightSinapses();
}

// ---- properties -------------------------------------------------------------------------------

void ManagerScript::Selektor(ObjectRef neuron) {
    if (_Selektor) SelektNeironOff(_Selektor);
    _Selektor = neuron;
    if (neuron && neuron.get<NeironScript>()) SelektNeironOn(neuron);
}

void ManagerScript::SelektorLetterOut(ObjectRef element) {
    if (ObjectRef old = _SelektorLetterOut) {
        if (old.tag() == tagLetterOut()) {
            colorFirstChildLabel(old, kUnselectedLabel);
        } else if (old.tag() == tagEyeEdit()) {
            static const MessageId selectOff("SelectOff");
            old.send(selectOff);
        }
    }
    _SelektorLetterOut = element;
    if (!element) {
        SelectLetterOut = false;
        return;
    }
    if (element.tag() == tagLetterOut()) {
        colorFirstChildLabel(element, kSelectedMark);
    } else if (element.tag() == tagEyeEdit()) {
        if (SpriteRenderer* sprite = element.get<SpriteRenderer>()) sprite->color = kSelectedMark;
        static const MessageId selectOn("SelectOn");
        element.send(selectOn);
    }
    Selektor(ObjectRef{});
    SelectLetterOut = true;
}

// ---- selecting a neuron -----------------------------------------------------------------------

void ManagerScript::SelektNeironOn(ObjectRef neuron) {
    NeironScript* n = neuron.get<NeironScript>();
    if (!n) return;
    if (LineRenderer* trend = neuron.get<LineRenderer>()) trend->setLineEnabled(true);
    if (ManagerArea* area = get<ManagerArea>()) area->BlokVisible = false;
    selGridInt = n->TypeIndexNeiron();
    if (SelP) {
        SelP.setActive(true);
        SelP.setPosition(neuron.position());
    }
    for (ObjectRef s : n->hitSinaps) {
        if (const SinapsScript* sinaps = s.get<SinapsScript>())
            if (sinaps->NeironTarget()) sinaps->NeironTarget().setTag(tagSelectSinaps());
    }
    loadTexts(*n);
}

void ManagerScript::SelektNeironOff(ObjectRef neuron) {
    NeironScript* n = neuron.get<NeironScript>();
    if (n) {
        for (ObjectRef s : n->hitSinaps) {
            SinapsScript* sinaps = s.get<SinapsScript>();
            if (!sinaps) continue;
            if (LineRenderer* line = s.get<LineRenderer>()) {
                line->setColors(kLineDeselected, kLineDeselected);
                line->setWidths(0.2f, 0.2f);
            }
            sinaps->showPulse();
            if (sinaps->NeironTarget()) sinaps->NeironTarget().setTag(tagNeiron());
        }
        if (LineRenderer* trend = neuron.get<LineRenderer>()) trend->setLineEnabled(false);
    }
    if (SelP) SelP.setActive(false);
    AddSinapsBool = false;
}

// ---- the pointer in the 3D view ---------------------------------------------------------------

namespace {

// A neuron is a small sphere that spans a pixel or two from the default camera distance, so a
// press that misses it by a few pixels still picks it: when the ray through the pointer hits
// nothing, the pickable object drawn nearest to the pointer within a few pixels counts as hit.
std::optional<SceneRayHit> pickWithTolerance(World& w, const CameraView& view, Vec2 pointer) {
    constexpr float kTolerancePixels = 6;
    if (auto hit =
            w.physics().raycast(screenPointToRay(view, pointer), kPickDistance, layers::kQueryMask))
        return hit;
    std::optional<SceneRayHit> best;
    float bestPixels = kTolerancePixels;
    static const Atom kPickable[] = {Atom("Neiron"), Atom("SelectSinaps"), Atom("LetterOut"),
                                     Atom("EyeEdit")};
    for (Atom tag : kPickable) {
        w.forEachWithTag(tag, [&](ObjectRef o) {
            if (!o.get<Collider>()) return;
            const Vec3 s = worldToScreenPoint(view, o.position());
            if (s.z <= view.nearClip || s.z > kPickDistance) return;
            const float pixels = glm::length(Vec2(s) - pointer);
            if (pixels < bestPixels || (pixels == bestPixels && best && s.z < best->distance)) {
                bestPixels = pixels;
                best = SceneRayHit{o, s.z, o.position()};
            }
        });
    }
    return best;
}

}  // namespace

void ManagerScript::pickHandling() {
    const ManagerArea* area = get<ManagerArea>();
    const float bottomMargin = area && area->BlokVisible ? kBottomMarginBlok : kBottomMargin;
    if (!input().pointerPressed(0) || WindowS) return;
    const Vec2 p = input().pointerPosition();
    if (p.y <= bottomMargin) return;
    if (_Selektor && p.x <= kPanelWidth) return;

    World& w = world();
    const ScreenSize screen = screenSize();
    const std::optional<CameraView> view = mainCameraView(w, screen.width, screen.height);
    std::optional<SceneRayHit> hit;
    if (view) hit = pickWithTolerance(w, *view, p);
    if (!hit) {
        Selektor(ObjectRef{});
        SelektorLetterOut(ObjectRef{});
        if (EyeObject)
            if (EyeF1* eye = EyeObject.get<EyeF1>()) eye->SelectReceptor(ObjectRef{});
        return;
    }

    // Each test reads the tag afresh: an earlier branch may have retagged the object.
    const ObjectRef h = hit->object;
    if (h.tag() == tagNeiron()) {
        if (SelectLetterOut) {
            static const MessageId applyTarget("ApplyTarget");
            static const MessageId resetLink("ResetLink");
            const ObjectRef element = _SelektorLetterOut;
            element.send(applyTarget, h);
            element.send(resetLink);
            SelektorLetterOut(ObjectRef{});
        } else if (!AddSinapsBool) {
            Selektor(h);
        } else if (h != _Selektor) {
            AddSinaps(h);
        }
    }
    if (h.tag() == tagSelectSinaps()) {
        SinapsEditFind(h);
        if (WindowS) {
            WindowsRect = ScreenRect{p.x + 5, screen.height - p.y - 25, 205, 55};
            if (const SinapsScript* s = SinapsEdit.get<SinapsScript>())
                selSinapsInt = s->TypeSinaps();
        }
    }
    if (h.tag() == tagLetterOut()) SelektorLetterOut(h);
    if (h.tag() == tagEyeEdit()) SelektorLetterOut(h);
}

void ManagerScript::highlightSinapses() {
    if (!_Selektor) return;
    const NeironScript* n = _Selektor.get<NeironScript>();
    if (!n) return;
    static constexpr std::array<Rgba8, 3> kKindColor{
        Rgba8{255, 255, 0, 109}, Rgba8{0, 255, 255, 109}, Rgba8{255, 0, 255, 109}};
    for (ObjectRef s : n->hitSinaps) {
        const SinapsScript* sinaps = s.get<SinapsScript>();
        LineRenderer* line = s.get<LineRenderer>();
        if (!sinaps || !line) continue;
        // The pulse keeps the parts of the look that are not painted over. A synapse whose
        // kind changed to one without a colour while selected gets the pulse's colours back.
        if (sinaps->TypeSinaps() >= 0 && sinaps->TypeSinaps() < 3) {
            const Rgba8 c = kKindColor[static_cast<std::size_t>(sinaps->TypeSinaps())];
            line->setColors(c, c);
            line->setSourced(line->sourced() & ~LineRenderer::kSourcedColors);
        } else if (line->styleSource() != 0) {
            line->setSourced(line->sourced() | LineRenderer::kSourcedColors);
        }
        line->setWidths(0.3f, 0.4f);
        line->setSourced(line->sourced() & ~LineRenderer::kSourcedWidths);
    }
}

}  // namespace nw

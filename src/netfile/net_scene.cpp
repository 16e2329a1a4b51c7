/*
 * Carries a network across the gap between live scene objects and the flat lists of a NetDocument.
 * Collecting turns each object reference into a number or text: an area becomes its position in
 * the area list, a neuron its IndexNeiron. Building clones templates and turns those numbers back
 * into references, in the order areas, neurons, synapses, rules, element targets, because later
 * passes look up what earlier ones created. The load state and the map from index to first neuron
 * are what the passes share. Area references are positions in `state.NewLidtArea`, which is
 * appended to and not cleared here, so a load must start with an empty state.
 */
#include "netfile/net_scene.hpp"

#include <unordered_map>

#include "editor/manager_area.hpp"
#include "io/line_num.hpp"
#include "io/line_num_eye.hpp"
#include "io/out_script.hpp"
#include "neuron/area_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/message.hpp"
#include "platform/number_text.hpp"
#include "platform/world.hpp"
#include "scripting/manager_scripting.hpp"

namespace nw {
namespace {

const MessageId& applyAreaColorMessage() {
    static const MessageId id("ApplyAreaColor");
    return id;
}
const MessageId& resetLinkMessage() {
    static const MessageId id("ResetLink");
    return id;
}

// Turns an area object into the number that stands for it in a document. The positions are those
// of the vector given to the constructor, so doc.areas must be filled from the same vector in the
// same order.
class AreaRefs {
  public:
    explicit AreaRefs(const std::vector<ObjectRef>& areas) {
        for (std::size_t i = 0; i < areas.size(); ++i)
            positions_.emplace(areas[i], static_cast<std::int32_t>(i));
    }
    std::int32_t of(ObjectRef area) const {
        const AreaScript* a = area ? area.get<AreaScript>() : nullptr;
        if (!a) return kNoAreaRef;
        // The flag is tested before the map, so an area marked Global gets kGlobalAreaRef even
        // when it also has a position in the list.
        if (a->Global) return kGlobalAreaRef;
        const auto it = positions_.find(area);
        return it == positions_.end() ? kNoAreaRef : it->second;
    }

  private:
    std::unordered_map<ObjectRef, std::int32_t> positions_;
};

// The stored index is the child's position in the block, not a running count of kept elements. If
// only child 2 of three has a target, the list gets one entry with index 2, and linkElements finds
// the same child again through that position.
template <class Element>
void collectElements(World& world, const char* block, std::vector<NetElement>& out) {
    const ObjectRef b = world.find(block);
    if (!b) return;
    const std::uint32_t n = b.childCount();
    for (std::uint32_t i = 0; i < n; ++i) {
        const Element* e = b.child(i).get<Element>();
        if (!e || !e->NeironTarget) continue;
        if (const NeironScript* target = e->NeironTarget.template get<NeironScript>())
            out.push_back({static_cast<std::int32_t>(i), target->IndexNeiron});
    }
}

std::uint32_t childCountOf(World& world, const char* name) {
    const ObjectRef o = world.find(name);
    return o ? o.childCount() : 0;
}

// The first loaded neuron of each index, as references in a document reach only the first.
using FirstByIndex = std::unordered_map<std::int32_t, ObjectRef>;

// Gives the listed children of a block their targets and returns the block, or none if the scene
// lacks it, even when the list is empty. An entry whose target index was not loaded is passed
// over, so that child keeps the target it had. If two entries name the same child, the later one
// wins.
template <class Element>
ObjectRef linkElements(World& world, const char* block, const std::vector<NetElement>& list,
                       const FirstByIndex& neirons) {
    const ObjectRef b = world.find(block);
    for (const NetElement& e : list) {
        const auto it = neirons.find(e.target);
        if (it == neirons.end() || !b) continue;
        // The reader has checked the position against this block's children.
        const ObjectRef child = b.child(static_cast<std::uint32_t>(e.Index));
        Element* element = child ? child.get<Element>() : nullptr;
        if (!element) continue;
        // The target is stored before the message goes out, so a receiver that looks at it finds
        // the new neuron.
        element->NeironTarget = it->second;
        child.send(resetLinkMessage());
    }
    return b;
}

std::string neironRef(ObjectRef neiron) {
    const NeironScript* n = neiron ? neiron.get<NeironScript>() : nullptr;
    return n ? formatInt(n->IndexNeiron) : "0";
}

// The fields of a NetRule are filled by position, so their order here has to follow its
// declaration. A manager that is none or has no ManagerScripting adds no rules.
void collectRules(ObjectRef manager, const AreaRefs& refs, std::vector<NetRule>& out) {
    const ManagerScripting* m = manager ? manager.get<ManagerScripting>() : nullptr;
    if (!m) return;
    for (const ManagerScripting::ScriptNet& r : m->ListScript)
        out.push_back({r.TypeActivator, r.TypeAct, neironRef(r.ANeiron), refs.of(r.AArea),
                       r.threshold, r.controller, r.delay, r.delayStep, r.hunger,
                       neironRef(r.ActNeiron), refs.of(r.ActArea), r.ActMod, r.TimeMod});
}

// Rule references: "0" is no neuron; any other text is taken as it stands and appended to
// "Neiron", so only the plain decimal form of an index finds its neuron.
ObjectRef neironByRef(World& world, const std::string& text) {
    // The text "12" looks for the object named "Neiron12", which is the name buildNetwork gives to
    // a neuron of index 12; "012" would look for another name.
    if (text == "0") return {};
    return world.find("Neiron" + text);
}

// With three areas, references 0 to 2 pick an entry and 3 gives none, as does any negative value
// other than kGlobalAreaRef.
ObjectRef areaByRef(std::int32_t ref, const std::vector<ObjectRef>& areas, ObjectRef global) {
    if (ref == kGlobalAreaRef) return global;
    if (ref >= 0 && static_cast<std::size_t>(ref) < areas.size())
        return areas[static_cast<std::size_t>(ref)];
    return {};
}

// Adds to the rules the manager already has; nothing is cleared here. Neurons are looked up by
// name in the world and areas by position in `areas`, so both must have been cloned, and the
// neurons named, before this runs.
void appendRules(World& world, ObjectRef manager, const std::vector<NetRule>& rules,
                 const std::vector<ObjectRef>& areas, ObjectRef global) {
    ManagerScripting* m = manager ? manager.get<ManagerScripting>() : nullptr;
    if (!m) return;
    for (const NetRule& r : rules) {
        ManagerScripting::ScriptNet& rule = m->ListScript.emplace_back();
        rule.TypeActivator = r.TypeActivator;
        rule.TypeAct = r.TypeAct;
        rule.ANeiron = neironByRef(world, r.ANeiron);
        rule.AArea = areaByRef(r.AArea, areas, global);
        rule.threshold = r.threshold;
        rule.controller = r.controller;
        rule.delay = r.delay;
        rule.delayStep = r.delayStep;
        rule.hunger = r.hunger;
        rule.ActNeiron = neironByRef(world, r.ActNeiron);
        rule.ActArea = areaByRef(r.ActArea, areas, global);
        rule.ActMod = r.ActMod;
        rule.TimeMod = r.TimeMod;
    }
}

}  // namespace

ObjectRef findGlobalArea(World& world, ObjectRef manager) {
    // The area editor names the scene's global area; a scene without one is searched.
    if (const ManagerArea* editor = manager ? manager.get<ManagerArea>() : nullptr)
        if (editor->GlobalArea) return editor->GlobalArea;
    ObjectRef found;
    // The callback cannot end the walk, so the test on `found` is what keeps the first match when
    // several areas carry the flag.
    world.pool<AreaScript>().forEachActive([&](AreaScript& a) {
        if (!found && a.Global) found = a.gameObject();
    });
    return found;
}

NetDocument collectNetwork(World& world, ObjectRef manager) {
    // The selected neuron's synapse targets carry "SelectSinaps" and would be missed by the
    // walk over "Neiron" below: deselecting gives them their tag back first.
    if (ManagerScript* editor = manager ? manager.get<ManagerScript>() : nullptr)
        editor->Selektor(ObjectRef{});
    NetDocument doc;

    // The whole area list has to be complete before `refs` is built, since neurons and rules below
    // ask it for positions. Objects tagged "Area" without an AreaScript get no position, which
    // also makes the unchecked dereference in the loop over `areas` valid.
    std::vector<ObjectRef> areas;
    world.forEachWithTag(Atom("Area"), [&](ObjectRef o) {
        if (o.get<AreaScript>()) areas.push_back(o);
    });
    const AreaRefs refs(areas);

    if (const ObjectRef g = findGlobalArea(world, manager))
        if (const AreaScript* a = g.get<AreaScript>()) doc.global = {a->Spike1, a->Spike2};

    doc.areas.reserve(areas.size());
    for (const ObjectRef o : areas) {
        const AreaScript& a = *o.get<AreaScript>();
        doc.areas.push_back({a.Name,
                             a.BallBool,
                             o.position(),
                             a.S,
                             a.H,
                             a.L,
                             a.R,
                             a.ColorR,
                             a.ColorG,
                             a.ColorB,
                             {a.Spike1, a.Spike2}});
    }

    world.forEachWithTag(Atom("Neiron"), [&](ObjectRef o) {
        const NeironScript* n = o.get<NeironScript>();
        if (!n) return;
        NetNeiron out;
        out.index = n->IndexNeiron;
        out.position = o.position();
        out.type = n->TypeIndexNeiron();
        out.params = paramsOf(*n);
        out.IndexArea = refs.of(n->Area);
        // Synapses of all neurons share one flat list, and each neuron records its own stretch of
        // it. With 10 synapses already collected and 4 more here, one of them without a target,
        // the neuron gets firstSinaps 10 and sinapsCount 3. The count is therefore taken from the
        // growth of the list and not from hitSinaps.
        out.firstSinaps = static_cast<std::uint32_t>(doc.sinapses.size());
        for (const ObjectRef s : n->hitSinaps) {
            const SinapsScript* sinaps = s ? s.get<SinapsScript>() : nullptr;
            // A synapse whose target is gone has nothing to refer to; it is left out.
            const NeironScript* target = sinaps && sinaps->NeironTarget()
                                             ? sinaps->NeironTarget().get<NeironScript>()
                                             : nullptr;
            if (!target) continue;
            doc.sinapses.push_back({target->IndexNeiron, sinaps->TypeSinaps(), sinaps->Force()});
        }
        out.sinapsCount = static_cast<std::uint32_t>(doc.sinapses.size()) - out.firstSinaps;
        doc.neirons.push_back(out);
    });

    collectRules(manager, refs, doc.rules);

    collectElements<OutScript>(world, "BlokEnter", doc.entry);
    collectElements<LineNumEye>(world, "Eye", doc.entryBlock);
    collectElements<LineNum>(world, "BlokExit", doc.output);
    return doc;
}

NetBlockSizes blockSizesOf(World& world) {
    // The order follows the fields of NetBlockSizes: entry, entryBlock, output.
    return {childCountOf(world, "BlokEnter"), childCountOf(world, "Eye"),
            childCountOf(world, "BlokExit")};
}

// A pass that lacks its template returns at once and undoes nothing: clones made up to then stay
// in the scene and in `state`. An empty result means only that no template was missing, not that
// the read was complete.
std::string buildNetwork(World& world, ObjectRef manager, const NetReadResult& read,
                         const NetTemplates& templates, NetLoadState& state) {
    const NetDocument& doc = read.doc;
    const ObjectRef globalArea = findGlobalArea(world, manager);

    if (read.globalRead && globalArea)
        if (AreaScript* g = globalArea.get<AreaScript>()) {
            g->Spike1 = doc.global.Spike1;
            g->Spike2 = doc.global.Spike2;
        }

    // --- areas ---
    const Quat areaRotation = templates.ballArea ? templates.ballArea.rotation() : Quat(1, 0, 0, 0);
    state.NewLidtArea.reserve(doc.areas.size());
    for (const NetArea& a : doc.areas) {
        const ObjectRef source = a.BallBool ? templates.ballArea : templates.boxArea;
        if (!source) return a.BallBool ? "no ball-area template" : "no box-area template";
        // Both kinds of area take the rotation of the ball template, or the fallback quaternion
        // when there is no such template.
        const ObjectRef clone = world.clone(source, a.position, areaRotation);
        if (AreaScript* area = clone.get<AreaScript>()) {
            area->Name = a.Name;
            area->R = a.R;
            area->S = a.S;
            area->H = a.H;
            area->L = a.L;
            area->ColorR = a.ColorR;
            area->ColorG = a.ColorG;
            area->ColorB = a.ColorB;
            // A ball is scaled by its diameter, so R = 1.5 gives a scale of 3, while a box uses S,
            // H and L directly. The choice follows the BallBool of the clone itself, not the one
            // in the document.
            clone.setLocalScale(area->BallBool ? Vec3(2 * a.R) : Vec3(a.S, a.H, a.L));
            clone.send(applyAreaColorMessage());
            area->Spike1 = a.curves.Spike1;
            area->Spike2 = a.curves.Spike2;
        }
        clone.setName("Area(" + a.Name + ")");
        // Added even when the clone has no AreaScript, so that entry i still belongs to area i of
        // the document.
        state.NewLidtArea.push_back(clone);
        if (ManagerArea* editor = manager ? manager.get<ManagerArea>() : nullptr)
            editor->hitArea.push_back(clone);
    }

    // --- neurons ---
    if (!doc.neirons.empty() && !templates.neiron) return "no neuron template";
    const Quat neironRotation = templates.neiron ? templates.neiron.rotation() : Quat(1, 0, 0, 0);
    state.NewGameOjectList.reserve(doc.neirons.size());
    FirstByIndex first;
    first.reserve(doc.neirons.size());
    std::string name;
    for (const NetNeiron& n : doc.neirons) {
        const ObjectRef clone = world.clone(templates.neiron, n.position, neironRotation);
        if (NeironScript* neiron = clone.get<NeironScript>()) {
            neiron->TypeIndexNeiron(n.type);
            neiron->IndexNeiron = n.index;
            // Keeps the largest index seen: 4, 9, 2 ends with 9. It becomes the manager's
            // EndIndexNeiron once all neurons are read.
            if (n.index > state.MaxIndex) state.MaxIndex = n.index;
            // A reference of 0 or more is used as a subscript without a check here, so the read
            // must have kept it below the number of areas. A negative value other than
            // kGlobalAreaRef leaves the Area the clone came with.
            if (n.IndexArea == kGlobalAreaRef)
                neiron->Area = globalArea;
            else if (n.IndexArea >= 0)
                neiron->Area = state.NewLidtArea[static_cast<std::size_t>(n.IndexArea)];
            if (AreaScript* area = neiron->areaScript()) area->amount += 1;
            applyParams(n.params, n.present, *neiron);
            // emplace leaves an existing entry alone, so the first neuron of an index keeps it.
            // Only clones with a NeironScript enter the map, and the synapse pass relies on that
            // when it uses the script without a null test.
            first.emplace(n.index, clone);
        }
        name = "Neiron";
        name += std::to_string(n.index);
        clone.setName(name);
        state.NewGameOjectList.push_back(clone);
    }
    // With only part of the neurons read, synapses, rules and element targets are not built. This
    // is not reported as a failure here; the reason is in `read.error`.
    if (!read.neironsComplete) return {};
    if (ManagerScript* m = manager ? manager.get<ManagerScript>() : nullptr)
        m->EndIndexNeiron = state.MaxIndex;

    // --- synapses ---
    if (!doc.sinapses.empty() && !templates.sinaps) return "no synapse template";
    const Quat sinapsRotation = templates.sinaps ? templates.sinaps.rotation() : Quat(1, 0, 0, 0);
    // Synapses need a second walk over the neurons because a target may come later in the document
    // than its source.
    for (const NetNeiron& n : doc.neirons) {
        if (n.sinapsCount == 0) continue;
        const auto source = first.find(n.index);
        if (source == first.end()) continue;
        const ObjectRef from = source->second;
        NeironScript* neiron = from.get<NeironScript>();
        const Vec3 at = from.position();
        // Neurons that share an index all hang their synapses on the first of them, so the room
        // needed is added to what the list already holds.
        neiron->hitSinaps.reserve(neiron->hitSinaps.size() + n.sinapsCount);
        for (const NetSinaps& s : doc.sinapsesOf(n)) {
            const ObjectRef clone = world.clone(templates.sinaps, at, sinapsRotation, from);
            if (SinapsScript* sinaps = clone.get<SinapsScript>()) {
                const auto target = first.find(s.target);
                // A target index with no loaded neuron still produces a synapse, but one without a
                // target; collectNetwork would leave it out of the next save.
                sinaps->NeironTarget(target == first.end() ? ObjectRef{} : target->second);
                sinaps->Force(s.force);
                sinaps->TypeSinaps(s.type);
            }
            neiron->hitSinaps.push_back(clone);
        }
    }

    appendRules(world, manager, doc.rules, state.NewLidtArea, globalArea);

    // --- element targets ---
    const ObjectRef enter = linkElements<OutScript>(world, "BlokEnter", doc.entry, first);
    const ObjectRef eye = linkElements<LineNumEye>(world, "Eye", doc.entryBlock, first);
    // "Eye" takes precedence when the scene has it; otherwise "BlokEnter" is recorded, which may
    // be none.
    state.EntryOject = eye ? eye : enter;
    state.OutputOject = linkElements<LineNum>(world, "BlokExit", doc.output, first);
    return {};
}

}  // namespace nw

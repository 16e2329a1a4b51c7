// [SECTION] shared outline helpers
// [SECTION] skeleton
// [SECTION] muscles
// [SECTION] heart
// [SECTION] lungs
// [SECTION] digestive system
// [SECTION] circulatory system
// [SECTION] anchors

#include "anatomy/body_drawings.hpp"

#include <array>
#include <vector>

namespace nw {

namespace {

using sketch::Frame;
using sketch::Pen;

// The midline is half the design width of 380. Only points written with kMid or passed through
// mirror follow this value; many shapes below spell out literal x positions around 190 and would
// stay where they are if it changed.
constexpr float kMid = 190;

// ---------------------------------------------------------------------------------------------
// [SECTION] shared outline helpers
// ---------------------------------------------------------------------------------------------

const RgbaF kOutline{0.55f, 0.6f, 0.72f, 1};
// The alpha of these colours is 1. Where a drawing needs a fainter stroke it copies the three
// channels into a new pen with a lower alpha, so a change here reaches those strokes too.
const RgbaF kBone{0.93f, 0.9f, 0.8f, 1};
const RgbaF kMuscle{0.86f, 0.38f, 0.36f, 1};
const RgbaF kArtery{0.92f, 0.22f, 0.2f, 1};
const RgbaF kVein{0.33f, 0.5f, 0.98f, 1};
const RgbaF kOrgan{0.88f, 0.55f, 0.5f, 1};
const RgbaF kAir{0.7f, 0.85f, 0.95f, 1};

// Reflects x about the midline and keeps y: x = 178 becomes 380 - 178 = 202. A point at x = 190
// maps to itself, so mirrored strokes that start there meet without a gap.
Vec2 mirror(Vec2 p) {
    return {2 * kMid - p.x, p.y};
}

// Draws a shape given for the picture's left half and its mirror image on the right half.
template <class Draw>
void both(Draw&& draw) {
    // The two calls pass lambdas of different types, so a callback has to take its mapping as a
    // generic parameter (auto m). The callback's whole body runs twice: a point not wrapped in m
    // would be painted twice in the same place and be missing from the other side.
    draw([](Vec2 p) { return p; });
    draw([](Vec2 p) { return mirror(p); });
}

// Draws the faint figure that drawMuscles and drawCirculatory paint over, so both call it before
// anything else. The head lies on the midline and stays outside both, which would otherwise stroke
// it twice.
void bodyOutline(const Frame& f) {
    const Pen pen{kOutline, 1.5f};
    sketch::ellipse(f, {kMid, 55}, {32, 40}, pen);
    both([&](auto m) {
        sketch::line(f, m({178, 93}), m({176, 108}), pen);
        // The shoulder and outer arm run from the neck's end at (176, 108) to the wrist. With the
        // inner arm line below they end at y = 350 at x = 84 and 96, just above the hand, whose
        // ellipse starts at 372 - 21 = 351.
        sketch::curve(f,
                      {m({176, 108}), m({142, 116}), m({118, 130}), m({106, 160}), m({98, 250}),
                       m({84, 350})},
                      false, pen);
        sketch::curve(f, {m({122, 172}), m({112, 250}), m({96, 350})}, false, pen);
        sketch::ellipse(f, m({89, 372}), {11, 21}, pen);
        sketch::curve(f, {m({122, 172}), m({130, 250}), m({134, 320})}, false, pen);
        sketch::curve(f, {m({134, 320}), m({132, 400}), m({136, 470}), m({140, 580})}, false, pen);
        // This inner leg line starts on the midline, so it and its mirror image join at (190,
        // 362). At the ankle it is 16 units from the outer line, with the foot centred between
        // them at x = 148.
        sketch::curve(f, {m({kMid, 362}), m({172, 400}), m({160, 470}), m({156, 580})}, false, pen);
        sketch::ellipse(f, m({148, 598}), {14, 10}, pen);
    });
}

// A vessel or a tube: a darker rim under a lighter core.
void tube(const Frame& f, std::initializer_list<Vec2> path, RgbaF colour, float width) {
    // The rim is the same path at 55% brightness and 2 units wider, so 1 unit shows on each side
    // of the core. It has to be stroked first or it would cover the core. The rim is opaque
    // whatever alpha the colour has. Where tubes cross, the one drawn later lies on top, so the
    // order of calls decides which vessel passes in front.
    const RgbaF rim{colour.r * 0.55f, colour.g * 0.55f, colour.b * 0.55f, 1};
    sketch::curve(f, path, false, {rim, width + 2});
    sketch::curve(f, path, false, {colour, width});
}

// ---------------------------------------------------------------------------------------------
// [SECTION] skeleton
// ---------------------------------------------------------------------------------------------

void drawSkeleton(const Frame& f) {
    // The three pens share one colour and differ in weight: main bones, small bones and, at 45%
    // alpha, the shoulder blades behind the ribs. The spine loop below steps y by 9 from 106 to
    // 313, which gives 24 blocks 7 high with gaps of 2.
    const Pen bone{kBone, 2.5f};
    const Pen thin{kBone, 1.5f};
    const Pen faint{{kBone.r, kBone.g, kBone.b, 0.45f}, 1.5f};

    // Skull and jaw.
    sketch::ellipse(f, {kMid, 48}, {31, 37}, bone);
    both([&](auto m) { sketch::ellipse(f, m({177, 52}), {7, 6}, thin); });
    // The nose opening is a closed triangle on the midline. Its base corners at 185 and 195 are
    // already symmetric, so it needs no mirrored pass.
    sketch::polyline(f, {{kMid, 58}, {185, 70}, {195, 70}}, true, thin);
    sketch::curve(f, {{163, 68}, {166, 90}, {kMid, 101}, {214, 90}, {217, 68}}, false, bone);

    // Spine, drawn first so the ribs lie over it.
    for (float y = 106; y < 322; y += 9)
        sketch::rect(f, {185, y}, {195, y + 7}, thin, 1.5f);

    // Rib cage, sternum, collarbones and shoulder blades.
    for (int k = 0; k < 9; ++k) {
        // Nine pairs of ribs are spaced 11 apart, from y = 136 for k = 0 to y = 224 for k = 8.
        const float y = 136 + 11.0f * static_cast<float>(k);
        // Reach is how far a rib extends sideways from the midline. The first six pairs use 58;
        // then it shrinks by 5 a pair to 53, 48 and 43, which narrows the bottom of the cage.
        const float reach = k < 6 ? 58.0f : 58.0f - 5.0f * static_cast<float>(k - 5);
        both([&](auto m) {
            // Each rib starts near the midline, rises slightly, bends down at full reach and turns
            // back in by 4. For k = 0 the points are (184, 136), (155.2, 133), (132, 146) and
            // (136, 158).
            sketch::curve(f,
                          {m({184, y}), m({kMid - reach * 0.6f, y - 3}), m({kMid - reach, y + 10}),
                           m({kMid - reach + 4, y + 22})},
                          false, thin);
        });
    }
    // The breastbone's sides at 184 and 196 match the inner ends of the ribs on the two sides.
    // Moving one means moving the other.
    sketch::rect(f, {184, 127}, {196, 214}, bone, 3);
    both([&](auto m) {
        sketch::curve(f, {m({183, 122}), m({160, 117}), m({126, 124})}, false, bone);
        sketch::polyline(f, {m({128, 132}), m({152, 138}), m({138, 190})}, true, faint);
    });

    // Arms and hands.
    both([&](auto m) {
        sketch::ellipse(f, m({120, 134}), {7, 7}, thin);
        sketch::line(f, m({119, 138}), m({101, 245}), bone);
        sketch::line(f, m({95, 254}), m({80, 344}), bone);
        sketch::line(f, m({106, 254}), m({93, 344}), thin);
        sketch::ellipse(f, m({87, 354}), {12, 8}, thin);
        // Five fingers fan out from the hand. Their bases are 4.5 apart, from x = 78 to 96, and
        // start at y = 363, just under the hand ellipse that ends at 362.
        for (int d = 0; d < 5; ++d) {
            const float x = 78 + 4.5f * static_cast<float>(d);
            // The sideways shift grows by 3 per finger from -6 to 6, so the first finger leans
            // outwards, the middle one (d = 2) stays vertical at x = 87 and the last leans
            // inwards.
            sketch::line(f, m({x, 363}), m({x - 6 + 3 * static_cast<float>(d), 380}), thin);
            // The second finger bone starts 3 units below the first, leaving a gap for the joint,
            // and uses the same x as the first one's end. For d = 0 it runs from x = 72 to 70, for
            // d = 4 it stays at 102.
            sketch::line(f, m({x - 6 + 3 * static_cast<float>(d), 383}),
                         m({x - 8 + 3.5f * static_cast<float>(d), 400}), thin);
        }
    });

    // Pelvis and sacrum.
    sketch::curve(f,
                  {{150, 318},
                   {132, 333},
                   {140, 360},
                   {168, 368},
                   {kMid, 372},
                   {212, 368},
                   {240, 360},
                   {248, 333},
                   {230, 318},
                   {210, 335},
                   {kMid, 340},
                   {170, 335}},
                  true, bone);
    sketch::polyline(f, {{180, 322}, {200, 322}, {kMid, 352}}, true, thin);

    // Legs and feet.
    both([&](auto m) {
        sketch::ellipse(f, m({157, 352}), {7, 7}, thin);
        // The thigh bone stops at 465 and the shin bone starts at 488, leaving room for the
        // kneecap, which covers y from 467 to 485. Moving the knee means adjusting all three.
        sketch::line(f, m({157, 358}), m({150, 465}), {kBone, 3});
        sketch::ellipse(f, m({150, 476}), {8, 9}, bone);
        sketch::line(f, m({148, 488}), m({150, 580}), {kBone, 3});
        sketch::line(f, m({162, 490}), m({163, 576}), thin);
        sketch::ellipse(f, m({153, 590}), {12, 8}, thin);
        for (int t = 0; t < 5; ++t) {
            const float x = 145 + 4.0f * static_cast<float>(t);
            // Toes fan out like the fingers, with a shift of -6, -3, 0, 3 and 6 from bases at x =
            // 145 to 161. The middle toe therefore points straight down at x = 153, the centre of
            // the foot.
            const float spread = -6 + 3.0f * static_cast<float>(t);
            sketch::line(f, m({x, 598}), m({x + spread, 612}), thin);
            // The toe tip repeats the shift scaled by 1.1, so it keeps the lean of the bone above
            // it: for t = 0 it goes from x = 139 to 138.4. The 2 units between 612 and 614 are the
            // joint.
            sketch::line(f, m({x + spread, 614}), m({x + spread * 1.1f, 624}), thin);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// [SECTION] muscles
// ---------------------------------------------------------------------------------------------

void drawMuscles(const Frame& f) {
    bodyOutline(f);
    const Pen muscle{kMuscle, 2};
    const Pen fibre{{kMuscle.r, kMuscle.g, kMuscle.b, 0.5f}, 1};

    // This shape spans the midline and its corners pair up around it (176 with 204, 130 with 250),
    // so it is drawn once, outside both.
    sketch::polyline(f, {{176, 108}, {204, 108}, {250, 128}, {130, 128}}, true, muscle);
    both([&](auto m) {
        sketch::ellipse(f, m({122, 143}), {15, 22}, muscle);  // deltoid
        sketch::curve(f,
                      {m({186, 140}), m({150, 138}), m({136, 160}), m({160, 180}), m({186, 178})},
                      true, muscle);                                                    // pectoral
        sketch::ellipse(f, m({114, 200}), {9, 32}, muscle);                             // biceps
        sketch::curve(f, {m({106, 170}), m({100, 205}), m({103, 238})}, false, fibre);  // triceps
        sketch::ellipse(f, m({150, 412}), {17, 50}, muscle);  // quadriceps
        sketch::line(f, m({150, 365}), m({150, 460}), fibre);
        sketch::ellipse(f, m({145, 522}), {11, 36}, muscle);  // calf
        sketch::ellipse(f, m({168, 80}), {6, 11}, muscle);    // masseter
    });
    // The triceps lies behind the arm: its outer edge shows as a band along the arm's outside.
    both([&](auto m) {
        sketch::curve(f, {m({108, 165}), m({101, 205}), m({99, 240})}, false, muscle);
    });

    // Abdominals: two columns of segments either side of the midline.
    for (int row = 0; row < 4; ++row) {
        // Four rows start at y = 228, 252, 276 and 300. Blocks are 20 high on a pitch of 24, which
        // leaves gaps of 4.
        const float y = 228 + 24.0f * static_cast<float>(row);
        // Mirroring turns x = 171 and 188 into 209 and 192, so on that side the first corner is
        // the right-hand one. The call relies on rect accepting its corners in either horizontal
        // order. The gap between the columns, 188 to 192, is the midline.
        both([&](auto m) { sketch::rect(f, m({171, y}), m({188, y + 20}), muscle, 3); });
    }
    both([&](auto m) {
        sketch::curve(f, {m({165, 222}), m({150, 270}), m({168, 330})}, false, fibre);
    });
}

// ---------------------------------------------------------------------------------------------
// [SECTION] heart
// ---------------------------------------------------------------------------------------------

void drawHeart(const Frame& f) {
    // The heart is not symmetric, so nothing here goes through both and each point is a literal
    // position. As the body's right is on the left of the picture, the right atrium is the ellipse
    // with the smaller x.
    const Pen wall{kOrgan, 2.5f};
    const Pen inner{{kOrgan.r, kOrgan.g, kOrgan.b, 0.7f}, 1.5f};

    // Great vessels behind the heart first.
    tube(f, {{135, 130}, {135, 190}, {138, 262}}, kVein, 22);  // superior vena cava
    // The aorta climbs from inside the heart outline, arches over to the right of the picture and
    // comes down again. It is painted before the pulmonary trunk, so the trunk passes in front
    // where they cross.
    tube(f, {{178, 300}, {176, 210}, {186, 150}, {228, 134}, {262, 160}, {270, 250}}, kArtery,
         22);                                                  // aorta
    tube(f, {{196, 310}, {204, 250}, {220, 212}}, kVein, 18);  // pulmonary trunk
    // Both side branches start at (220, 212), the trunk's last point, and split left and right
    // from there. If the trunk's end moves, these two starts have to move with it.
    tube(f, {{220, 212}, {262, 204}, {300, 212}}, kVein, 11);
    tube(f, {{220, 212}, {180, 222}, {150, 228}}, kVein, 11);

    // The heart: atria above, ventricles below, the septum between the ventricles.
    sketch::curve(f,
                  {{118, 262},
                   {104, 320},
                   {132, 400},
                   {200, 468},
                   {258, 420},
                   {284, 342},
                   {266, 272},
                   {214, 258},
                   {170, 256}},
                  true, wall);
    sketch::ellipse(f, {146, 300}, {34, 42}, inner);  // right atrium
    sketch::ellipse(f, {258, 286}, {26, 20}, inner);  // left atrium, seen behind
    // The right ventricle is a closed shape, while the left ventricle below is an open curve. The
    // thicker septum stroke, drawn last, runs between them from (236, 322) to (202, 464) and
    // closes off the left one visually.
    sketch::curve(f, {{150, 336}, {236, 322}, {222, 440}, {198, 458}, {152, 402}}, true, inner);
    sketch::curve(f, {{242, 326}, {278, 352}, {256, 428}, {208, 462}}, false, inner);
    sketch::curve(f, {{236, 322}, {226, 390}, {202, 464}}, false, {kOrgan, 3});
}

// ---------------------------------------------------------------------------------------------
// [SECTION] lungs
// ---------------------------------------------------------------------------------------------

void drawLungs(const Frame& f) {
    // The two lungs are written out separately instead of mirrored, because only the body's left
    // lung has the notch for the heart. The pens for the pleura, fissures and small airways are
    // thinner than the lung outline so the layers stay distinguishable.
    const Pen lung{kAir, 2};
    const Pen fissure{{kAir.r, kAir.g, kAir.b, 0.6f}, 1.2f};
    const Pen pleura{{0.95f, 0.9f, 0.6f, 0.8f}, 1.2f};
    const Pen airway{{0.9f, 0.92f, 0.95f, 1}, 3};
    const Pen twig{{0.9f, 0.92f, 0.95f, 0.8f}, 1.2f};

    // Pleura: a second outline just outside each lung; the gap between them holds the fluid.
    sketch::curve(f,
                  {{166, 100},
                   {124, 142},
                   {86, 238},
                   {60, 350},
                   {66, 440},
                   {122, 450},
                   {173, 428},
                   {180, 300},
                   {178, 196}},
                  true, pleura);
    // This outline follows the notch as well: it passes (232, 384) and (207, 350) where the lung
    // passes (240, 382) and (215, 352), which keeps the gap at about 8 units. Reshaping a lung
    // means reshaping its pleura.
    sketch::curve(f,
                  {{214, 100},
                   {256, 142},
                   {294, 238},
                   {320, 350},
                   {314, 440},
                   {258, 450},
                   {222, 432},
                   {232, 384},
                   {207, 350},
                   {202, 280},
                   {202, 196}},
                  true, pleura);

    // The body's right lung (left of the picture): three lobes.
    sketch::curve(f,
                  {{165, 110},
                   {130, 150},
                   {95, 240},
                   {70, 350},
                   {75, 432},
                   {120, 441},
                   {165, 420},
                   {172, 300},
                   {170, 200}},
                  true, lung);
    // Two fissures split this lung into three lobes, one nearly level and one slanting. The other
    // lung has only the slanting one and so two lobes.
    sketch::line(f, {84, 300}, {170, 292}, fissure);
    sketch::curve(f, {{100, 228}, {130, 320}, {162, 410}}, false, fissure);
    // The body's left lung: two lobes and the notch for the heart.
    sketch::curve(f,
                  {{215, 110},
                   {250, 150},
                   {285, 240},
                   {310, 350},
                   {305, 432},
                   {260, 441},
                   {230, 425},
                   {240, 382},
                   {215, 352},
                   {212, 280},
                   {210, 200}},
                  true, lung);
    sketch::curve(f, {{288, 232}, {258, 320}, {236, 398}}, false, fissure);

    // Airways.
    sketch::rect(f, {181, 58}, {199, 202}, airway, 4);
    // The rungs run from y = 66 to 196, 14 in all, and stay 2 units inside the windpipe's walls at
    // x = 181 and 199.
    for (float y = 66; y < 200; y += 10)
        sketch::line(f, {183, y}, {197, y}, twig);
    // The main airways leave the bottom of the windpipe at y = 202 and end at (150, 232) and (252,
    // 242). Those ends are repeated as the first point of every branch in the two tables below, so
    // they have to be changed together.
    sketch::curve(f, {{186, 202}, {168, 214}, {150, 232}}, false, airway);
    sketch::curve(f, {{194, 202}, {222, 218}, {252, 242}}, false, airway);
    for (const auto& branch :
         std::array<std::array<Vec2, 3>, 3>{{{{{150, 232}, {134, 262}, {122, 300}}},
                                             {{{150, 232}, {142, 290}, {140, 330}}},
                                             {{{150, 232}, {126, 236}, {108, 250}}}}}) {
        sketch::curve(f, {branch[0], branch[1], branch[2]}, false, {airway.colour, 2});
    }
    for (const auto& branch :
         std::array<std::array<Vec2, 3>, 3>{{{{{252, 242}, {270, 280}, {278, 312}}},
                                             {{{252, 242}, {250, 300}, {260, 340}}},
                                             {{{252, 242}, {270, 240}, {284, 256}}}}}) {
        sketch::curve(f, {branch[0], branch[1], branch[2]}, false, {airway.colour, 2});
        // Two short twigs fork from each branch tip; for the tip (278, 312) they end at (286, 322)
        // and (272, 324). They are added as fixed offsets and not mirrored, so they follow the tip
        // if a branch is moved.
        sketch::line(f, branch[2], branch[2] + Vec2(8, 10), twig);
        sketch::line(f, branch[2], branch[2] + Vec2(-6, 12), twig);
    }
    // A bunch of air sacs at the end of one small airway.
    sketch::line(f, {122, 300}, {114, 352}, twig);
    // The five circles are 9 units across and their centres lie roughly 9 apart, so neighbours
    // about touch and read as a bunch. The stalk above continues the branch that ends at (122,
    // 300).
    for (const Vec2 sac :
         {Vec2{110, 358}, Vec2{119, 360}, Vec2{114, 367}, Vec2{105, 366}, Vec2{123, 369}}) {
        sketch::ellipse(f, sac, {4.5f, 4.5f}, twig);
    }

    // Diaphragm under both lungs.
    sketch::curve(f, {{40, 472}, {110, 438}, {kMid, 458}, {270, 434}, {340, 472}}, false,
                  {kMuscle, 3});
}

// ---------------------------------------------------------------------------------------------
// [SECTION] digestive system
// ---------------------------------------------------------------------------------------------

void drawDigestive(const Frame& f) {
    const Pen organ{kOrgan, 2};
    const Pen liver{{0.7f, 0.35f, 0.3f, 1}, 2.5f};
    const Pen bile{{0.55f, 0.8f, 0.35f, 1}, 2};
    const Pen gut{{0.92f, 0.7f, 0.55f, 1}, 2};

    // Head with the mouth and tongue.
    sketch::ellipse(f, {kMid, 56}, {46, 54}, {kOutline, 1.5f});
    sketch::ellipse(f, {kMid, 86}, {26, 12}, organ);
    sketch::filledEllipse(f, {kMid, 91}, {16, 6}, {0.9f, 0.5f, 0.55f, 1});

    // The tube starts at the mouth and stops at (206, 282), just above the stomach's first point
    // (206, 286). It is painted before the diaphragm, so the diaphragm's line crosses over it.
    tube(f, {{kMid, 100}, {193, 190}, {206, 282}}, {0.9f, 0.6f, 0.55f, 1}, 8);  // oesophagus

    sketch::curve(f, {{60, 282}, {130, 252}, {kMid, 266}, {250, 246}, {320, 282}}, false,
                  {kMuscle, 3});  // diaphragm

    sketch::curve(f, {{70, 284}, {190, 272}, {230, 288}, {200, 330}, {130, 350}, {80, 332}}, true,
                  liver);
    sketch::ellipse(f, {150, 350}, {8, 13}, bile);
    sketch::curve(f, {{158, 334}, {172, 356}, {186, 382}}, false, bile);

    sketch::curve(f,
                  {{206, 286},
                   {250, 286},
                   {286, 320},
                   {276, 370},
                   {232, 386},
                   {200, 372},
                   {214, 340},
                   {210, 300}},
                  true, organ);  // stomach
    // This thick band is drawn after the stomach and passes through (232, 386), a point of the
    // stomach's outline, so it covers the lower edge there.
    sketch::curve(f, {{186, 396}, {232, 386}, {282, 380}}, false, {{0.95f, 0.8f, 0.45f, 1}, 6});

    // Large intestine framing the coils of the small intestine, the appendix at its start.
    tube(f,
         {{112, 560},
          {106, 480},
          {110, 410},
          {190, 404},
          {280, 410},
          {286, 480},
          {282, 560},
          {220, 580},
          {kMid, 608}},
         {0.85f, 0.6f, 0.45f, 1}, 12);
    // The appendix hangs from the start of the large intestine at (112, 560), so it has to move
    // with that tube's first point.
    sketch::curve(f, {{112, 562}, {112, 578}, {120, 588}}, false, {gut.colour, 4});
    for (int row = 0; row < 5; ++row) {
        // Five waves sit 22 apart, from y = 428 to 516, each dipping by 10. With x from 138 to 246
        // they stay inside the frame formed by the large intestine, whose sides lie near 106 and
        // 286.
        const float y = 428 + 22.0f * static_cast<float>(row);
        sketch::curve(f, {{138, y}, {162, y + 10}, {190, y}, {218, y + 10}, {246, y}}, false, gut);
    }
    sketch::ellipse(f, {kMid, 614}, {5, 5}, organ);  // anus
}

// ---------------------------------------------------------------------------------------------
// [SECTION] circulatory system
// ---------------------------------------------------------------------------------------------

void drawCirculatory(const Frame& f) {
    // The body outline and then the heart come first so that the vessels lie over both. There is
    // no mirroring here: each kind of vessel is shown mainly on one side, which keeps veins and
    // arteries from covering each other.
    bodyOutline(f);
    sketch::curve(f, {{160, 188}, {150, 215}, {176, 246}, {204, 244}, {214, 214}, {196, 186}}, true,
                  {kOrgan, 2});  // heart

    // Veins, on the body's right side (left of the picture).
    tube(f, {{168, 92}, {162, 112}, {160, 128}}, kVein, 3);      // external jugular
    tube(f, {{181, 88}, {178, 110}, {177, 130}}, kVein, 5);      // internal jugular
    // Vessels are separate tubes joined by shared end points: this one ends at (130, 136), where
    // the axillary vein starts, and that ends at (118, 172), where the cephalic starts. Changing
    // an end without the next start breaks the line. Widths fall from 7 on the trunk to 2.5 on the
    // limbs.
    tube(f, {{177, 131}, {150, 133}, {130, 136}}, kVein, 5);     // subclavian
    tube(f, {{130, 136}, {124, 152}, {118, 172}}, kVein, 5);     // axillary
    tube(f, {{118, 172}, {104, 250}, {88, 345}}, kVein, 2.5f);   // cephalic
    tube(f, {{126, 190}, {118, 252}, {101, 345}}, kVein, 2.5f);  // basilic
    tube(f, {{178, 131}, {180, 170}, {181, 200}}, kVein, 7);     // superior vena cava
    tube(f, {{182, 236}, {182, 300}, {180, 342}}, kVein, 7);     // inferior vena cava
    tube(f, {{182, 282}, {168, 284}, {152, 286}}, kVein, 4);     // renal vein
    tube(f, {{176, 256}, {172, 300}, {166, 336}}, kVein, 3);     // superior mesenteric
    // Starts at (180, 342), the lower end of the inferior vena cava, so the leg vein continues the
    // trunk.
    tube(f, {{180, 342}, {160, 390}, {150, 470}}, kVein, 4);     // femoral
    tube(f, {{178, 368}, {168, 470}, {160, 580}}, kVein, 2.5f);  // great saphenous
    tube(f, {{150, 190}, {164, 194}, {176, 200}}, kVein, 3);     // pulmonary vein

    // Arteries, on the body's left side.
    tube(f, {{196, 206}, {196, 160}, {210, 150}, {216, 176}}, kArtery, 7);  // aortic arch
    // Although listed with the arteries, it takes the vein colour, as the pulmonary trunk does in
    // drawHeart. The abdominal aorta is painted next and so passes in front of it.
    tube(f, {{198, 212}, {216, 204}, {234, 198}}, kVein, 5);                // pulmonary artery
    // Picks up at (216, 176), where the aortic arch ends, and runs down to (198, 330), where the
    // common iliac takes over. That in turn hands on to the femoral at (212, 354).
    tube(f, {{216, 176}, {200, 222}, {198, 300}, {198, 330}}, kArtery, 7);  // abdominal aorta
    tube(f, {{198, 282}, {212, 284}, {228, 286}}, kArtery, 4);              // renal artery
    tube(f, {{200, 262}, {204, 300}, {206, 330}}, kArtery, 3);              // superior mesenteric
    tube(f, {{198, 330}, {206, 342}, {212, 354}}, kArtery, 5);              // common iliac
    // Branches off part-way along the common iliac, near (207, 345), instead of at one of its
    // ends.
    tube(f, {{207, 345}, {202, 358}, {199, 370}}, kArtery, 3);              // internal iliac
    tube(f, {{212, 354}, {217, 415}, {222, 470}}, kArtery, 5);              // femoral
    tube(f, {{224, 482}, {228, 530}, {232, 580}}, kArtery, 3);              // anterior tibial
    tube(f, {{232, 580}, {234, 590}, {236, 598}}, kArtery, 3);              // dorsalis pedis
    tube(f, {{224, 602}, {236, 608}, {248, 602}}, kArtery, 2);              // arch of the foot
    tube(f, {{205, 136}, {230, 137}, {250, 140}}, kArtery, 5);              // subclavian
    tube(f, {{250, 140}, {257, 160}, {262, 176}}, kArtery, 5);              // axillary
    tube(f, {{262, 176}, {272, 215}, {280, 252}}, kArtery, 4);              // brachial
    tube(f, {{204, 136}, {204, 112}, {205, 90}}, kArtery, 5);               // common carotid
}

// ---------------------------------------------------------------------------------------------
// [SECTION] anchors
// ---------------------------------------------------------------------------------------------

constexpr Vec2 kSkeletonAnchors[] = {
    {215, 30},  {172, 92},  {242, 190}, {187, 165}, {193, 280}, {140, 342}, {196, 330},
    {152, 410}, {230, 476}, {232, 530}, {162, 530}, {78, 396},  {236, 606}, {153, 590},
    {293, 354}, {88, 300},  {281, 300}, {110, 190}, {245, 160}, {150, 120},
};
// Anchors are typed in by hand and not derived from the shapes, so moving a shape means moving its
// point here. A part drawn on both sides gets one point on either side: (281, 205) lies by the
// triceps band on the right, the mirror of x = 99.
constexpr Vec2 kMuscleAnchors[] = {
    {112, 143}, {228, 118}, {281, 205}, {114, 200}, {235, 522},
    {150, 412}, {200, 276}, {158, 160}, {212, 80},
};
// Points may sit on a vessel as well as on a chamber: the last one, (135, 190), is the middle
// point of the superior vena cava's path.
constexpr Vec2 kHeartAnchors[] = {
    {176, 232}, {206, 256}, {266, 284}, {258, 392}, {224, 392}, {176, 390}, {130, 300}, {135, 190},
};
// Some points mark a space and not a line: (72, 330) lies near the narrow gap between lung and
// pleura, and (112, 362) falls among the air sacs.
constexpr Vec2 kLungsAnchors[] = {
    {197, 120}, {278, 314}, {230, 222}, {124, 290}, {292, 384}, {318, 300},
    {72, 330},  {150, 446}, {112, 362}, {98, 250},  {162, 218},
};
constexpr Vec2 kDigestiveAnchors[] = {
    {170, 86},  {195, 190}, {266, 330}, {206, 462}, {286, 480}, {190, 614}, {118, 584},
    {252, 384}, {100, 306}, {174, 360}, {146, 352}, {96, 264},  {204, 92},
};
// There are 28 points for the 28 tubes in drawCirculatory, in a different order from the calls
// there. Several repeat a path's middle point exactly, such as (150, 133) on the subclavian vein
// and (217, 415) on the femoral artery.
constexpr Vec2 kCirculatoryAnchors[] = {
    {164, 108}, {178, 112}, {150, 133}, {123, 155}, {205, 152}, {101, 282}, {226, 201},
    {118, 252}, {222, 285}, {160, 285}, {205, 318}, {156, 420}, {163, 530}, {240, 606},
    {234, 590}, {229, 530}, {217, 415}, {201, 362}, {206, 342}, {198, 296}, {170, 330},
    {182, 300}, {160, 192}, {274, 215}, {180, 170}, {257, 160}, {232, 137}, {204, 112},
};

}  // namespace

// Picks the drawing for one system and paints straight into the frame. There is no default case,
// so a value outside the six enumerators draws nothing. A new system needs a case both here and in
// partAnchors.
void drawBodySystem(BodySystem system, const sketch::Frame& frame) {
    switch (system) {
        case BodySystem::Skeleton:
            drawSkeleton(frame);
            break;
        case BodySystem::Muscles:
            drawMuscles(frame);
            break;
        case BodySystem::Heart:
            drawHeart(frame);
            break;
        case BodySystem::Lungs:
            drawLungs(frame);
            break;
        case BodySystem::Digestive:
            drawDigestive(frame);
            break;
        case BodySystem::Circulatory:
            drawCirculatory(frame);
            break;
    }
}

// The returned span views a constant array that lives as long as the program, so callers may keep
// it. Its length comes from the array itself: 20 points for the skeleton, 8 for the heart.
std::span<const Vec2> partAnchors(BodySystem system) {
    switch (system) {
        case BodySystem::Skeleton:
            return kSkeletonAnchors;
        case BodySystem::Muscles:
            return kMuscleAnchors;
        case BodySystem::Heart:
            return kHeartAnchors;
        case BodySystem::Lungs:
            return kLungsAnchors;
        case BodySystem::Digestive:
            return kDigestiveAnchors;
        case BodySystem::Circulatory:
            return kCirculatoryAnchors;
    }
    // Reached only by a value outside the enumerators; callers then get an empty span, so a loop
    // over it does nothing.
    return {};
}

}  // namespace nw

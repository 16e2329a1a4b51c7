/*
 * Builds the whole object tree of the anatomy viewer under one root: menu, six body-system panels
 * with their cards, back and info buttons, help card and tutorial. SceneBuilder makes the screen
 * objects, buildPanel assembles one panel from them, and buildAnatomyScene adds the script
 * components and fills in their references. Clicks reach those components through bindings that
 * name an object and a method. Creation order matters because later screens cover earlier ones,
 * and the position of a panel in the list doubles as its BodySystem value and its menu index.
 */
#include "anatomy/anatomy_scene.hpp"

#include <string>
#include <vector>

#include "anatomy/back_button.hpp"
#include "anatomy/body_drawings.hpp"
#include "anatomy/info_text_components.hpp"
#include "anatomy/info_texts.hpp"
#include "anatomy/main_maneger.hpp"
#include "anatomy/max_fps.hpp"
#include "anatomy/panel_overviews.hpp"
#include "anatomy/part_label_layout.hpp"
#include "anatomy/screen_ui.hpp"
#include "anatomy/traning_script.hpp"
#include "anatomy/tutorial_pictures.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

constexpr ScreenRect kFullScreen{0, 0, 1280, 720};
// The size is the drawing's own, so a point in the drawing becomes a screen position by adding
// this corner, without scaling.
constexpr ScreenRect kDrawingRect{250, 70, kBodyDrawingSize.x, kBodyDrawingSize.y};
constexpr float kLeftLabelsX = 20;
constexpr float kRightLabelsX = 650;
// Keeps both label columns clear of their neighbours: the left one ends at 230, before the drawing
// at 250, and the right one at 860, before the text box at 880.
constexpr float kLabelWidth = 210;
constexpr ScreenRect kTextBoxRect{880, 70, 380, 600};
constexpr std::string_view kTextHint =
    "\n<color=red>Parts of the body:</color>\nChoose a label on the drawing to read about that "
    "part here.\n";

// Every helper starts from element() and adds at most one more component to the object. Rectangles
// are in whole-screen coordinates even for children, so moving a parent's rectangle means moving
// those of its children too. The world is borrowed and must outlive the builder.
class SceneBuilder {
  public:
    explicit SceneBuilder(World& world) : world_(world) {}

    ObjectRef element(ObjectRef parent, std::string_view name, const ScreenRect& rect,
                      bool background = false, std::string_view title = {},
                      bool blocksInput = false) {
        const ObjectRef object = world_.create(name, parent);
        ScreenElement& e = world_.add<ScreenElement>(object);
        e.rect = rect;
        e.background = background;
        e.title = std::string(title);
        e.blocksInput = blocksInput;
        return object;
    }

    ObjectRef button(ObjectRef parent, std::string_view name, const ScreenRect& rect,
                     std::string_view text, std::vector<ButtonBinding> onClick) {
        const ObjectRef object = element(parent, name, rect);
        ScreenButton& b = world_.add<ScreenButton>(object);
        b.text = std::string(text);
        b.onClick = std::move(onClick);
        return object;
    }

    ObjectRef textBox(ObjectRef parent, std::string_view name, const ScreenRect& rect,
                      std::string_view text, bool background) {
        const ObjectRef object = element(parent, name, rect, background);
        world_.add<MarkupTextBox>(object).text = std::string(text);
        return object;
    }

    ObjectRef label(ObjectRef parent, std::string_view name, const ScreenRect& rect,
                    std::string_view text) {
        const ObjectRef object = element(parent, name, rect);
        world_.add<ScreenLabel>(object).text = std::string(text);
        return object;
    }

    // A card over the panel with a text, inert around it while it is shown.
    ObjectRef card(ObjectRef parent, std::string_view name, const ScreenRect& rect,
                   std::string_view title, std::string_view text) {
        const ObjectRef object = element(parent, name, rect, true, title, true);
        // The inset leaves a strip at the bottom for buttons. In the overview card, 380 high from
        // y 150, the text runs from 180 to 470 and the Close button starts at 480.
        textBox(object, std::string(name) + " Text",
                {rect.x + 20, rect.y + 30, rect.width - 40, rect.height - 90}, text, false);
        return object;
    }

    World& world() { return world_; }

  private:
    World& world_;
};

// Wraps a single binding as the list that button() expects.
std::vector<ButtonBinding> run(ButtonBinding binding) {
    return {std::move(binding)};
}

// What the later wiring needs from a finished panel. partButtons keeps the order of the part
// texts, so a button's position equals the index its click passes to infoButtons.
struct PanelParts {
    ObjectRef panel;
    ObjectRef textBox;
    std::vector<ObjectRef> partButtons;
};

// The panel of one body system: drawing, a label on each part bound to `infoButtons` of the
// system's info-text component on the panel, and the text box.
template <class InfoComponent>
PanelParts buildPanel(SceneBuilder& b, ObjectRef root, BodySystem system,
                      std::span<const InfoEntryText> texts) {
    const std::string name(bodySystemName(system));
    PanelParts parts;
    parts.panel = b.element(root, "Panel " + name, kFullScreen, true, {}, true);
    b.label(parts.panel, name + " Title", {250, 24, 380, 24}, name);

    const ObjectRef drawing = b.element(parts.panel, name + " Drawing", kDrawingRect);
    // The system is captured by value because the drawing function is kept in the component and
    // runs long after buildPanel has returned.
    b.world().add<ScreenDrawing>(drawing).draw = [system](const sketch::Frame& f) {
        drawBodySystem(system, f);
    };

    const std::span<const Vec2> anchors = partAnchors(system);
    const std::vector<ScreenRect> labels = layoutPartLabels(
        anchors, {kDrawingRect.x, kDrawingRect.y}, kBodyDrawingSize.x * 0.5f,
        {kLeftLabelsX, kRightLabelsX, kLabelWidth, kDrawingRect.y, kDrawingRect.height});
    // Stops at the shorter of the two lists, so an anchor without a text gets no button. The same
    // index picks the anchor, the label rectangle, the title and the argument of infoButtons, so
    // anchors and texts must be listed in the same order.
    for (std::size_t i = 0; i < anchors.size() && i < texts.size(); ++i) {
        const ObjectRef label =
            b.button(parts.panel, name + " Label " + std::to_string(i), labels[i], texts[i].title,
                     run(bindTo<&InfoComponent::infoButtons>(parts.panel, static_cast<int>(i))));
        // Anchors are relative to the drawing's corner: an anchor at (100, 50) gives a pointer to
        // (350, 120) on the screen.
        label.get<ScreenButton>()->pointsAt = Vec2(kDrawingRect.x, kDrawingRect.y) + anchors[i];
        parts.partButtons.push_back(label);
    }
    parts.textBox = b.textBox(parts.panel, name + " Text", kTextBoxRect, kTextHint, true);
    return parts;
}

}  // namespace

// Returns the root with the panels, cards, help and tutorial inactive. Objects are hidden only
// after they have been built and wired, and the components on the root receive their references
// along the way.
ObjectRef buildAnatomyScene(World& world, const AnatomySceneOptions& options) {
    SceneBuilder b(world);
    const ObjectRef root = world.create(kAnatomyRootName);
    world.add<ScreenCanvas>(root);
    world.add<MaxFPS>(root);
    // This reference and the tutorial's are written to until the end of the function while many
    // more components are added, so the code relies on World not moving existing components.
    MainManeger& menu = world.add<MainManeger>(root);
    TraningScript& tutorial = world.add<TraningScript>(root);

    // The menu, under everything else.
    const ObjectRef menuScreen = b.element(root, kAnatomyMenuName, kFullScreen, true);
    b.label(menuScreen, "Menu Title", {560, 110, 300, 24}, "Human anatomy");
    b.label(menuScreen, "Menu Subtitle", {460, 140, 420, 24},
            "Choose a body system to explore its parts.");

    // Panels come next so that they cover the menu; their back-button sets are bound below,
    // once every panel exists.
    std::vector<PanelParts> panels;
    // The order of these six calls must follow the values of BodySystem: later loops get the
    // system by casting the index, and the wiring below uses the fixed indices 0 to 5.
    panels.push_back(buildPanel<Skeleton>(b, root, BodySystem::Skeleton, skeletonTexts()));
    panels.push_back(buildPanel<muscleScripts>(b, root, BodySystem::Muscles, muscleTexts()));
    panels.push_back(buildPanel<HeartScript>(b, root, BodySystem::Heart, heartTexts()));
    panels.push_back(buildPanel<LungsScripts>(b, root, BodySystem::Lungs, lungsTexts()));
    panels.push_back(buildPanel<StomchScripts>(b, root, BodySystem::Digestive, stomachTexts()));
    panels.push_back(
        buildPanel<CirculaoryScripts>(b, root, BodySystem::Circulatory, circulatoryTexts()));

    // Takes pointers to members because each info component has its own names for the button list
    // and the text box.
    auto wire = [](auto& component, auto buttonsField, auto textField, const PanelParts& p) {
        component.*buttonsField = p.partButtons;
        component.*textField = p.textBox;
    };
    wire(world.add<Skeleton>(panels[0].panel), &Skeleton::SkeletonButtons, &Skeleton::skeletonText,
         panels[0]);
    wire(world.add<muscleScripts>(panels[1].panel), &muscleScripts::MuscleButtons,
         &muscleScripts::MuscleText, panels[1]);
    wire(world.add<HeartScript>(panels[2].panel), &HeartScript::HeartButtons,
         &HeartScript::HeartText, panels[2]);
    wire(world.add<LungsScripts>(panels[3].panel), &LungsScripts::LungsButtons,
         &LungsScripts::LungsText, panels[3]);
    wire(world.add<StomchScripts>(panels[4].panel), &StomchScripts::StmochButtons,
         &StomchScripts::StmochText, panels[4]);
    wire(world.add<CirculaoryScripts>(panels[5].panel), &CirculaoryScripts::CirculatoryButtons,
         &CirculaoryScripts::CirculatoryText, panels[5]);

    // Each panel's overview card, opened by the info button and closed by its own button.
    constexpr ScreenRect kCardRect{250, 150, 780, 380};
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const BodySystem system = static_cast<BodySystem>(i);
        const std::string name(bodySystemName(system));
        const ObjectRef panel = panels[i].panel;
        const ObjectRef card =
            b.card(panel, name + " Overview", kCardRect, name, bodySystemOverview(system));
        // Bound before the backButton is added to the panel two lines below; the binding needs
        // only the panel object at this point.
        b.button(card, name + " Overview Close", {590, 480, 100, 36}, "Close",
                 run(bindTo<&backButton::backbtn>(panel)));
        backButton& buttons = world.add<backButton>(panel);
        buttons.info = card;
        buttons.Manager = root;
        // Hidden separately from its panel, so that showing the panel again does not bring up the
        // card with it.
        card.setActive(false);
        // The position in this list is the index that the menu buttons pass to OnClick, so panels
        // must be appended in the order of the panels vector.
        menu.panel.push_back(panel);
    }

    // More about the skeleton and the muscles: the overview cards of those two panels lead to a
    // second-level card.
    constexpr ScreenRect kFactsRect{300, 180, 680, 320};
    const ObjectRef skeletonFactsCard =
        b.card(panels[0].panel, "Skeleton Facts", kFactsRect, "Skeleton", skeletonFacts());
    b.button(skeletonFactsCard, "Skeleton Facts Close", {590, 450, 100, 36}, "Close",
             run(bindTo<&backButton::backFromSkull>(panels[0].panel)));
    const ObjectRef muscleFactsCard =
        b.card(panels[1].panel, "Muscle Facts", kFactsRect, "Muscles", muscleFacts());
    // Unlike the skeleton's Close button, this one is a child of the panel and not of the card.
    // Hiding the card therefore does not hide it, which is why it is handed to both backButton and
    // MainManeger and is deactivated by itself below.
    const ObjectRef backFromMuscleFacts =
        b.button(panels[1].panel, "Muscle Facts Close", {590, 450, 100, 36}, "Close",
                 run(bindTo<&backButton::backFromSkull>(panels[1].panel)));
    // These lookups need the backButton components that the loop over the panels has just added,
    // so this block cannot move above that loop.
    panels[0].panel.get<backButton>()->textPanel = skeletonFactsCard;
    panels[1].panel.get<backButton>()->textPanel = muscleFactsCard;
    panels[1].panel.get<backButton>()->backFromTaxtpanel = backFromMuscleFacts;
    // Covers just the first two panels, skeleton and muscles, the ones with a second-level card.
    // Both buttons make the same call on the root and pass no index.
    for (std::size_t i = 0; i < 2; ++i) {
        const ObjectRef card = panels[i].panel.get<backButton>()->info;
        b.button(card, "More Facts " + std::to_string(i), {740, 480, 120, 36}, "More facts",
                 run(bindTo<&MainManeger::infoButton>(root)));
    }
    // Same order as the panels: skeleton at 0, muscles at 1.
    menu.infopanel2 = {skeletonFactsCard, muscleFactsCard};
    menu.backfromheart = backFromMuscleFacts;
    for (const ObjectRef o : {skeletonFactsCard, muscleFactsCard, backFromMuscleFacts}) {
        o.setActive(false);
    }

    // Back to the menu, with the info button beside it. The info button is the back button's
    // child, so leaving a panel hides both.
    const ObjectRef backToMenu = b.button(root, kBackToMenuName, {20, 16, 110, 36}, "Back",
                                          run(bindTo<&MainManeger::BackMenu>(root)));
    world.add<back>(backToMenu);
    std::vector<ButtonBinding> showOverview;
    // One info button serves all the panels, so it carries an infoPanel binding for each of them.
    for (const PanelParts& p : panels)
        showOverview.push_back(bindTo<&backButton::infoPanel>(p.panel));
    const ObjectRef infoButton =
        b.button(backToMenu, kInfoButtonName, {140, 16, 80, 36}, "Info", std::move(showOverview));
    menu.backMenuBtn = backToMenu;
    menu.infoButton2 = infoButton;

    // Menu buttons: open the panel and show its back and info buttons.
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // Lays the entries out in rows of three. Entry 4 has column 1 and row 1 and lands at (520,
        // 300). The step of 270 is the button width of 240 plus a gap of 30, and the fixed buttons
        // below use the same columns at 250, 520 and 790.
        const float col = static_cast<float>(i % 3), row = static_cast<float>(i / 3);
        const std::string name(bodySystemName(static_cast<BodySystem>(i)));
        // Each entry carries two bindings: the first passes the panel's index to the menu, the
        // second makes the same call on that panel as its overview card's Close button.
        const ObjectRef entry =
            b.button(menuScreen, "Menu " + name, {250 + 270 * col, 200 + 100 * row, 240, 70}, name,
                     {bindTo<&MainManeger::OnClick>(root, static_cast<int>(i)),
                      bindTo<&backButton::backbtn>(panels[i].panel)});
        // Must equal the object name that buildPanel gives the panel, so the two "Panel " prefixes
        // have to change together.
        world.add<MenuNode>(entry).sceneName = "Panel " + name;
    }
    // The 0 is the position of the help card in menu.infoPanel, which is filled further down.
    b.button(menuScreen, "How To Use", {250, 430, 240, 40}, "How to use",
             run(bindTo<&MainManeger::infoPanelMethod>(root, 0)));
    b.button(menuScreen, "Rate Us", {520, 430, 240, 40}, "Rate us",
             run(bindTo<&MainManeger::RateUs>(root)));
    b.button(menuScreen, "Privacy Policy", {790, 430, 240, 40}, "Privacy policy",
             run(bindTo<&MainManeger::PrivacyPolicy>(root)));
    b.button(menuScreen, "Clear Settings", {250, 490, 240, 40}, "Clear settings",
             run(bindTo<&TraningScript::Delete>(root)));
    b.button(menuScreen, "Exit", {520, 490, 240, 40}, "Exit",
             run(bindTo<&TraningScript::Exit>(root)));
    // The button exists only when the caller supplied a function. That function is copied into the
    // binding, so the options need not outlive this call, and the binding's argument is ignored.
    if (options.switchToNetwork) {
        b.button(menuScreen, "Switch To Network", {790, 490, 240, 40}, "Neural network",
                 run({[switchFace = options.switchToNetwork](int) { switchFace(); }, 0}));
    }

    // The menu's help card; an index outside the list closes it.
    const ObjectRef help = b.card(root, kMenuHelpName, {300, 180, 680, 320}, "Help", viewerHelp());
    b.button(help, "Menu Help Close", {590, 450, 100, 36}, "Close",
             run(bindTo<&MainManeger::infoPanelMethod>(root, -1)));
    help.setActive(false);
    menu.infoPanel = {help};

    // The tutorial covers everything until it is finished.
    const ObjectRef overlay =
        b.element(root, kTutorialName, kFullScreen, true, "Welcome to the anatomy viewer", true);
    constexpr ScreenRect kPictureRect{380, 150, kTutorialPictureSize.x, kTutorialPictureSize.y};
    for (int i = 0; i < kTutorialPictureCount; ++i) {
        const ObjectRef picture =
            b.element(overlay, "Tutorial Picture " + std::to_string(i), kPictureRect);
        // The index is captured by value, since the loop variable is gone by the time the picture
        // is drawn.
        world.add<ScreenDrawing>(picture).draw = [i](const sketch::Frame& f) {
            drawTutorialPicture(i, f);
        };
        // The caption is a child of its picture, so the two are shown and hidden together. Next
        // and Finish belong to the overlay and are shared by all pictures.
        b.textBox(picture, "Tutorial Caption " + std::to_string(i), {370, 458, 540, 50},
                  tutorialCaption(i), false);
        picture.setActive(false);
        // The order of this list is the order of the picture numbers.
        tutorial.trainingPics.push_back(picture);
    }
    b.button(overlay, "Tutorial Next", {530, 520, 100, 36}, "Next",
             run(bindTo<&TraningScript::next>(root)));
    b.button(overlay, "Tutorial Finish", {650, 520, 100, 36}, "Finish",
             run(bindTo<&TraningScript::finish>(root)));
    overlay.setActive(false);
    tutorial.training = overlay;

    for (const PanelParts& p : panels)
        p.panel.setActive(false);
    return root;
}

}  // namespace nw

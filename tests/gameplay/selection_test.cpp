// Which objects can be selected in tactical mode, what their highlight and
// markers show, what a tap opens, and what a second Init keeps.
#include <optional>
#include <string>
#include <vector>

#include "game/objects/state_popup_seam.h"
#include "game/objects/switchable_obstacles.h"
#include "tests/gameplay/gameplay_fixture.h"
#include "tests/gameplay/movers.h"

using namespace engine;
using namespace game;
using gameplay_test::GameplayTest;
using gameplay_test::MakeMover;
using gameplay_test::MoverSetup;
using gameplay_test::SetField;

namespace {

// An object's highlight (a renderer on a child) and its two markers.
struct Decor {
    MeshRenderer* highlight = nullptr;
    GameObject* canActivate = nullptr;  // shown while not in the second listed state
    GameObject* activate = nullptr;     // shown while in it
    // Both switches count: the child object must be active itself and its renderer enabled. There
    // is no null check, so call it only for objects dressed with a highlight.
    bool HighlightShown() const { return highlight->gameObject().activeSelf() && highlight->enabled(); }
};

class SelectionTest : public GameplayTest {
protected:
    SelectionTest() {
        // Takes the popup's place: each request that reaches the hook is kept in order, so a test
        // can count the taps that got through.
        popup = StatePopup().Install([this](const StatePopupRequest& r) { requests.push_back(r); });
    }

    // Makes the children that selection switches on and off; the tests call it before Init. With
    // withHighlight false, activateTransform is left unset but both markers are still made.
    Decor Dress(BasicObjectGame* o, bool withHighlight = true) {
        Decor d;
        if (withHighlight) {
            d.highlight = GameObject::Create("Highlight", &o->transform())->AddComponent<MeshRenderer>();
            o->activateTransform = Ref<MeshRenderer>(d.highlight);
        }
        d.canActivate = GameObject::Create("CanActivate", &o->transform());
        d.activate = GameObject::Create("Activate", &o->transform());
        o->canAcitavateSprite = Ref<GameObject>(d.canActivate);
        o->activateSprite = Ref<GameObject>(d.activate);
        return d;
    }
    CarObjectGame* Car(bool canInteract) {
        CarObjectGame* c = MakeMover<CarObjectGame>("Car");
        // The third letter of this field name is a Cyrillic С, not a Latin C, so copy the key as
        // it stands; retyped with a Latin letter it would be a different string.
        SetField(c, "isСanInteract", canInteract);
        // The order matters: Idle is listed first and Move second, so Move is the state that turns
        // on the activate marker, and the popup's states come in this order too.
        SetField(c, "infoState", Json::parse(R"([{"State": "Idle", "keyName": "state_idle"},
                                                  {"State": "Move", "keyName": "state_move"}])"));
        c->keyNameObject = "obj_car";
        c->removeEnergy = 3;
        return c;
    }
    HatchObjectGame* Hatch(bool canInteract) {
        HatchObjectGame* h = GameObject::Create("Hatch")->AddComponent<HatchObjectGame>();
        SetField(h, "isСanInteract", canInteract);
        SetField(h, "infoState", Json::parse(R"([{"State": "Close", "keyName": "state_close"},
                                                  {"State": "Open", "keyName": "state_open"}])"));
        h->keyNameObject = "obj_hatch";
        h->removeEnergy = 2;
        return h;
    }
    // The game state changes and the level refreshes every object, as it does.
    void Mode(GameModeEnum m, std::initializer_list<BasicObjectGame*> objects) {
        // The mode comes first, so that each object's refresh already runs under the new one.
        mode->SetGameMode(m);
        for (BasicObjectGame* o : objects)
            o->ActivateChangeState();
    }
    std::vector<StatePopupRequest> requests;
    // Declared after requests and so destroyed before it: the hook's handler writes to that
    // vector.
    HookToken popup;
};

}  // namespace

// The rows run in order on the same four objects, so each row starts from the states the one
// before it left.
TEST_F(SelectionTest, MarkersShowTheStateWhileSelectableAndNothingOtherwise) {
    using D = DynamicStateObjectEnum;
    using St = StaticStateObjectEnum;
    CarObjectGame* car = Car(true);
    Decor carDecor = Dress(car);
    CarObjectGame* locked = Car(false);
    Decor lockedDecor = Dress(locked);
    HatchObjectGame* hatch = Hatch(true);
    Decor hatchDecor = Dress(hatch);
    HatchObjectGame* bare = Hatch(true);  // no highlight object
    Decor bareDecor = Dress(bare, false);
    for (BasicObjectGame* o : std::initializer_list<BasicObjectGame*>{car, locked, hatch, bare})
        o->Init();
    // The casts give every element one type; without them auto could not deduce an
    // initializer_list from cars and hatches mixed.
    auto all = {static_cast<BasicObjectGame*>(car), static_cast<BasicObjectGame*>(locked),
                static_cast<BasicObjectGame*>(hatch), static_cast<BasicObjectGame*>(bare)};

    struct Row {
        const char* name;
        GameModeEnum mode;
        // Empty means no ChangeState call, so the object keeps its state. That is why "tactical
        // again" expects the markers of an idle car and an open hatch: both states were set two
        // rows earlier and outlast video mode.
        std::optional<int> carState, hatchState;
        // Holds for both hatches too, not only for the car.
        bool carSelectable;
        bool carSecond;  // activateSprite rather than canAcitavateSprite
        bool hatchSecond;
    } rows[] = {
        {"after Init", GameModeEnum::None, std::nullopt, std::nullopt, false, false, false},
        {"tactical, car moving", GameModeEnum::TacticalMode, static_cast<int>(D::Move),
         static_cast<int>(St::Close), true, true, false},
        {"tactical, car idle, hatch open", GameModeEnum::TacticalMode, static_cast<int>(D::Idle),
         static_cast<int>(St::Open), true, false, true},
        {"video mode", GameModeEnum::VideoMode, std::nullopt, std::nullopt, false, false, false},
        {"tactical again", GameModeEnum::TacticalMode, std::nullopt, std::nullopt, true, false, true},
        {"fail mode keeps the pause", GameModeEnum::FailMode, std::nullopt, std::nullopt, false, false,
         false},
        {"win mode", GameModeEnum::WinMode, std::nullopt, std::nullopt, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The refresh comes before the state changes, so the markers have to follow ChangeState
        // itself. In the third row the car goes from Move to Idle, and canActivate must replace
        // activate with no further refresh.
        Mode(r.mode, all);
        if (r.carState) car->ChangeState(*r.carState);
        if (r.hatchState) hatch->ChangeState(*r.hatchState);
        // The locked car gets the same change, to show that a new state does not bring up its
        // markers.
        if (r.carState) locked->ChangeState(*r.carState);
        if (r.hatchState) bare->ChangeState(*r.hatchState);

        EXPECT_EQ(car->IsActivatedObject(), r.carSelectable);
        EXPECT_EQ(carDecor.HighlightShown(), r.carSelectable);
        EXPECT_EQ(carDecor.activate->activeSelf(), r.carSelectable && r.carSecond);
        EXPECT_EQ(carDecor.canActivate->activeSelf(), r.carSelectable && !r.carSecond);

        EXPECT_EQ(hatch->IsActivatedObject(), r.carSelectable);
        EXPECT_EQ(hatchDecor.HighlightShown(), r.carSelectable);
        EXPECT_EQ(hatchDecor.activate->activeSelf(), r.carSelectable && r.hatchSecond);
        EXPECT_EQ(hatchDecor.canActivate->activeSelf(), r.carSelectable && !r.hatchSecond);

        // Never selectable, never marked.
        EXPECT_FALSE(locked->IsActivatedObject());
        EXPECT_FALSE(lockedDecor.HighlightShown());
        EXPECT_FALSE(lockedDecor.activate->activeSelf());
        EXPECT_FALSE(lockedDecor.canActivate->activeSelf());

        // Selectable, but without a highlight object it shows no markers.
        EXPECT_EQ(bare->IsActivatedObject(), r.carSelectable);
        EXPECT_FALSE(bareDecor.activate->activeSelf());
        EXPECT_FALSE(bareDecor.canActivate->activeSelf());
    }
}

TEST_F(SelectionTest, ATapOpensThePopupOnlyForASelectableObjectAndTheTutorialBlockStopsStaticOnes) {
    CarObjectGame* car = Car(true);
    HatchObjectGame* hatch = Hatch(true);
    CarObjectGame* locked = Car(false);
    // No object here is dressed, so the taps are tested without any highlight or markers.
    car->Init();
    hatch->Init();
    locked->Init();
    auto all = {static_cast<BasicObjectGame*>(car), static_cast<BasicObjectGame*>(hatch),
                static_cast<BasicObjectGame*>(locked)};

    Mode(GameModeEnum::VideoMode, all);
    car->OnPointerClick(nullptr);
    hatch->OnPointerClick(nullptr);
    EXPECT_TRUE(requests.empty());  // not selectable while the scene plays

    Mode(GameModeEnum::TacticalMode, all);
    locked->OnPointerClick(nullptr);
    EXPECT_TRUE(requests.empty());

    car->OnPointerClick(nullptr);
    ASSERT_EQ(requests.size(), 1u);
    // Refers into the vector, so it is good only until the next tap adds a request and may move
    // the elements; the checks through it end before that.
    const StatePopupRequest& r = requests[0];
    EXPECT_EQ(r.object, car);
    EXPECT_EQ(r.defaultState, static_cast<int>(DynamicStateObjectEnum::Move));
    EXPECT_EQ(r.currentState, static_cast<int>(DynamicStateObjectEnum::Move));
    ASSERT_EQ(r.states.size(), 2u);
    EXPECT_EQ(r.states[0].idState, static_cast<int>(DynamicStateObjectEnum::Idle));
    EXPECT_EQ(r.states[1].keyName, "state_move");
    EXPECT_EQ(r.keyNameObject, "obj_car");
    EXPECT_EQ(r.removeEnergy, 3);
    r.changeState(static_cast<int>(DynamicStateObjectEnum::Idle));  // the popup's choice
    EXPECT_EQ(car->CurrentStateObject(), DynamicStateObjectEnum::Idle);
    EXPECT_FALSE(car->IsChangeState());

    // The tutorial's block stops taps on static objects only.
    car->isForceBlockChange = true;
    hatch->isForceBlockChange = true;
    car->OnPointerClick(nullptr);
    hatch->OnPointerClick(nullptr);
    // One request from before plus the car's makes two; the blocked hatch added none.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].object, car);
    hatch->Init();  // Init clears the block (and the selection until the next refresh)
    EXPECT_FALSE(hatch->isForceBlockChange);
    // The mode is already tactical; the call is made for its refresh, which makes the hatch
    // selectable again after Init.
    Mode(GameModeEnum::TacticalMode, all);
    hatch->OnPointerClick(nullptr);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].object, hatch);
    EXPECT_EQ(requests[2].removeEnergy, 2);
    EXPECT_EQ(requests[2].currentState, static_cast<int>(StaticStateObjectEnum::Close));
}

// Init keeps the waypoint reached, so a second Init starts the object from there.
TEST_F(SelectionTest, ASecondInitStartsAMovingObjectFromTheWaypointItReached) {
    // A duration of 1e5 seconds keeps the level from ending during the test.
    InitTime(5, 1, 1e5f);
    MoverSetup s;
    s.path = {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}};
    s.basicSpeed = 4;
    s.secondSpeed = 1;
    CarObjectGame* car = MakeMover<CarObjectGame>("Car", s);
    car->Init();
    Play();
    // Twenty steps of 0.02 s at speed 4 cover about 1.6 units: past the point at x = 1 and far
    // short of the one at x = 5.
    Step(20);
    ASSERT_EQ(car->CurrentWaypoint(), 1);
    // Leaves effects for Init to clear. The two speeds are set apart, 4 and 1, so the speed check
    // below can tell which one is in force.
    car->AffectState(TypeAffectEnum::SlowDown);
    car->AffectState(TypeAffectEnum::Pause);
    Pause();
    car->Init();
    EXPECT_EQ(car->CurrentWaypoint(), 1);
    // The leg starts at the waypoint itself, not at the place between the points where the car
    // stood.
    EXPECT_EQ(car->StartPosition(), s.path[1]);
    EXPECT_EQ(car->EndPosition(), s.path[2]);
    EXPECT_FLOAT_EQ(car->CurrentSpeed(), 4);
    EXPECT_EQ(car->CurrentEffect(), TypeAffectEnum::None);
    EXPECT_FALSE(car->EndPath());
}

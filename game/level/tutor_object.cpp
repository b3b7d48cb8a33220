/*
 * Ties an object in the world to the tutorial's tips on the screen. Start and then each LateUpdate
 * project its position through the main camera and move the shared tutor image there. Separately,
 * a pedestrian leaving the trigger moves the tips controller's IdTutor from needId to setId, puts
 * the session into the Menu state and has the game screen show its tip. Each half has its own
 * flag.
 */
#include "game/level/tutor_object.h"

#include "game/core/game_manager.h"
#include "game/objects/people_object_game.h"
#include "game/screens/gui_controller.h"
#include "game/screens/screen_game.h"
#include "game/tips/situational_tips_controller.h"
#include "platform/rendering.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(TutorObject) {
    t.Field("needId", &TutorObject::needId);
    t.Field("setId", &TutorObject::setId);
    t.Field("isNeedSetImageClick", &TutorObject::isNeedSetImageClick);
    t.Field("isNeedCheckExit", &TutorObject::isNeedCheckExit);
    // The exit reaction depends on a trigger collider, so its absence is reported only for objects
    // that have the reaction switched on.
    t.Check([](const TutorObject& o, CheckContext& ctx) {
        if (!o.isNeedCheckExit) return;
        const Collider* c = o.gameObject().GetComponent<Collider>();
        if (!c || !c->isTrigger)
            ctx.Problem("isNeedCheckExit", "needs a trigger collider on the same object");
    });
}

void TutorObject::PlaceTutorImage() const {
    SituationalTipsController* tips = SituationalTipsController::TryInstance();
    RectTransform* image = tips ? tips->GetTutorImage() : nullptr;
    Camera* cam = Camera::main();
    if (!image || !cam) return;
    Vector3 p = cam->WorldToScreenPoint(transform().position());
    if (p.z <= 0) return;  // behind the camera
    Vector3 at{p.x, p.y, 0};
    // Written only on a change, so a still camera causes no repeated position updates.
    if (image->position() != at) image->SetPosition(at);
}

void TutorObject::Start() {
    if (isNeedSetImageClick) PlaceTutorImage();
}

void TutorObject::LateUpdate() {
    // The camera frames the street anew when the window changes shape, and zooms: the
    // image goes on standing over this object.
    if (isNeedSetImageClick) PlaceTutorImage();
}

void TutorObject::OnTriggerExit(Collider& other) {
    if (!isNeedCheckExit) return;
    // The collider that left may belong to a child of the pedestrian, so the parents are searched
    // too.
    if (!other.gameObject().GetComponentInParent<PeopleObjectGame>()) return;
    SituationalTipsController* tips = SituationalTipsController::TryInstance();
    // The step also keeps the reaction from repeating: with the defaults, IdTutor goes from -5 to
    // 8, and the next pedestrian to leave fails this test.
    if (!tips || tips->IdTutor != needId) return;
    // Must precede ShowTips, which shows the tip of the current step.
    tips->IdTutor = setId;
    GameManager::Instance()->SetStateGame(StateGameEnum::Menu);
    GUIController* gui = GUIController::TryInstance();
    if (ScreenGame* game = gui ? gui->FoundScreen<ScreenGame>() : nullptr) game->ShowTips();
}

}  // namespace game

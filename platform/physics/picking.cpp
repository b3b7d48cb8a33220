/*
 * Turns a screen point into a ray from the main camera and returns the first live, enabled click
 * handler on the hit collider's object or, failing that, on its nearest ancestor with one.
 */
#include "platform/physics.h"
#include "platform/rendering.h"

namespace engine::Physics {

Component* PickAtScreenPoint(Vector2 screenPoint) {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    Ray ray = cam->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0));
    RaycastHit hit;
    if (!Raycast(ray, hit, cam->farClipPlane)) return nullptr;
    for (GameObject* go = &hit.collider->gameObject(); go; go = go->parent())
        for (size_t i = 0; i < go->componentCount(); ++i) {
            Component* c = go->componentAt(i);
            if (c->alive() && c->isActiveAndEnabled() && dynamic_cast<IPointerClickHandler*>(c)) return c;
        }
    return nullptr;
}

}  // namespace engine::Physics

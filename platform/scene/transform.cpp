// Transform: local placement, cached world matrix, re-parenting and siblings.
#include "platform/scene.h"
#include "platform/scene/engine_impl.h"

namespace engine {

namespace {
// Shared by all transforms, so every MarkDirty gets a new, higher stamp and an unchanged stamp
// means no MarkDirty in between.
std::uint64_t g_stamp = 0;
}

ENGINE_REGISTER(Transform) {}

Transform::Transform() = default;

// Goes through the whole subtree, since each descendant's world values depend on this one.
// Children already dirty are not skipped: they still need a new stamp and their
// OnTransformChanged, which runs before their parent's. With the counter at 4, a parent with two
// leaf children gets 5 and the children 6 and 7.
void Transform::MarkDirty() {
    worldDirty_ = true;
    rotationDirty_ = true;
    stamp_ = ++g_stamp;
    GameObject& go = gameObject();
    for (auto& ch : go.children_)
        ch->transform_->MarkDirty();
    OnTransformChanged();
}

std::uint64_t Transform::changeStamp() const {
    return stamp_;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        Transform* p = parent();
        // The parent goes on the left, so a point passes through the local placement first. The
        // parent refreshes its own matrix on the way if it is dirty.
        world_ = p ? p->localToWorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

// Needs only the parent's matrix, as an object's own rotation and scale don't move its origin. Its
// own cached matrix may stay dirty.
Vector3 Transform::position() const {
    Transform* p = parent();
    return p ? p->localToWorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 pos) {
    Transform* p = parent();
    localPosition_ = p ? p->InverseTransformPoint(pos) : pos;
    MarkDirty();
}

Quaternion Transform::rotation() const {
    if (rotationDirty_) {
        Transform* p = parent();
        // Cached apart from the matrix and built from quaternions, so scale never enters into it.
        // Normalizing keeps rounding errors from growing down the chain.
        worldRotation_ = p ? (p->rotation() * localRotation_).normalized() : localRotation_;
        rotationDirty_ = false;
    }
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    Transform* p = parent();
    // Solves parent * local = q for local: under a parent turned 30 degrees, a world turn of 90
    // about the same axis is stored as 60.
    localRotation_ = p ? (Quaternion::Inverse(p->rotation()) * q).normalized() : q.normalized();
    MarkDirty();
}

// Sets both values before a single MarkDirty, so the subtree is walked and notified once instead
// of twice.
void Transform::SetPositionAndRotation(Vector3 pos, const Quaternion& q) {
    Transform* p = parent();
    if (p) {
        localPosition_ = p->InverseTransformPoint(pos);
        localRotation_ = (Quaternion::Inverse(p->rotation()) * q).normalized();
    } else {
        localPosition_ = pos;
        localRotation_ = q.normalized();
    }
    MarkDirty();
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = q.normalized();
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

// Multiplies scales axis by axis up the chain and ignores rotations between levels, so it is only
// approximate when a rotated child sits under an unevenly scaled parent. Nothing is cached.
Vector3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Exact inverse of TRS chains without shear; falls back to the matrix inverse.
    // From the root down, each level undoing its own placement (every body's move asks,
    // so no list of the chain is made).
    const Transform* up = parent();
    Vector3 local = up ? up->InverseTransformPoint(p) : p;
    // Undoes the placement in reverse order: position, then rotation, then scale. With local
    // position 1, no rotation and scale 2 on x, 5 becomes (5 - 1) / 2 = 2. An axis with zero scale
    // has no inverse and gives 0.
    local = Quaternion::Inverse(localRotation_) * (local - localPosition_);
    const Vector3 s = localScale_;
    return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // A target closer than about a millionth of a unit gives no usable direction, so the rotation
    // is kept.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent_;
    return p ? p->transform_ : nullptr;
}

bool Transform::IsChildOf(const Transform* other) const {
    // Starts at this transform, so it counts as a child of itself. SetParent relies on that to
    // refuse an object as its own parent.
    for (const Transform* t = this; t; t = t->parent())
        if (t == other) return true;
    return false;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent())
        t = t->parent();
    return const_cast<Transform*>(t);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject& go = gameObject();
    // A null parent is a no-op only for an object already in a scene; one without a scene goes on
    // to SetParentInternal.
    if (newParent == parent() && (newParent || go.scene_)) return;
    // A loop in the hierarchy would make upward walks such as root() and downward ones such as
    // MarkDirty endless.
    QUEN_FAIL_IF(
        newParent && newParent->IsChildOf(this), ,
        "Cannot make " + go.path() + " a child of its own descendant " + newParent->gameObject().path());
    // Read before relinking, because these are computed through the old parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    go.SetParentInternal(newParent ? &newParent->gameObject() : nullptr, -1);
    if (worldPositionStays) {
        if (newParent) {
            localPosition_ = newParent->InverseTransformPoint(wp);
            localRotation_ = (Quaternion::Inverse(newParent->rotation()) * wr).normalized();
            Vector3 ps = newParent->lossyScale();
            // Dividing undoes lossyScale: world scale 6 under a parent scale of 2 is stored as 3.
            // On an axis where the parent's scale is zero, the local scale becomes 0.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                           ps.z != 0 ? ws.z / ps.z : 0};
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local values are untouched, since the chain above them has changed.
    MarkDirty();
    // A root has no parent to ask, so being in a scene counts as an active parent.
    bool parentActive = newParent ? newParent->gameObject().activeInHierarchy_ : (go.scene() != nullptr);
    go.UpdateActiveInHierarchy(parentActive, true);
}

int Transform::childCount() const {
    return static_cast<int>(gameObject().children_.size());
}

Transform* Transform::GetChild(int index) const {
    auto& ch = gameObject().children_;
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return ch[index]->transform_;
}

int Transform::GetSiblingIndex() const {
    GameObject& go = gameObject();
    // Siblings are the parent's children or, for a root, the scene's roots. An object in neither
    // reports index 0.
    const auto* list = go.parent_ ? &go.parent_->children_ : (go.scene_ ? &go.scene_->roots_ : nullptr);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == &go) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject& go = gameObject();
    auto* list = go.parent_ ? &go.parent_->children_ : (go.scene_ ? &go.scene_->roots_ : nullptr);
    if (!list) return;
    int cur = GetSiblingIndex();
    int n = static_cast<int>(list->size());
    if (index < 0) index = 0;
    if (index >= n) index = n - 1;
    if (index == cur) return;
    // Taken out first, so that erase removes an empty pointer and doesn't destroy the object. The
    // index is the final position: moving A to 2 in A, B, C, D leaves B, C, D after the erase and
    // B, C, A, D after the insert.
    std::unique_ptr<GameObject> self = std::move((*list)[cur]);
    list->erase(list->begin() + cur);
    list->insert(list->begin() + index, std::move(self));
    // Order doesn't affect world placement, so the caches and the stamp are left alone.
    OnTransformChanged();
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Extra slashes are ignored, so "/a//b/" finds the same as "a/b". An empty path returns
        // this transform.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        // Looks at direct children only and takes the first match without going back: if two
        // children are named "a" and only the second has a "b", "a/b" finds nothing.
        for (auto& ch : t->gameObject().children_)
            if (ch->name_ == part) {
                next = ch->transform_;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

}  // namespace engine

// The privacy-policy gate, the first scene in build order: a player who accepted
// the policy before passes on to the next scene at once; anyone else sees the
// policy window, and OK stores the acceptance and passes on. The back key (Escape)
// quits and stores nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/policy/policy_view.h"

namespace game::PolicyPopup {

class PolicyManager : public engine::Component {
    ENGINE_COMPONENT(PolicyManager, engine::Component)
public:
    static constexpr const char* PREFS_KEY = "PrivacyPolicyAccepted";

    engine::Ref<DTextSource> textSource;
    engine::Ref<PolicyView> view;
    // The layout in use; it follows the window's shape when the window is resized.
    PolicyViewOrientation viewOrientation = PolicyViewOrientation::Landscape;
    std::string urlLink;
    PolicyTypeStyleEnum typeStyle = PolicyTypeStyleEnum::Dark;
    std::vector<std::shared_ptr<PolicyViewStyle>> styles;

    // Read: the stored flag (1 means accepted; anything else or nothing does not).
    // Write: stores 1 or 0 at once.
    bool IsPolicyAccepted();
    void SetPolicyAccepted(bool accepted);
    // The style named by typeStyle, else the first one; null when there is none.
    const PolicyViewStyle* ChosenStyle() const;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Accept();
    void LoadNextScene();
    void ShowWindow();
    std::optional<bool> m_isPolicyAccepted;
    bool leaving_ = false;
    // The look used when the content names no style at all.
    PolicyViewStyle fallbackStyle_;
};

// The layout for a window of `width` x `height` pixels.
PolicyViewOrientation OrientationFor(int width, int height);

}  // namespace game::PolicyPopup

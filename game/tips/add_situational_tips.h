// One tutorial tip as the screens describe it: the tutorial step it belongs to,
// its text key, how and where it is drawn, the element its mask's hole sits
// over, the finger and whether it freezes the game. Screens keep lists of these
// (GUIScreen::situationalTipsList) and hand one to the tip controller.
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/reflect.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace game {

ENGINE_ENUM(TipType, OnlyText = 0, Dialog = 1)
ENGINE_ENUM(AnchorTipType, None = 0, TopLeft = 1, TopCenter = 2, TopRight = 3, MiddleLeft = 4,
            MiddleCenter = 5, MiddleRight = 6, BottomLeft = 7, BottomCenter = 8, BottomRight = 9)
ENGINE_ENUM(ArrowDirectionType, None = 0, Left = 1, Up = 2, Right = 3, Down = 4)
ENGINE_ENUM(TypeImageEnum, None = 0, Default = 1, Glad = 2, Sad = 3)

struct AddSituationalTips {
    ENGINE_RECORD(AddSituationalTips);
    int IdSituationalTip = 0;
    std::string message;  // text key
    TipType tipType = TipType::OnlyText;
    AnchorTipType achorType = AnchorTipType::None;
    engine::Vector2 anchoredPosition;
    bool isDefaultContainer = true;
    engine::Ref<engine::GameObject> extraContainer;
    ArrowDirectionType arrowDirection = ArrowDirectionType::None;
    TypeImageEnum typeImageDialog = TypeImageEnum::None;
    engine::Ref<engine::RectTransform> maskTargetRectTransform;
    bool isNeedActionOnClick = false;
    bool isNeedFinger = false;
    engine::Vector3 fingerMove;
    float fingerZAngle = 0;  // degrees
    bool isNeedPause = false;
};

}  // namespace game

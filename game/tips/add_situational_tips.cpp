/*
 * Ties content keys to the members of a tip record, so that tips can be described as data.
 */
#include "game/tips/add_situational_tips.h"

namespace game {

// Content must spell the keys as they stand here, achorType included. A member can be renamed
// freely as long as its key stays, while a changed key no longer matches content written with the
// old one.
ENGINE_REGISTER_RECORD(AddSituationalTips) {
    t.Field("IdSituationalTip", &AddSituationalTips::IdSituationalTip);
    t.Field("message", &AddSituationalTips::message);
    t.Field("tipType", &AddSituationalTips::tipType);
    t.Field("achorType", &AddSituationalTips::achorType);
    t.Field("anchoredPosition", &AddSituationalTips::anchoredPosition);
    t.Field("isDefaultContainer", &AddSituationalTips::isDefaultContainer);
    t.Field("extraContainer", &AddSituationalTips::extraContainer);
    t.Field("arrowDirection", &AddSituationalTips::arrowDirection);
    t.Field("typeImageDialog", &AddSituationalTips::typeImageDialog);
    t.Field("maskTargetRectTransform", &AddSituationalTips::maskTargetRectTransform);
    t.Field("isNeedActionOnClick", &AddSituationalTips::isNeedActionOnClick);
    t.Field("isNeedFinger", &AddSituationalTips::isNeedFinger);
    t.Field("fingerMove", &AddSituationalTips::fingerMove);
    t.Field("fingerZAngle", &AddSituationalTips::fingerZAngle);
    t.Field("isNeedPause", &AddSituationalTips::isNeedPause);
}

}  // namespace game

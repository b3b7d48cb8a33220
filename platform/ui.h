// User-interface widgets: rect transforms, canvases, images, labels, buttons,
// sliders, canvas groups, layout elements, the paged scroll view and the event
// system that routes taps and drags to them (or, past them, to the 3D scene).
//
// Under a canvas, world space is screen space: one unit is one pixel, the
// origin is the bottom-left corner of the window and y grows upwards (the same
// convention as input.h). A canvas scaler maps the reference resolution to the
// window, so screens are authored once in canvas units. Every frame the UI is
// flattened into one ordered draw list that the windowed renderer draws in a
// single pass without knowing any widget.
//
// Sections: screen size | rect transform | canvas and scaler | graphics (image,
// labels, rich text) | text measuring | selectables (button, slider) | canvas
// group, layout element, rect mask | paged scroll view | events and the event
// system | draw list and the UI system.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class LayoutElement;
class RectMask2D;
class Selectable;
struct UiDrawItem;

// ============================================================================
// SCREEN SIZE
// ============================================================================

// The window size in pixels that canvases lay out against. The windowed backend
// sets it on start and on every resize; headless it is 1920x1080 until set.
namespace UiScreen {
void SetSize(int width, int height);
int width();
int height();
}  // namespace UiScreen

// ============================================================================
// RECT TRANSFORM
// ============================================================================

// A transform with a rectangle laid out against its parent's rectangle: anchors
// (fractions of the parent's rectangle), a pivot (fraction of its own), the
// pivot's offset from the anchor point (anchoredPosition) and the size's
// difference from the anchored area (sizeDelta).
//
// The anchored values are what is stored; the local position is kept in step
// with them at once, and a change of the local or world position made through
// Transform (a tween, game code) moves anchoredPosition by the same amount.
// Re-parenting with world placement kept keeps the world rectangle (position
// and size); without it, the anchored values are kept.
class RectTransform : public Transform {
    ENGINE_COMPONENT(RectTransform, Transform)
public:
    enum class Axis { Horizontal, Vertical };

    RectTransform();

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 v);
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vector2 v);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v);
    // All five at once, laid out once.
    void SetLayout(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                   Vector2 sizeDelta);
    // Corners relative to the anchors: lower-left and upper-right.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    // Sets the size along one axis, keeping the anchors (sizeDelta changes).
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in local units, relative to the pivot (x, y is the lower-left corner).
    Rect rect() const;
    // World corners: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 out[4]) const;
    // Axis-aligned bounds of the world corners: screen pixels under a canvas.
    Rect GetWorldRect() const;
    // Whether a screen point lies inside the (possibly rotated) rectangle.
    bool ContainsScreenPoint(Vector2 screenPoint) const;
    // A screen point in this rectangle's local units (relative to the pivot).
    Vector2 ScreenToLocalPoint(Vector2 screenPoint) const;

    // The parent as a rect transform, or null.
    RectTransform* parentRect() const;

    // ---- Widgets on the same object register here (one each). ----
    Graphic* graphic() const { return graphic_; }
    CanvasGroup* canvasGroup() const { return group_; }
    RectMask2D* rectMask() const { return mask_; }
    LayoutElement* layoutElement() const { return layout_; }
    Canvas* canvas() const { return canvas_; }

    void Awake() override;

protected:
    void OnTransformChanged() override;

private:
    friend class Graphic;
    friend class CanvasGroup;
    friend class RectMask2D;
    friend class LayoutElement;
    friend class Canvas;
    // Lays out this rectangle against its parent: size, then local position; children
    // follow when the size or the pivot changed (or when forced).
    void Relayout(bool forceChildren);
    void RelayoutChildren();
    Vector2 ComputeSize(const RectTransform* parent) const;
    Vector2 ReferencePoint(const RectTransform* parent) const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};

    Vector2 size_{100, 100};  // laid-out size in local units
    Vector2 syncedLocal_;     // local x, y as last laid out or folded in
    Transform* syncedParent_ = nullptr;
    bool synced_ = false;
    bool pushing_ = false;

    Graphic* graphic_ = nullptr;
    CanvasGroup* group_ = nullptr;
    RectMask2D* mask_ = nullptr;
    LayoutElement* layout_ = nullptr;
    Canvas* canvas_ = nullptr;
};

// ============================================================================
// CANVAS AND SCALER
// ============================================================================

// Scales a root canvas from a reference resolution to the window.
class CanvasScaler : public Component {
    ENGINE_COMPONENT(CanvasScaler, Component)
public:
    ENGINE_NESTED_ENUM(ScaleMode, ConstantPixelSize, ScaleWithScreenSize)
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920, 1080};
    // 0 matches the width, 1 the height; in between blends them logarithmically.
    float matchWidthOrHeight = 1.0f;
    // For ConstantPixelSize.
    float scaleFactor = 1.0f;

    // The factor for a window of this size.
    float ComputeScale(float screenWidth, float screenHeight) const;

    void OnEnable() override;
    void OnDisable() override;
};

// A root of the user interface drawn over the 3D scene (screen-space overlay). Its
// object should be a root object with a RectTransform; the canvas drives that
// rectangle to cover the window.
class Canvas : public Component {
    ENGINE_COMPONENT(Canvas, Component)
public:
    // Canvases draw in ascending order; equal orders in creation order.
    int sortingOrder = 0;

    RectTransform* rectTransform() const;
    // The window in pixels.
    Rect pixelRect() const;
    float scaleFactor() const { return scale_; }
    // Re-applies the window size and the scaler (done by the UI system when they change).
    void Refresh();
    // A nested canvas is drawn as part of its parent canvas.
    bool isRootCanvas() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float scale_ = 1.0f;
    int appliedW_ = -1, appliedH_ = -1;
    float appliedScale_ = -1;
};

// ============================================================================
// GRAPHICS
// ============================================================================

// Something drawn in a rectangle: a colour, and whether it catches taps.
class Graphic : public Component {
    ENGINE_COMPONENT(Graphic, Component)
public:
    Color color = Color::white();
    // Catches taps (even when fully transparent); false lets them through.
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The tint of the selectable that targets this graphic (white when none).
    Color tint() const;
    // Colour after that tint (no group opacity).
    Color drawColor() const { return color * tint(); }
    // Opacity of the canvas groups above this graphic, multiplied.
    float GroupAlpha() const;

    // Appends what this graphic draws, given its world corners (lower-left, upper-left,
    // upper-right, lower-right), the groups' opacity and the clip rectangle (or null).
    virtual void EmitDraw(std::vector<UiDrawItem>& out, const Vector2 corners[4], float groupAlpha,
                          const Rect* clip) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Selectable;
    Ref<Selectable> tintedBy_;
};

// A picture (sprite by name, white when empty), optionally filled partway.
class Image : public Graphic {
    ENGINE_COMPONENT(Image, Graphic)
public:
    ENGINE_NESTED_ENUM(Type, Simple, Filled)
    ENGINE_NESTED_ENUM(FillMethod, Horizontal, Vertical, Radial360)
    // Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360
    // 0 bottom, 1 right, 2 top, 3 left.
    std::string sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);

    void EmitDraw(std::vector<UiDrawItem>& out, const Vector2 corners[4], float groupAlpha,
                  const Rect* clip) const override;

private:
    float fillAmount_ = 1.0f;
};

ENGINE_ENUM(TextAlignmentOptions, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom,
            BottomRight)

// One stretch of text with one look.
struct TextRun {
    std::string text;
    Color color;
    bool bold = false;
    bool italic = false;
    int link = -1;  // index into the links, or -1
};

struct TextLink {
    std::string id;    // the address written in <link=...>
    std::string text;  // the visible words
};

// Text after the markup has been read.
struct ParsedText {
    std::vector<TextRun> runs;
    std::vector<TextLink> links;
    std::string plain;  // the visible characters
};

namespace RichText {
// Reads the markup labels use: <#rrggbb> / <#rrggbbaa> / <#rgb>, <color=...> (a hex
// colour or a name: red, green, blue, yellow, white, black, orange, purple), </color>
// (back to the colour before), <link=address> or <link="address">, </link>, <b>, </b>,
// <i>, </i>. Anything else in angle brackets is shown as written.
ParsedText Parse(std::string_view markup, Color baseColor);
}  // namespace RichText

// A laid-out stretch of text: its line box in the label's local units.
struct TextLayoutRun {
    int run = 0;  // index into ParsedText::runs
    std::string text;
    Rect box;        // local units, relative to the label's pivot
    float baseline;  // local y of the baseline
};

struct TextLayout {
    std::vector<TextLayoutRun> runs;
    float fontSize = 0;  // in local units
    int lineCount = 0;
    Vector2 preferredSize;  // width of the widest line, height of all lines
};

// Label base: text laid out in the rectangle with word wrapping and alignment.
class TextGraphic : public Graphic {
    ENGINE_COMPONENT(TextGraphic, Graphic)
public:
    std::string text;
    float fontSize = 36;
    TextAlignmentOptions alignment = TextAlignmentOptions::TopLeft;
    bool enableWordWrapping = true;

    // Parsed runs and their placement for the current text, size and rectangle.
    const ParsedText& parsed() const;
    const TextLayout& layout() const;
    // Link regions in screen pixels (one rectangle per line the link spans).
    std::vector<Rect> LinkRegions(int linkIndex) const;
    // The index of the link under a screen point, or -1.
    int FindIntersectingLink(Vector2 screenPoint) const;

    void EmitDraw(std::vector<UiDrawItem>& out, const Vector2 corners[4], float groupAlpha,
                  const Rect* clip) const override;

protected:
    virtual bool richTextEnabled() const { return false; }

private:
    void Refresh() const;
    mutable ParsedText parsed_;
    mutable TextLayout layout_;
    mutable std::string cachedText_;
    mutable float cachedFontSize_ = -1, cachedScale_ = -1;
    mutable Vector2 cachedSize_{-1, -1};
    mutable Color cachedColor_;
    mutable int cachedAlign_ = -1;
    mutable bool cachedWrap_ = false;
    mutable std::uint64_t cachedMeasurer_ = 0;
};

// A plain label: the text is shown exactly as written.
class Text : public TextGraphic {
    ENGINE_COMPONENT(Text, TextGraphic)
};

// A rich-text label: colour and link markup; a tap on a link raises onLinkClicked
// with its address.
class TextMeshProUGUI : public TextGraphic, public IPointerClickHandler {
    ENGINE_COMPONENT(TextMeshProUGUI, TextGraphic)
public:
    bool richText = true;
    Event<const std::string&> onLinkClicked;

    bool AcceptsClicks() const override;
    void OnPointerClick(const PointerEventData* data) override;

protected:
    bool richTextEnabled() const override { return richText; }
};

// ============================================================================
// TEXT MEASURING
// ============================================================================

// Glyph metrics for layout (one part of a backend, backend.h). The headless
// default gives every character the same advance (half the font size) so that
// tests can compute link regions; the windowed backend installs one backed by
// the real font.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width of UTF-8 text at a font size in pixels.
    virtual float Width(std::string_view text, float fontSizePx, bool bold) const = 0;
    // Height of one line at a font size in pixels.
    virtual float LineHeight(float fontSizePx) const = 0;
    // Distance from the top of a line to its baseline.
    virtual float Ascent(float fontSizePx) const = 0;
};

namespace TextMeasuring {
// Installs a measurer (not owned; null restores the headless one). Labels lay out again.
void SetMeasurer(const TextMeasurer* measurer);
const TextMeasurer& Measurer();
// Number of UTF-8 code points.
int CodePointCount(std::string_view text);
}  // namespace TextMeasuring

// ============================================================================
// SELECTABLES
// ============================================================================

// A listener list for widget events; Add returns a handle for RemoveListener.
template <class... A>
class UiEvent {
public:
    int AddListener(std::function<void(A...)> fn) { return event_.Add(std::move(fn)); }
    void RemoveListener(int handle) { event_.Remove(handle); }
    void RemoveAllListeners() { event_.Clear(); }
    void Invoke(A... args) const { event_(args...); }
    size_t listenerCount() const { return event_.size(); }

private:
    Event<A...> event_;
};

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
    ENGINE_RECORD(ColorBlock);
};

// Pointer press and release on a widget (for the pressed tint and sliders).
class IPointerPressHandler {
public:
    virtual ~IPointerPressHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};

// Drags on a widget (scroll views, sliders). A press becomes a drag once the pointer
// has moved past the drag threshold; the press then gives no click.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
    virtual void OnDrag(const PointerEventData& data) = 0;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};

// A widget that can be interactable, tinting its target graphic by state.
class Selectable : public Component, public IPointerPressHandler {
    ENGINE_COMPONENT(Selectable, Component)
public:
    bool interactable = true;
    // The graphic tinted by state; the Graphic on this object when empty.
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    // Interactable, enabled, and no canvas group above forbids it.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }
    // The current tint: disabled, pressed or normal colour, times the multiplier.
    Color CurrentTint() const;

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Graphic> tinted_;
    bool pressed_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Button, Selectable)
public:
    UiEvent<> onClick;
    // Raises onClick when interactable.
    void OnPointerClick(const PointerEventData* data) override;
    // Presses the button from code (the same as a tap).
    void Press();
};

// A value between minValue and maxValue shown by stretching a fill rectangle and
// moving a handle; dragging on it sets the value when interactable.
class Slider : public Selectable, public IDragHandler {
    ENGINE_COMPONENT(Slider, Selectable)
public:
    ENGINE_NESTED_ENUM(Direction, LeftToRight, RightToLeft, BottomToTop, TopToBottom)
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamps, updates the visuals, and notifies when the value changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float v);

    void Awake() override;
    void OnPointerDown(const PointerEventData& data) override;
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vector2 screenPoint);
    float value_ = 0;
};

// ============================================================================
// CANVAS GROUP, LAYOUT ELEMENT, RECT MASK
// ============================================================================

// Opacity and interaction for a whole subtree.
class CanvasGroup : public Component {
    ENGINE_COMPONENT(CanvasGroup, Component)
public:
    float alpha = 1.0f;
    // False makes every selectable below not interactable.
    bool interactable = true;
    // False lets taps pass through every graphic below.
    bool blocksRaycasts = true;

    void OnEnable() override;
    void OnDisable() override;
};

// Minimum sizes for the rectangle of its object: the laid-out size never drops below them.
class LayoutElement : public Component {
    ENGINE_COMPONENT(LayoutElement, Component)
public:
    float minWidth() const { return minWidth_; }
    void SetMinWidth(float v);
    float minHeight() const { return minHeight_; }
    void SetMinHeight(float v);
    bool ignoreLayout = false;

    void OnEnable() override;
    void OnDisable() override;

private:
    float minWidth_ = 0;
    float minHeight_ = 0;
};

// Clips everything below it to its rectangle, for drawing and for taps.
class RectMask2D : public Component {
    ENGINE_COMPONENT(RectMask2D, Component)
public:
    void OnEnable() override;
    void OnDisable() override;
};

// ============================================================================
// PAGED SCROLL VIEW
// ============================================================================

// A horizontal view of whole pages (the children of `container`), one page as wide
// as this rectangle. Drags move the pages and snap to the nearest; a short fast
// swipe moves one page; page indicators jump to their page; previous and next
// buttons step and look "off" (not interactable) at the ends.
class ScrollSnapRect : public Component, public IDragHandler {
    ENGINE_COMPONENT(ScrollSnapRect, Component)
public:
    Ref<RectTransform> container;
    int startingPage = 0;
    // A drag shorter than this (seconds of real time) and longer than the distance
    // (screen pixels) is a fast swipe.
    float fastSwipeThresholdTime = 0.3f;
    float fastSwipeThresholdDistance = 100.0f;
    // How fast the view glides to its page (fraction of the distance per second).
    float decelerationRate = 10.0f;
    Ref<Button> prevButton;
    Ref<Button> nextButton;
    // Where the page indicators are created, centred in a row.
    Ref<RectTransform> pageSelectionIcons;
    std::string unselectedPage;  // indicator sprites
    std::string selectedPage;
    Color unselectedColor{1, 1, 1, 0.5f};
    Color selectedColor = Color::white();
    Vector2 indicatorSize{24, 24};
    float indicatorSpacing = 12.0f;

    // Holds countPanel pages side by side, creates one indicator per page and shows
    // page startBlock (clamped) at once.
    void Init(int startBlock, int countPanel);
    // Forgets the pages and removes the indicators (after the pages were destroyed).
    void ResetPanels();
    // Glides to a page (clamped) and marks its indicator.
    void LerpToPage(int aPageIndex);
    // Shows a page at once.
    void SetPage(int aPageIndex);
    void NextScreen();
    void PreviousScreen();

    int pageCount() const { return pageCount_; }
    // The page the view is on or gliding to.
    int currentPage() const { return currentPage_; }
    bool isLerping() const { return lerp_; }
    float pageWidth() const;
    // The container's x for a page.
    float PagePosition(int page) const;
    // The page nearest to where the container is now.
    int NearestPage() const;
    const std::vector<Ref<Button>>& indicators() const { return indicators_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;

private:
    void LayoutPages();
    void MarkPage(int page);
    void ClearIndicators();
    int pageCount_ = 0;
    int currentPage_ = 0;
    bool lerp_ = false;
    float lerpTo_ = 0;
    bool dragging_ = false;
    float dragStartTime_ = 0;
    Vector2 dragStartPointer_;
    float dragStartX_ = 0;
    int prevHandle_ = 0, nextHandle_ = 0;
    bool initialised_ = false;
    std::vector<Ref<Button>> indicators_;
};

// ============================================================================
// EVENTS AND THE EVENT SYSTEM
// ============================================================================

// What a pointer did, handed to widgets and to tapped scene objects.
struct PointerEventData {
    int pointerId = 0;
    Vector2 position;       // screen pixels now
    Vector2 pressPosition;  // where it went down
    Vector2 delta;          // movement since the last event
    Vector2 velocity;       // screen pixels per second of real time, over the last moves
    float pressTime = 0;    // real time of the press
    bool dragging = false;
    // The object pressed (the click target, or the scene object), and the one hit now.
    GameObject* pointerPress = nullptr;
    GameObject* pointerCurrentRaycast = nullptr;
};

// Routes this frame's pointer events: a press goes to the topmost user-interface
// graphic that catches taps (in draw order); a press that hits none goes to the 3D
// scene through the scene raycaster. A release over the same target is a click;
// a move past the drag threshold starts a drag on the nearest drag handler instead.
//
// Keys move a focus between widgets, so that every screen can be played without a
// pointer (a game pad's stick and buttons arrive as the same keys): the arrows
// move it to the nearest widget in their direction, Tab to the next one in reading
// order (wrapping), Return and Space press the focused widget. The first arrow or
// Tab only shows the focus. The widgets that can take it are the interactable
// selectables that a tap at their centre would reach (so nothing covered, hidden
// or scrolled out of a mask), below the focus scope's root when one is set. When
// the focused widget stops being one of them (its screen closed, a popup covered
// it), the focus goes to the one last focused under the new scope, else to the
// scope's preferred widget, else to the first in reading order. An arrow that
// finds nothing ahead inside a paged view turns its page and goes on into it. A
// pointer press hides the focus; the draw list shows it as an outline around the
// widget.
class EventSystem : public EngineSystem {
public:
    EventSystem();
    int order() const override { return -900; }
    void OnInput() override;

    // Where the focus may go: the widgets below `root` (all when null), starting at
    // `preferred` when it can take the focus.
    struct FocusScope {
        GameObject* root = nullptr;
        Selectable* preferred = nullptr;
    };
    using FocusScopeProvider = std::function<FocusScope()>;
    void SetFocusScopeProvider(FocusScopeProvider provider) { focusScope_ = std::move(provider); }
    // The focused widget while the focus is shown, else null.
    Selectable* focused() const { return focusShown_ ? focused_.get() : nullptr; }
    // Shows the focus on a widget (null hides it).
    void SetFocus(Selectable* selectable);
    // The widgets that can take the focus now, in reading order (rows from the top,
    // left to right within a row).
    std::vector<Selectable*> FocusCandidates();
    // Whether the focus took this frame's press of `key` (so a key shortcut must not
    // act on it too).
    bool UsedKey(KeyCode key) const;
    // The outline's colour and its distance outside the widget (screen pixels).
    Color focusColor{1.0f, 0.84f, 0.16f, 1.0f};
    float focusMargin = 8.0f;
    // Appends the focus outline (nothing while the focus is hidden).
    void EmitFocus(std::vector<UiDrawItem>& out) const;

    // Picks the scene component under a screen point (camera and physics), or null.
    using SceneRaycaster = std::function<Component*(Vector2 screenPoint)>;
    void SetSceneRaycaster(SceneRaycaster raycaster) { sceneRaycaster_ = std::move(raycaster); }
    // Screen pixels a press must move to become a drag.
    float dragThreshold = 10.0f;

    // The topmost graphic catching taps at a screen point, or null.
    Graphic* RaycastUI(Vector2 screenPoint);
    // The object that takes a click for a graphic: it or the nearest ancestor with an
    // accepting click handler; null when there is none.
    static GameObject* FindClickTarget(GameObject* from);
    // Whether any pointer is over a graphic that catches taps.
    bool IsPointerOverUI(Vector2 screenPoint) { return RaycastUI(screenPoint) != nullptr; }

private:
    struct PointerTrack {
        int id = 0;
        bool down = false;
        bool overUI = false;
        bool dragging = false;
        Ref<GameObject> press;       // click target (UI) or scene object
        Ref<GameObject> pressHit;    // the graphic's object
        Ref<Component> dragHandler;  // the component that takes the drag
        Ref<Component> pressHandlerOwner;
        PointerEventData data;
        Vector2 lastPosition;
        float lastTime = 0;
    };
    PointerTrack& Track(int id);
    void Down(PointerTrack& t, Vector2 p);
    void Move(PointerTrack& t, Vector2 p);
    void Up(PointerTrack& t, Vector2 p, bool cancelled);
    void HandleFocusKeys(const std::vector<KeyEvent>& keys);
    // Moves the focus on from a widget that can no longer take it.
    void KeepFocusValid(const std::vector<Selectable*>& candidates, const FocusScope& scope);
    void Focus(Selectable* s, const FocusScope& scope);
    // Moves to the nearest widget ahead; at a paged view's edge (when `turnPage`) turns its page first.
    void MoveFocus(const std::vector<Selectable*>& candidates, Vector2 direction, bool turnPage = true);
    SceneRaycaster sceneRaycaster_;
    std::vector<PointerTrack> tracks_;
    FocusScopeProvider focusScope_;
    Ref<Selectable> focused_;
    bool focusShown_ = false;
    // The focus was placed for the player (not moved by them) on something else than
    // the scope's preferred widget.
    bool focusByDefault_ = false;
    std::vector<KeyCode> usedKeys_;
    // The widget last focused under each scope root, to come back to.
    std::vector<std::pair<Ref<GameObject>, Ref<Selectable>>> lastFocus_;
};

// ============================================================================
// DRAW LIST AND THE UI SYSTEM
// ============================================================================

// One thing to draw, in screen pixels. Quads come with their four corners
// (lower-left, upper-left, upper-right, lower-right) and texture coordinates
// already cut for horizontal and vertical fills; radial fills carry their
// parameters. Text runs come laid out: the line box, the baseline, the size.
struct UiDrawItem {
    enum class Kind { Quad, Text };
    Kind kind = Kind::Quad;
    Rect clip;  // screen pixels; only when clipped
    bool clipped = false;
    Color color;  // final colour, opacity of the groups included
    // Quad
    Vector2 corners[4];
    Vector4 uv{0, 0, 1, 1};  // u0, v0, u1, v1
    std::string sprite;      // empty: plain colour
    bool radialFill = false;
    float fillAmount = 1.0f;
    int fillOrigin = 0;
    bool fillClockwise = true;
    // Text
    std::string text;
    Rect box;
    float baseline = 0;
    float fontSize = 0;  // pixels
    bool bold = false;
    bool italic = false;
};

// Keeps the canvases of the engine and flattens them for drawing and hit testing.
class UiSystem : public EngineSystem {
public:
    UiSystem();
    int order() const override { return -950; }
    void OnInput() override;
    void OnRender() override;

    // Canvases register themselves while enabled.
    void AddCanvas(Canvas* c);
    void RemoveCanvas(Canvas* c);
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    // Re-applies the window size to every canvas.
    void RefreshCanvases();

    // Walks the canvases in draw order and returns the flat list (rebuilt on each call),
    // the game pad's cursor last while it shows.
    const std::vector<UiDrawItem>& BuildDrawList();
    // The list built by the last OnRender (what the renderer draws this frame).
    const std::vector<UiDrawItem>& drawList() const { return drawList_; }

    // One graphic that catches taps, in draw order.
    struct HitEntry {
        Graphic* graphic;
        Vector2 corners[4];
        Rect clip;
        bool clipped;
    };
    // Rebuilds the hit list and returns the topmost graphic at a point, or null.
    Graphic* Raycast(Vector2 screenPoint);
    // The topmost graphic at a point in the hit list as last rebuilt, or null.
    Graphic* HitTest(Vector2 screenPoint) const;
    // Rebuilds the draw list and the hit list together.
    void Rebuild(bool withDraw);
    const std::vector<HitEntry>& hitList() const { return hits_; }

private:
    void Walk(GameObject* go, float alpha, bool blocks, const Rect* clip, bool withDraw);
    void DrawPadCursor();
    std::vector<Canvas*> canvases_;
    std::vector<UiDrawItem> drawList_;
    std::vector<HitEntry> hits_;
};

// Makes sure the input, UI and event systems of the current engine exist (they are
// created together so that none appears while the engine runs its systems).
void EnsureUiSystems();

}  // namespace engine

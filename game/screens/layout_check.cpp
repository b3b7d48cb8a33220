/*
 * Lays screens out and measures the result against the layout rules. For files, each one is loaded
 * once and then instantiated under a fresh Engine and canvas for every pairing of language and
 * window shape, run for one frame and handed to a Checker. A screen that is already up goes
 * straight to the Checker, with no engine or data folder of its own. The Checker gathers the
 * visible labels first, since the rules for overlapping texts and for texts under buttons both
 * work on that list, and tries the sample texts last because they change the labels. Window size
 * and data folder are process-wide, so the file check saves both and puts them back.
 */
#include "game/screens/layout_check.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include <fmt/format.h>

#include "game/localisation/text_source.h"
#include "platform/content.h"
#include "platform/log.h"

namespace game {

using namespace engine;
namespace fs = std::filesystem;

ENGINE_REGISTER_RECORD(LayoutSample) {
    t.Field("label", &LayoutSample::label);
    t.Field("keys", &LayoutSample::keys);
    t.Field("texts", &LayoutSample::texts);
}

ENGINE_REGISTER(LayoutSamples) {
    t.Field("samples", &LayoutSamples::samples);
}

// The table is built on the first call and shared after that. The widths follow from the height of
// 1080: 9:16 gives 607.5, rounded up to 608.
const std::vector<LayoutShape>& LayoutShapes() {
    static const std::vector<LayoutShape> shapes = {
        {"16:9", 1920, 1080}, {"9:16", 608, 1080}, {"4:3", 1440, 1080}};
    return shapes;
}

namespace {

// Registers the check during static initialisation, before main runs. The comma expression drops
// whatever RegisterChecker returns and gives the constant its value, so the constant exists only
// for the side effect.
[[maybe_unused]] const bool g_registered =
    (Content::RegisterChecker("layout",
                              [](std::vector<ContentProblem>& problems) {
                                  for (auto& p : CheckScreenLayouts())
                                      problems.push_back(std::move(p));
                              }),
     true);

// Half a pixel of slack in the size and edge comparisons, so that float rounding in the layout is
// not reported as a problem.
constexpr float kTolerance = 0.5f;
constexpr float kMinButton = 48;

struct Where {
    std::string file, shape, language;
};

// The widget's path from the screen's root, named as in its file.
std::string RelativePath(const GameObject& root, const GameObject& go) {
    // Climbs from the widget to the root, putting each name in front of the path so far: Play
    // inside Panel under the root "Menu(Clone)" gives "Menu/Panel/Play". For the root itself the
    // path stays empty and only the root's name is returned.
    std::string path;
    for (const GameObject* g = &go; g && g != &root; g = g->parent())
        path = path.empty() ? g->name() : g->name() + "/" + path;
    std::string rootName = root.name();
    const std::string clone = "(Clone)";
    // The size test keeps the subtraction from wrapping around, and leaves a root named just
    // "(Clone)" with its name.
    if (rootName.size() > clone.size() &&
        rootName.compare(rootName.size() - clone.size(), clone.size(), clone) == 0)
        rootName.resize(rootName.size() - clone.size());
    return rootName + (path.empty() ? "" : "/" + path);
}

// A label's text as drawn: the boxes of its laid-out runs, in screen pixels.
Rect InkRect(const TextGraphic& label) {
    // The runs are laid out in the label's local rectangle, so they are moved and scaled by the
    // ratio of world to local size. With a local rectangle 200 wide from -100 and a world one 100
    // wide from 50, the scale is 0.5 and a run at local x -60 lands at 50 + 40 * 0.5 = 70. A
    // rectangle with no width or height takes scale 1 instead of dividing by zero.
    const RectTransform* rt = label.rectTransform();
    Rect world = rt->GetWorldRect(), local = rt->rect();
    float sx = local.width > 0 ? world.width / local.width : 1,
          sy = local.height > 0 ? world.height / local.height : 1;
    // The first run sets the bounds and later ones widen them. Starting from the zeros instead
    // would stretch every box to the screen's origin. If no run has text, a default Rect is
    // returned, and callers test for width > 0 before using it.
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const TextLayoutRun& run : label.layout().runs) {
        if (run.text.empty()) continue;
        float ax = world.x + (run.box.x - local.x) * sx, ay = world.y + (run.box.y - local.y) * sy;
        float bx = ax + run.box.width * sx, by = ay + run.box.height * sy;
        if (!any) {
            x0 = ax, y0 = ay, x1 = bx, y1 = by;
            any = true;
        } else {
            x0 = std::min(x0, ax), y0 = std::min(y0, ay), x1 = std::max(x1, bx), y1 = std::max(y1, by);
        }
    }
    return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

// The length test keeps prefix and suffix from sharing characters. For "level_*_name" they need 6
// + 5 = 11, so "level_name" with its 10 characters does not match although it begins and ends
// correctly, while "level__name" does, its star standing for nothing.
bool Matches(const std::string& key, const std::string& prefix, const std::string& suffix) {
    return key.size() >= prefix.size() + suffix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
           key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// True only when no part of the rectangle is in the window; one that merely touches an edge from
// outside counts as out. A rectangle that is neither out of sight nor Inside is cut by the edge,
// which is what the rules report.
bool OutOfSight(const Rect& r, float w, float h) {
    return r.xMax() <= 0 || r.yMax() <= 0 || r.xMin() >= w || r.yMin() >= h;
}

bool Inside(const Rect& r, float w, float h) {
    return r.xMin() >= -kTolerance && r.yMin() >= -kTolerance && r.xMax() <= w + kTolerance &&
           r.yMax() <= h + kTolerance;
}

bool IsVisibleLabel(const TextGraphic* t) {
    return t->isActiveAndEnabled() && !t->parsed().plain.empty() && t->color.a > 0;
}

// Wholly outside the mask that clips it (a page scrolled out of a paged view).
bool MaskedAway(const GameObject& go, const Rect& r) {
    // The search starts at the parent, so an object's own mask does not count, and the nearest
    // mask above decides alone: masks further up are not looked at.
    for (const GameObject* g = go.parent(); g; g = g->parent())
        if (auto* rt = dynamic_cast<const RectTransform*>(&g->transform()); rt && rt->rectMask()) {
            Rect m = rt->GetWorldRect();
            return r.xMax() <= m.xMin() || r.xMin() >= m.xMax() || r.yMax() <= m.yMin() ||
                   r.yMin() >= m.yMax();
        }
    return false;
}

// The sibling indexes from the top of the hierarchy down to the object: the order they
// are drawn in, a parent before its children.
std::vector<int> DrawPath(const GameObject& go) {
    std::vector<int> path;
    for (const Transform* t = &go.transform(); t; t = t->parent())
        path.push_back(t->GetSiblingIndex());
    // The indexes were collected from the object upwards. Comparing two paths needs the outermost
    // one first, as that is where two branches part.
    std::reverse(path.begin(), path.end());
    return path;
}

// Whether `top` is drawn after `below` and is not one of its parents (a button's own caption
// is drawn over the button).
bool DrawnOver(const GameObject& top, const GameObject& below) {
    if (below.transform().IsChildOf(&top.transform())) return false;
    // Vectors compare element by element, and a path that is the beginning of another is the
    // smaller one. So {0, 2, 5} comes before {0, 3}, a later sibling, and {0, 2} before {0, 2, 5},
    // its own child.
    return DrawPath(below) < DrawPath(top);
}

// Whether the label's text fits its rectangle; `need` receives the size it needs.
bool Fits(const TextGraphic& label, Vector2& need, Vector2& has) {
    // Both sizes are in the label's local units, not in screen pixels as InkRect's are, so the
    // canvas scale does not enter the comparison. Both outputs are filled in whatever the result,
    // for the message.
    need = label.layout().preferredSize;
    Rect r = label.rectTransform()->rect();
    has = {r.width, r.height};
    return need.x <= has.x + kTolerance && need.y <= has.y + kTolerance;
}

class Checker {
public:
    // Keeps references to the problem list and the root, so both must outlive the checker. The
    // width and height are the window's, in pixels, and the rectangles are compared with them
    // directly.
    Checker(std::vector<ContentProblem>& out, Where where, GameObject& root, float w, float h)
        : out_(out), where_(std::move(where)), root_(root), w_(w), h_(h) {}

    void Problem(const GameObject& go, const std::string& component, const std::string& message) {
        // Puts the case in front of the message, as in "9:16 (608x1080), Russian: the button is
        // cut by the window's edge", because the same widget may fail in one shape or language and
        // pass in the others.
        out_.push_back({where_.file, RelativePath(root_, go), component, "",
                        fmt::format("{} ({}x{}), {}: {}", where_.shape, static_cast<int>(w_),
                                    static_cast<int>(h_), where_.language, message)});
    }

    // Applies the two rules that concern one label alone, and may report both. The note is empty
    // for the text on show, and otherwise starts with a space so that it reads on in the message:
    // "the text of level_1_name does not fit".
    void CheckLabel(const TextGraphic& t, const std::string& sampleNote) {
        Vector2 need, has;
        if (!Fits(t, need, has))
            Problem(
                t.gameObject(), t.GetTypeInfo().name(),
                fmt::format(
                    "the text{} does not fit its rectangle (needs {:.0f}x{:.0f}, has {:.0f}x{:.0f}): \"{}\"",
                    sampleNote, need.x, need.y, has.x, has.y, t.parsed().plain));
        Rect ink = InkRect(t);
        // The window test uses the drawn text, not the label's rectangle, so a large rectangle
        // reaching past the edge is accepted while its text stays inside. Text wholly outside is
        // left alone, and a label without any drawn text has nothing to test.
        if (ink.width > 0 && !OutOfSight(ink, w_, h_) && !Inside(ink, w_, h_))
            Problem(
                t.gameObject(), t.GetTypeInfo().name(),
                fmt::format("the text{} is cut by the window's edge: \"{}\"", sampleNote, t.parsed().plain));
    }

    void Run() {
        std::vector<TextGraphic*> labels;
        root_.GetComponentsInChildren(labels);
        std::vector<std::pair<const TextGraphic*, Rect>> shown;
        for (const TextGraphic* t : labels) {
            if (!IsVisibleLabel(t)) continue;
            Rect ink = InkRect(*t);
            // Whether a label is in sight is decided by its rectangle, so text that spills out of
            // a hidden label does not bring it back into the check.
            const Rect placed = t->rectTransform()->GetWorldRect();
            if (OutOfSight(placed, w_, h_) || MaskedAway(t->gameObject(), placed)) continue;
            CheckLabel(*t, "");
            // Only labels with drawn text can collide with something, so the others are left out
            // of the later comparisons.
            if (ink.width > 0) shown.emplace_back(t, ink);
        }
        // With j starting after i, each pair is compared once and reported on the label found
        // first, with the other one named in the message.
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const Rect &a = shown[i].second, &b = shown[j].second;
                // The shared length on an axis is the smaller far edge minus the larger near edge:
                // spans 100 to 300 and 290 to 400 share 300 - 290 = 10. It is negative when they
                // lie apart.
                float ox = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
                float oy = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
                // Both axes must share more than one pixel, so texts that touch, or overlap by a
                // rounding error, pass.
                if (ox > 1 && oy > 1)
                    Problem(
                        shown[i].first->gameObject(), shown[i].first->GetTypeInfo().name(),
                        "its text overlaps the text of " + RelativePath(root_, shown[j].first->gameObject()));
            }
        std::vector<Button*> buttons;
        root_.GetComponentsInChildren(buttons);
        // A paged view's page dots may be small: its previous and next buttons and a swipe
        // turn the pages too, and a long level list needs a dot for every page.
        std::vector<const Button*> pageDots;
        std::vector<ScrollSnapRect*> views;
        root_.GetComponentsInChildren(views);
        for (const ScrollSnapRect* v : views)
            for (const Ref<Button>& dot : v->indicators())
                pageDots.push_back(dot.get());
        // The floor is 48 pixels on a window 1080 pixels high, and as much less on a lower one.
        const float minButton = kMinButton * h_ / 1080.0f;
        for (const Button* b : buttons) {
            auto* rt = dynamic_cast<const RectTransform*>(&b->transform());
            if (!rt || !b->isActiveAndEnabled()) continue;
            Rect r = rt->GetWorldRect();
            if (OutOfSight(r, w_, h_) || MaskedAway(b->gameObject(), r)) continue;
            // Page dots are excused from the size rule only. They must still lie inside the window
            // and must not cover a text.
            const bool dot = std::find(pageDots.begin(), pageDots.end(), b) != pageDots.end();
            // On a window 720 pixels high the floor is 48 * 720 / 1080 = 32, and the tolerance
            // lets 31.5 pass. Falling short in one direction is enough to be reported.
            if (!dot && (r.width + kTolerance < minButton || r.height + kTolerance < minButton))
                Problem(
                    b->gameObject(), "Button",
                    fmt::format("the button is {:.0f}x{:.0f} pixels, less than {:.0f} on a {:.0f}-pixel-high "
                                "window",
                                r.width, r.height, minButton, h_));
            if (!Inside(r, w_, h_))
                Problem(b->gameObject(), "Button", "the button is cut by the window's edge");
            // A text running under a button drawn over it is hidden, and a tap on it presses the
            // button; a button behind the texts (a screen-wide one that closes a popup) is fine.
            for (const auto& [label, ink] : shown) {
                // A button's own caption is a child of it and drops out here, as does a text drawn
                // after the button.
                if (!DrawnOver(b->gameObject(), label->gameObject())) continue;
                float ox = std::min(r.xMax(), ink.xMax()) - std::max(r.xMin(), ink.xMin());
                float oy = std::min(r.yMax(), ink.yMax()) - std::max(r.yMin(), ink.yMin());
                if (ox > 1 && oy > 1)
                    Problem(label->gameObject(), label->GetTypeInfo().name(),
                            "its text runs under the button " + RelativePath(root_, b->gameObject()));
            }
        }
        // Runs last because it puts other texts into the labels; the rules above must see the
        // screen as it was laid out.
        RunSamples();
    }

private:
    // Puts each text a label may show into the label itself and applies CheckLabel to it. Samples
    // are tested for fit and for the window's edge only; overlaps between labels are judged on the
    // texts on show.
    void RunSamples() {
        std::vector<LayoutSamples*> holders;
        root_.GetComponentsInChildren(holders, true);
        DLocalizationManager* texts = DLocalizationManager::Instance();
        for (LayoutSamples* h : holders)
            for (const LayoutSample& s : h->samples) {
                TextGraphic* label = s.label.get();
                if (!label) continue;
                // As for the texts shown: a label out of the window or scrolled out of its view
                // is looked at where it comes into sight.
                const Rect placed = label->rectTransform()->GetWorldRect();
                if (OutOfSight(placed, w_, h_) || MaskedAway(label->gameObject(), placed)) continue;
                std::vector<std::pair<std::string, std::string>> tries;  // note, text
                for (const std::string& key : s.keys) {
                    // The key is split at its first star, so "level_*_name" becomes "level_" and
                    // "_name"; a second star would be an ordinary character of the suffix. A
                    // pattern that matches no key adds nothing to try and reports nothing.
                    if (size_t star = key.find('*'); star != std::string::npos) {
                        std::string prefix = key.substr(0, star), suffix = key.substr(star + 1);
                        std::vector<std::string> found;
                        if (texts->dictionary)
                            for (const auto& [k, text] : *texts->dictionary) {
                                // A dictionary key is a list of strings, of which only the first
                                // is matched and looked up.
                                std::vector<std::string> parts = k;
                                if (!parts.empty() && Matches(parts[0], prefix, suffix))
                                    found.push_back(parts[0]);
                            }
                        // Sorting makes the order of the reported problems independent of the
                        // dictionary's order.
                        std::sort(found.begin(), found.end());
                        for (const std::string& f : found)
                            tries.emplace_back(" of " + f, texts->GetLocalText(f));
                    } else {
                        tries.emplace_back(" of " + key, texts->GetLocalText(key));
                    }
                }
                for (const std::string& text : s.texts)
                    tries.emplace_back(" sample", text);
                // The label's text and active state are saved here and put back after the last
                // try. The next sample, or the live screen when called through CheckShownLayout,
                // then finds the label as it was.
                std::string saved = label->text;
                bool wasActive = label->gameObject().activeSelf();
                // A label that code reveals later may be inactive now, and it must be active to be
                // measured.
                label->gameObject().SetActive(true);
                for (const auto& [note, text] : tries) {
                    label->text = text;
                    // Switching on its own object does not help a label that is disabled or sits
                    // under an inactive parent; its samples are passed over.
                    if (!label->isActiveAndEnabled()) continue;
                    CheckLabel(*label, note);
                }
                label->text = saved;
                label->gameObject().SetActive(wasActive);
            }
    }

    std::vector<ContentProblem>& out_;
    Where where_;
    GameObject& root_;
    float w_, h_;
};

// Numbers the scratch folders of this process. Together with the process id it keeps two checks,
// in one process or in two, from sharing a folder.
std::atomic<int> g_runs{0};

// A data folder of the check's own for the time it runs.
class ScratchData {
public:
    // The old path is saved first and the new one is set only after the folder exists. If creating
    // it throws, the destructor does not run, but the application's path has not been changed yet
    // either.
    ScratchData() : saved_(Application::persistentDataPath()) {
        dir_ = (fs::temp_directory_path() /
                ("quen_layout_check_" + std::to_string(::getpid()) + "_" + std::to_string(g_runs++)))
                   .string();
        fs::create_directories(dir_);
        Application::SetPersistentDataPath(dir_);
    }
    ~ScratchData() {
        // The path goes back before the folder is deleted, so the application does not point at a
        // folder that is gone. The error_code overload keeps a failed deletion from throwing out
        // of the destructor.
        Application::SetPersistentDataPath(saved_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

private:
    std::string saved_, dir_;
};

// Lays one file out six times, in two languages and three shapes. Problems from loading and
// instantiating go into a local list that is dropped; only what the layout shows reaches the
// caller's list.
void CheckOne(const std::string& file, std::vector<ContentProblem>& out) {
    std::vector<ContentProblem> problems;
    auto prefab = Content::LoadPrefab(file, &problems);
    if (!prefab) return;  // the file check reports why
    for (const char* language : {"EN", "RU"}) {
        for (const LayoutShape& shape : LayoutShapes()) {
            // The size is set before the engine and the canvas exist, so that nothing is created
            // or scaled for the previous shape.
            UiScreen::SetSize(shape.width, shape.height);
            // Each case has an engine of its own, destroyed at the end of the pass, so objects and
            // state do not carry over to the next one.
            Engine engine;
            EnsureUiSystems();
            // The language is changed before the screen is instantiated, so labels that look up
            // their text as they start get it in this language.
            DLocalizationManager::Instance()->ChangeLanguage(language);
            GameObject* canvasGo = GameObject::CreateWith<RectTransform>("Canvas");
            canvasGo->AddComponent<Canvas>();
            auto* scaler = canvasGo->AddComponent<CanvasScaler>();
            scaler->referenceResolution = {CanvasSettings::kReferenceWidth, CanvasSettings::kReferenceHeight};
            scaler->matchWidthOrHeight = CanvasSettings::kMatchWidthOrHeight;
            // Starts listening only now, so that the error lines reported below come from the
            // screen's creation and its first frame and not from setting up the canvas.
            LogCapture log;
            GameObject* go = Content::Instantiate(*prefab, &canvasGo->transform(), &problems);
            // Ends the check of this file altogether: the remaining shapes and languages would use
            // the same prefab.
            if (!go) return;
            // Its first frame: labels that fill themselves are filled, portrait placements applied.
            engine.Frame(1.0 / 60.0);
            // The conversion to std::string makes this a comparison of characters; comparing the
            // two literals directly would compare their addresses.
            Where where{file, shape.name, std::string(language) == "RU" ? "Russian" : "English"};
            Checker checker(out, where, *go, static_cast<float>(shape.width),
                            static_cast<float>(shape.height));
            for (const auto& line : log.lines())
                if (line.level == LogLevel::Error) checker.Problem(*go, "", "while laid out: " + line.text);
            checker.Run();
        }
    }
}

}  // namespace

// Works on the live screen and window, with the root's name standing where a file name would. The
// samples are tried here too, so labels change their text, and perhaps their active state, for the
// length of the call.
std::vector<ContentProblem> CheckShownLayout(GameObject& screenRoot, const std::string& shape,
                                             const std::string& language) {
    std::vector<ContentProblem> out;
    Where where{screenRoot.name(), shape, language};
    Checker checker(out, where, screenRoot, static_cast<float>(UiScreen::width()),
                    static_cast<float>(UiScreen::height()));
    checker.Run();
    return out;
}

std::vector<ContentProblem> CheckScreenLayout(const std::string& screenFile) {
    std::vector<ContentProblem> out;
    // CheckOne leaves the window at the last shape it tried, so the size is remembered here and
    // set again afterwards.
    int w = UiScreen::width(), h = UiScreen::height();
    {
        // The inner block makes the scratch folder outlive every engine CheckOne creates and ends
        // its use before the window size is restored.
        ScratchData scratch;
        CheckOne(screenFile, out);
    }
    UiScreen::SetSize(w, h);
    return out;
}

std::vector<ContentProblem> CheckScreenLayouts() {
    std::vector<ContentProblem> out;
    fs::path dir = fs::path(Application::contentPath()) / "screens";
    std::error_code ec;
    // A content folder without screens gives an empty list, not a problem.
    if (!fs::is_directory(dir, ec)) return out;
    std::vector<std::string> files;
    // Looks at the folder itself and not at its subfolders. The error_code forms do not throw: an
    // error while listing ends the loop, and the files found so far are still checked.
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back("screens/" + it->path().filename().string());
    // Directory order is unspecified, so sorting gives the report the same order on every run.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files)
        for (auto& p : CheckScreenLayout(f))
            out.push_back(std::move(p));
    return out;
}

}  // namespace game

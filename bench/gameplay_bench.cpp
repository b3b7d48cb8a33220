// Recording and rewind figures: heap bytes a recorded moving object costs per
// keyframe, and the time of one rewind frame over a recording of 1,000 objects.
#include <malloc.h>

#include <chrono>

#include <memory>
#include <vector>

#include "bench/figures.h"
#include "game/objects/car_object_game.h"
#include "game/time/controller_time.h"

namespace {

using namespace engine;
using namespace game;

struct RecordedCar : CarObjectGame {
    RecordedCar() { isNeedSaveData = true; }
};

// A scene of n recorded cars (placement and path state per keyframe).
struct Recording {
    explicit Recording(int n, int keyframes) {
        time = GameObject::Create("Controllers")->AddComponent<ControllerTime>();
        time->Init(std::make_shared<TimeConfig>(), true);
        time->SetTimerLevel(1000);
        for (int i = 0; i < n; ++i) {
            CarObjectGame* c = GameObject::Create("Car")->AddComponent<RecordedCar>();
            c->pathMove = {{0, 0, static_cast<float>(i)}, {100, 0, static_cast<float>(i)}};
            c->Init();
            time->AddListenerObject(c);
            cars.push_back(c);
        }
        for (int k = 0; k < keyframes; ++k) {
            for (CarObjectGame* c : cars)
                c->transform().SetPosition({static_cast<float>(k) * 0.1f, 0, 0});
            for (int s = 0; s <= 5; ++s)
                time->Recorder()->UpdateData(static_cast<float>(k));
        }
    }
    Engine engine;
    ControllerTime* time = nullptr;
    std::vector<CarObjectGame*> cars;
};

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

}  // namespace

QUEN_FIGURE("record.bytes_per_object_keyframe", [](benchmark::State& state) {
    double bytes = 0;
    for (auto _ : state) {
        const int n = 1000, keyframes = 500;
        Recording small(n, 1);
        size_t before = HeapInUse();
        for (int k = 0; k < keyframes; ++k)
            for (int s = 0; s <= 5; ++s)
                small.time->Recorder()->UpdateData(static_cast<float>(k));
        size_t after = HeapInUse();
        bytes = static_cast<double>(after - before) / (static_cast<double>(n) * keyframes);
    }
    bench::ReportFigure(state, bytes, "bytes");
});

QUEN_FIGURE("rewind.frame_us_1000_objects", [](benchmark::State& state) {
    Recording rec(1000, 400);
    SaveDataTimeLineObject& recorder = *rec.time->Recorder();
    // One rewind frame is one pass of the routine: S = 1 rewind step over every object.
    RoutineHandle h = rec.time->StartCoroutine(recorder.ReversToStartEnumerator(nullptr));
    double total = 0;
    long frames = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rec.engine.Frame(0.0);  // the end of the frame resumes the rewind for one pass
        total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
        if (recorder.TimeLine().size() < 3) {
            state.PauseTiming();
            rec.time->StopCoroutine(h);
            for (int k = 0; k < 300; ++k)
                for (int s = 0; s <= 5; ++s)
                    recorder.UpdateData(static_cast<float>(k));
            h = rec.time->StartCoroutine(recorder.ReversToStartEnumerator(nullptr));
            state.ResumeTiming();
        }
    }
    bench::ReportFigure(state, frames ? total / static_cast<double>(frames) : 0, "us");
});

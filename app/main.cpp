#include <cstdio>

#include "platform/scene.h"

int main() {
    engine::Engine e;
    e.RunFrames(3);
    std::printf("ok\n");
    return 0;
}

// Writes the game's manual page, quenrith(6), made from the same option table as --help.
#include <cstdio>

#include "app/options.h"

int main() {
    std::fputs(app::ManPage().c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

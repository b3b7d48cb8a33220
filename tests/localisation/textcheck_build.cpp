// The key checker is a tool, not part of the game libraries; its test program
// compiles it in.
#include "tools/textcheck/textcheck.cpp"  // NOLINT(bugprone-suspicious-include)

#pragma once

#include <optional>

// Answers -h/--help and -v/--version on standard output and gives the exit code, before
// any window, display or data file is touched. Any other command line gives std::nullopt: the
// program takes no arguments and starts as usual, whatever it was given.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);

#pragma once

#include <optional>

// Answers -h/--help and -v/--version on standard output and gives the exit code, before any
// window, display or data file is touched. --folder <folder> makes that folder the current
// directory, or ends with 1 and a message on standard error where it cannot. Any other command
// line gives std::nullopt: the program starts as usual, whatever else it was given.
std::optional<int> AnswerCommandLine(int argc, char* argv[]);

#pragma once

#include <ostream>
#include <string>
#include <vector>

// The scenario tool's commands. Each takes the words after its name and returns the process's
// exit status; a failure prints one line to `err` and writes no output file.
namespace hvx {

using TArgs = std::vector<std::string>;

int RunCommand(const TArgs& args, std::ostream& out, std::ostream& err);
int PackCommand(const TArgs& args, std::ostream& out, std::ostream& err);
int UnpackCommand(const TArgs& args, std::ostream& out, std::ostream& err);

}  // namespace hvx

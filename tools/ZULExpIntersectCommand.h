// `zulexp intersect`: curves from a file (or the built-in sample drawing)
// to a table of their intersection points and an SVG picture.
#pragma once

#include <string>
#include <vector>

// The one-line usage and the help text of the command (options and the
// curve file format).
extern const char* const kIntersectUsage;
extern const char* const kIntersectHelp;

// Runs the command on the words after "intersect"; returns the exit code:
// 0 success, 1 a negative status of the intersection, 2 a usage, input or
// output error (one line on standard error).
int RunIntersectCommand(const std::vector<std::string>& args);

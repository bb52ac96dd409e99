// Putting a finished file from the batch folder at its output name.
#pragma once

#include <string>

enum class PlaceStatus { Placed, NameTaken, Failed };

// Moves `staged` to `plainTarget`, never replacing anything. With
// `exactTarget` only that name is tried; otherwise the numbered names of it
// (PathNumberedName) in order until one takes the file, so that another
// process taking a name between our look and our move costs only that name.
// `target` ends as the name placed, or as the last one tried. Failed: the
// move failed for another reason than a taken name (the staged file stays).
PlaceStatus PlaceFile(const std::u16string& staged, const std::u16string& plainTarget, bool exactTarget,
                      std::u16string& target);

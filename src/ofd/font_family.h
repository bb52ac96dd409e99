// What a font's name says about the face to draw it with: the family the
// system knows it by, whether it is a Chinese face, and the generic kind.
// Documents name Chinese fonts in Chinese (宋体), in pinyin (SimSun) or with a
// national-standard suffix (仿宋_GB2312); all three find the same face.
#pragma once

#include <string_view>

#include "platform/fonts.h"

// Whether `name` is one of the families known by their several names.
bool IsKnownFontName(std::u16string_view name);

// The query for `name` (a FontName or FamilyName). `serif` and `fixedWidth`
// are the document's hints, used when the name is not one of the known ones.
platform::SystemFontQuery QueryForFontName(std::u16string_view name, bool serif, bool fixedWidth, bool bold,
                                           bool italic);

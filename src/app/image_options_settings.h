// The image options as the user's settings keep them: one text a choice,
// spelt as on the command line.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "convert/image_options.h"

using SettingReader = std::function<std::u16string(std::u16string_view name)>;
using SettingWriter = std::function<void(std::u16string_view name, std::u16string_view value)>;

// Each choice from its setting; one that is missing, damaged or of another
// program's making takes its default, the others are kept.
ImageOptions ReadImageOptions(const SettingReader& read);
void WriteImageOptions(const ImageOptions& options, const SettingWriter& write);

// The window's second status line: the support note, led by the options
// note (image_options.h) when a choice is not the default.
std::u16string SupportNoteWith(const ImageOptions& options);

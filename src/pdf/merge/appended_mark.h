// The program's mark (pdf/merge/tool_mark.h) for a PDF another program wrote
// (an office suite's export): appended as an incremental update, so the
// file's own bytes stay as they are. The update holds the new /Info (the
// file's own entries, /Producer replaced, the mark's key added) and a
// cross-reference section of the kind the file's last one is (a table or a
// stream), with /Prev leading to it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The bytes to append to `file` so that it carries the mark naming
// `inputNames`. False (nothing to append) for a file that is not a plain,
// intact PDF: not opened, opened only by recovery, encrypted, with a header
// that does not start the file, or without /Size or /Root in its trailer.
bool ComposeMarkUpdate(std::string_view file, const std::vector<std::u16string>& inputNames, std::string& update);

// Rewrites the file at `path` with ComposeMarkUpdate's update appended.
// False when the file was left without the mark (it is then as it was,
// unless the write itself failed).
bool AppendToolMark(const std::u16string& path, const std::vector<std::u16string>& inputNames);

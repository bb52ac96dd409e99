// The mark every PDF this program writes carries in its /Info: /Producer
// "Tolvex PDF工具 <version>" and /TolvexSources, the file names (no folders)
// of the inputs the file was made from (DocumentInfo::sources). A batch that meets one of its own
// outputs beside the inputs it came from leaves it out instead of taking its
// pages twice.
//
// The writers put the mark's object right behind the header, so that reading
// it costs one read of the file's first bytes. A file an office suite wrote
// gets it in an update appended at its end (pdf/merge/appended_mark.h),
// read with one more read of the file's last bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/merge/document_info.h"

// The /Info dictionary of `info` as object `number`, as the writers put it
// right behind the header: "<number> 0 obj\n<< … >>\nendobj\n", every text
// a UTF-16BE hex string.
std::string ToolMarkObject(std::int64_t number, const DocumentInfo& info);

// The input names of a mark at the start of `head` (the first bytes of a
// file: the header, then the mark's object as ToolMarkObject writes it).
// False when `head` holds no complete mark, also when the file was made by
// another program or with another /Producer.
bool ParseToolMark(std::string_view head, std::vector<std::u16string>& inputNames);

// The same for the last bytes of a file whose last update holds the mark
// (the mark's object, then its section and trailer, one end-of-file marker).
bool ParseAppendedToolMark(std::string_view tail, std::vector<std::u16string>& inputNames);

// ParseToolMark over the first bytes of the file at `path` (one read, longer
// only for a mark that names very many inputs), then ParseAppendedToolMark
// over its last bytes. False when it cannot be read.
bool ReadToolMark(const std::u16string& path, std::vector<std::u16string>& inputNames);

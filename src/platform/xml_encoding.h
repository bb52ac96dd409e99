// Inside the XML seam: parts declared in the national encodings (GB2312,
// GBK, GB18030) are re-encoded as UTF-8 before either platform's parser
// sees them, so both builds read them alike.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml.h"

namespace platform {

// Each platform's parser, over bytes in an encoding it reads itself (ParseXml
// hands it the national encodings recoded); `root` starts empty.
XmlStatus ParseReadableXml(std::string_view bytes, const XmlLimits& limits, XmlElement& root);

// Each platform's converter: GB18030 (which contains GBK and GB2312) to
// UTF-8; false for bytes that are not GB18030. A Windows without the
// GB18030 code page reads GBK only.
bool Gb18030ToUtf8(std::string_view bytes, std::string& out);

}  // namespace platform

// The settings every private LibreOffice profile starts with. A document
// converted here came from someone else: it must not reach the network (an
// HTML file saved as .docx loads its pictures and style sheets from their
// addresses), must not pull in files of the user's it only links to (a
// linked picture "file:///home/..." would be embedded in the PDF), and must
// not run macros. They also spare LibreOffice a needless part of its start-up.
#include <string>
#include <string_view>

#include "base/text.h"
#include "platform/fs.h"
#include "platform/libreoffice/soffice.h"

namespace platform::libreoffice {
namespace {

// - BlockUntrustedRefererLinks: a document outside the trusted locations
//   (ours is a copy in a private folder, and there are none) resolves no
//   reference to anything outside itself: linked pictures, media, external
//   tables.
// - The proxies point at a port nothing serves, with no exceptions, so what
//   still asks for a URL (an HTML style sheet) fails at once instead of
//   fetching it.
// - Macros: the highest security level, and never run.
constexpr std::string_view kOfflineSettingsHead =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetProxyType" oor:op="fuse"><value>2</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyPort" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyPort" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetFTPProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetFTPProxyPort" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetNoProxy" oor:op="fuse"><value></value></prop></item>
)";
constexpr std::string_view kOfflineSettingsTail = "</oor:items>\n";

// LibreOffice runs its graphics self-tests (they only write a log) at every
// start of a profile that has not recorded the version it last ran, and a
// headless office never records it: 1.2 of its 1.7 seconds of start-up.
// Recording the installation's version spares every conversion that wait.
constexpr std::string_view kLastVersionHead =
    R"(<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>)";
constexpr std::string_view kLastVersionTail = "</value></prop></item>\n";

// Present in every profile that holds our settings (LibreOffice keeps the
// items it was given when it rewrites the file at exit).
constexpr std::string_view kMarker = "BlockUntrustedRefererLinks";

}  // namespace

std::string OfflineSettings(std::string_view officeVersion) {
  std::string text(kOfflineSettingsHead);
  if (!officeVersion.empty()) {
    text.append(kLastVersionHead).append(officeVersion).append(kLastVersionTail);
  }
  return text.append(kOfflineSettingsTail);
}

bool HoldsOfflineSettings(const std::string& profile, std::string_view officeVersion) {
  std::string current;
  if (ReadWholeFile(Utf8ToUtf16(profile + "/user/registrymodifications.xcu"), current) != ReadStatus::Ok ||
      current.find(kMarker) == std::string::npos) {
    return false;
  }
  if (officeVersion.empty()) return true;
  std::string version(kLastVersionHead);
  version.append(officeVersion).append("</value>");
  return current.find(version) != std::string::npos;
}

bool WriteOfflineSettings(const std::string& profile, std::string_view officeVersion) {
  if (HoldsOfflineSettings(profile, officeVersion)) return true;
  const std::u16string user = Utf8ToUtf16(profile + "/user");
  const std::u16string file = user + u"/registrymodifications.xcu";
  // A profile without them (new, or one LibreOffice rewrote without them)
  // starts over from ours alone.
  RemoveFile(file);
  if (!IsFolder(user) && !CreateFolder(user, true)) return false;
  return WriteNewFile(file, OfflineSettings(officeVersion));
}

}  // namespace platform::libreoffice

// Real LibreOffice with the private profile: a document reaches neither the
// network nor files of the user it only links to. A local HTTP server of the
// test's own counts every connection; a linked picture must not end up in
// the PDF (a default profile fetches the first and embeds the second).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "base/path.h"
#include "convert/office_to_pdf.h"
#include "lo_test_support.h"

namespace {

// Accepts connections on 127.0.0.1 (a free port), answers each with 404 and
// counts them.
class LocalHttpServer {
 public:
  // Port 0 in the bind lets the kernel choose a free port, which getsockname then reports. If a
  // step fails, port_ stays 0 and no thread starts, so callers check the port first. The socket
  // already listens when the constructor returns, so an early client waits in the queue instead of
  // being refused.
  LocalHttpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters: the flag ends the loop, the join waits for it, and only then is the
  // descriptor closed, so Serve never polls a closed or reused one.
  ~LocalHttpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }
  int connections() const { return connections_; }
  // Has no trailing slash; callers append a path that starts with one.
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void Serve() {
    while (!stop_) {
      // The 50 ms timeout lets the loop look at stop_ again even when nobody connects, which
      // bounds how long the destructor waits.
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      // Counted on accept, before reading, so even a client that connects and sends nothing shows
      // up.
      ++connections_;
      // The request is read without waiting and its content ignored; a silent client cannot hold
      // up the loop.
      char buf[4096];
      (void)::recv(c, buf, sizeof buf, MSG_DONTWAIT);
      // The send below leaves off the terminating NUL, and MSG_NOSIGNAL keeps a client that has
      // already hung up from ending the test with SIGPIPE.
      static const char kReply[] = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
      (void)::send(c, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
      ::close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  // Written by the test thread and read by the server thread; connections_ crosses the other way,
  // hence both are atomic.
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// A 4 x 4 red PNG.
std::string RedPng() {
  // Builds one PNG chunk: length, type, data, CRC, with numbers big-endian. The length counts the
  // data only, while the CRC covers type and data. For the 13 bytes of IHDR the length is 00 00 00
  // 0D.
  auto chunk = [](const char* type, const std::string& data) {
    std::string out;
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((data.size() >> shift) & 0xFF));
    const std::string body = std::string(type, 4) + data;
    out += body;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((crc >> shift) & 0xFF));
    return out;
  };
  std::string raw;
  // Each row is a filter byte of 0 and four RGB pixels, 1 + 12 = 13 bytes, so 52 in all. The
  // explicit lengths are needed because the literals contain NUL bytes.
  for (int y = 0; y < 4; ++y) raw += std::string("\0", 1) + std::string("\xff\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00", 12);
  // Goes in as the room available and comes out of compress as the bytes used, to which packed is
  // then cut.
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  // Width 4, height 4, 8 bits per channel, colour type 2 (RGB), then default compression, filter
  // and no interlacing.
  const std::string ihdr("\0\0\0\4\0\0\0\4\x08\x02\0\0\0", 13);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", packed) + chunk("IEND", "");
}

// A zip archive of stored (uncompressed) members, enough for a .docx.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members) {
  // Appends the low bytes of v, least significant first, as zip wants: 0x04034b50 in four bytes
  // gives 50 4b 03 04, which begins with "PK".
  auto le = [](std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // Both parts grow in the same loop: out takes each local header with its data, central the
  // matching directory entry, which can only be appended after the last member.
  std::string out, central;
  for (const auto& [name, data] : members) {
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    // Taken before the header is written, because the directory entry must point at the member's
    // local header, not at its data.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    le(out, 0x04034b50, 4);
    // Version 2.0, no flags, method 0 (stored), time 0. The date 0x21 is month 1 << 5 plus day 1
    // in year 0, the earliest valid zip date, 1 January 1980.
    le(out, 20, 2), le(out, 0, 2), le(out, 0, 2), le(out, 0, 2), le(out, 0x21, 2);
    // The compressed and uncompressed sizes are the same number, since nothing is compressed.
    le(out, crc, 4), le(out, static_cast<std::uint32_t>(data.size()), 4), le(out, static_cast<std::uint32_t>(data.size()), 4);
    le(out, static_cast<std::uint32_t>(name.size()), 2), le(out, 0, 2);
    out += name + data;
    le(central, 0x02014b50, 4);
    // One field more than the local header: the version that made the entry comes before the
    // version needed to read it.
    le(central, 20, 2), le(central, 20, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0x21, 2);
    le(central, crc, 4), le(central, static_cast<std::uint32_t>(data.size()), 4);
    le(central, static_cast<std::uint32_t>(data.size()), 4);
    le(central, static_cast<std::uint32_t>(name.size()), 2);
    // No extra field, no comment, disk 0, and no internal or external attributes.
    le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 4);
    le(central, offset, 4);
    central += name;
  }
  // Must be read before central is appended; the end record gives this as the start of the
  // directory.
  const std::uint32_t centralAt = static_cast<std::uint32_t>(out.size());
  out += central;
  le(out, 0x06054b50, 4);
  le(out, 0, 2), le(out, 0, 2);
  // The entry count appears twice, for this disk and for the whole archive, which are equal in a
  // single-disk file.
  le(out, static_cast<std::uint32_t>(members.size()), 2), le(out, static_cast<std::uint32_t>(members.size()), 2);
  le(out, static_cast<std::uint32_t>(central.size()), 4), le(out, centralAt, 4), le(out, 0, 2);
  return out;
}

// A .docx with a marker paragraph and one picture that is only a link
// (TargetMode External) to `url`.
std::string DocxLinkingTo(const std::string& url) {
  const std::string types =
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" )"
      R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
  const std::string rels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
      R"(Target="word/document.xml"/></Relationships>)";
  // rId9 ties the picture in the document to url. External mode means the target lies outside the
  // package, so the picture's bytes are nowhere in the .docx.
  const std::string documentRels =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" )"
      R"(Target=")" + url + R"(" TargetMode="External"/></Relationships>)";
  // The blip uses r:link, not r:embed, so a reader has to follow rId9 to get the picture. The
  // extent of 914400 units is one inch each way.
  const std::string document =
      R"(<?xml version="1.0" encoding="UTF-8"?><w:document )"
      R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
      R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
      R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
      R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)"
      R"(<w:p><w:r><w:t>Tolvex linked marker</w:t></w:r></w:p><w:p><w:r><w:drawing><wp:inline>)"
      R"(<wp:extent cx="914400" cy="914400"/><wp:docPr id="1" name="p"/><a:graphic>)"
      R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
      R"(<pic:nvPicPr><pic:cNvPr id="1" name="p"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>)"
      R"(<a:blip r:link="rId9"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr>)"
      R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="914400"/></a:xfrm><a:prstGeom prst="rect"/>)"
      R"(</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p></w:body></w:document>)";
  return StoredZip({{"[Content_Types].xml", types},
                    {"_rels/.rels", rels},
                    {"word/_rels/document.xml.rels", documentRels},
                    {"word/document.xml", document}});
}

// Searches the raw bytes for this exact spelling, without a space. An image in a PDF is a stream
// object, and those cannot sit inside compressed object streams, so its dictionary is readable
// without unpacking.
bool EmbedsAnImage(const std::u16string& pdf) {
  return ReadFileBytes(pdf).find("/Subtype/Image") != std::string::npos;
}

TEST(LibreOfficeOffline, HtmlSavedAsDocxFetchesNothing) {
  LocalHttpServer server;
  // Without a listening server, a count of zero connections would prove nothing.
  ASSERT_GT(server.port(), 0);
  TempDir dir;
  // A real, decodable picture, so that following the file link would leave an image in the PDF.
  ASSERT_TRUE(platform::WriteNewFile(dir / u"secret.png", RedPng()));
  // Three references to tempt the loader: a remote stylesheet, a remote picture and a local
  // picture by file URL.
  const std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"" +
                           server.Url() + "/style.css\"></head><body><p>Tolvex html marker</p><img src=\"" +
                           server.Url() + "/remote.png\"><img src=\"file://" + Utf16ToUtf8(dir / u"secret.png") +
                           "\"></body></html>\n";
  ASSERT_TRUE(platform::WriteNewFile(dir / u"page.docx", html));
  std::u16string error;
  ConvertWordToPdf(dir / u"page.docx", dir / u"page.pdf", error);  // converted or not, nothing may be fetched
  EXPECT_EQ(server.connections(), 0);
  if (platform::PathExists(dir / u"page.pdf")) {
    EXPECT_FALSE(EmbedsAnImage(dir / u"page.pdf")) << "neither the remote nor the local picture";
  }
}

TEST(LibreOfficeOffline, APictureLinkedToALocalFileIsNotEmbedded) {
  TempDir dir;
  ASSERT_TRUE(platform::WriteNewFile(dir / u"secret.png", RedPng()));
  ASSERT_TRUE(platform::WriteNewFile(dir / u"linked.docx", DocxLinkingTo("file://" + Utf16ToUtf8(dir / u"secret.png"))));
  std::u16string error;
  ASSERT_TRUE(ConvertWordToPdf(dir / u"linked.docx", dir / u"linked.pdf", error)) << Utf16ToUtf8(error);
  // Shows that the document itself was laid out, so the missing image below is not just the result
  // of an empty PDF.
  EXPECT_NE(PdfText(dir / u"linked.pdf").find("Tolvex linked marker"), std::string::npos);
  EXPECT_FALSE(EmbedsAnImage(dir / u"linked.pdf"));
}

}  // namespace

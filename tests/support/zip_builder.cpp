/*
 * Builds ZIP archives in memory for tests and wraps one in a small OFD document. Entries queue up
 * in insertion order, and nothing is packed until Build walks them. That single pass grows two
 * strings side by side, local records with their data in one and central directory records in the
 * other, then joins them and adds the end record. Sizes and checksums may be overridden per entry,
 * so an archive can contradict its own content.
 */
#include "support/zip_builder.h"

#include <zlib.h>

namespace {

// Appends the low bytes of v, least significant first, as ZIP requires: 0x04034b50 over 4 bytes
// becomes 50 4b 03 04. Higher bytes are dropped, so 65537 written in 2 bytes reads back as 1.
void Put(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string RawDeflate(std::string_view data) {
  z_stream z{};
  // Negative window bits give a bare deflate stream without zlib header or trailer, the form ZIP
  // method 8 holds.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound is the worst case for these settings, so one Z_FINISH call can take all the input;
  // the surplus is trimmed afterwards.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

ZipBuilder& ZipBuilder::Add(std::string name, std::string data, bool deflate) {
  ZipBuilderEntry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.deflate = deflate;
  return Add(std::move(e));
}

ZipBuilder& ZipBuilder::Add(ZipBuilderEntry entry) {
  entries_.push_back(std::move(entry));
  return *this;
}

std::string ZipBuilder::Build() const {
  std::string out, directory;
  for (const ZipBuilderEntry& e : entries_) {
    const std::string packed = e.deflate ? RawDeflate(e.data) : e.data;
    // Any non-negative override wins, including 0. Otherwise the checksum covers the unpacked
    // data, even for deflated entries.
    const std::uint32_t crc = e.declaredCrc >= 0 ? static_cast<std::uint32_t>(e.declaredCrc)
                                                 : static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                                                    static_cast<uInt>(e.data.size())));
    const std::uint32_t size = e.declaredSize >= 0 ? static_cast<std::uint32_t>(e.declaredSize)
                                                   : static_cast<std::uint32_t>(e.data.size());
    // Taken before the local header is appended, since the directory must point at its start.
    // After a first stored entry "a" holding "hi", the next offset is 30 + 1 + 2 = 33.
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint16_t method = e.deflate ? 8 : 0;
    Put(out, 0x04034b50, 4);
    Put(out, 20, 2);
    Put(out, e.flags, 2);
    Put(out, method, 2);
    Put(out, 0, 4);
    Put(out, crc, 4);
    // The packed size is always the real one; declaredSize changes only the unpacked size.
    Put(out, static_cast<std::uint32_t>(packed.size()), 4);
    Put(out, size, 4);
    Put(out, static_cast<std::uint32_t>(e.name.size()), 2);
    Put(out, 0, 2);
    out += e.name;
    out += packed;
    Put(directory, 0x02014b50, 4);
    Put(directory, 20, 2);
    Put(directory, 20, 2);
    Put(directory, e.flags, 2);
    Put(directory, method, 2);
    Put(directory, 0, 4);
    Put(directory, crc, 4);
    Put(directory, static_cast<std::uint32_t>(packed.size()), 4);
    Put(directory, size, 4);
    Put(directory, static_cast<std::uint32_t>(e.name.size()), 2);
    Put(directory, 0, 2);
    Put(directory, 0, 2);
    Put(directory, 0, 2);
    Put(directory, 0, 2);
    Put(directory, 0, 4);
    Put(directory, offset, 4);
    directory += e.name;
  }
  // Must be read before the directory is appended, as it records where the directory begins.
  const std::uint32_t at = static_cast<std::uint32_t>(out.size());
  out += directory;
  Put(out, 0x06054b50, 4);
  Put(out, 0, 4);
  Put(out, static_cast<std::uint32_t>(entries_.size()), 2);
  Put(out, static_cast<std::uint32_t>(entries_.size()), 2);
  Put(out, static_cast<std::uint32_t>(directory.size()), 4);
  Put(out, at, 4);
  Put(out, 0, 2);
  return out;
}

// The fragments go in verbatim, so they must already be well-formed XML; they can use the ofd
// prefix bound on each root.
std::string BuildOfdPackage(std::string_view pageUnits, std::string_view resources, std::vector<ZipBuilderEntry> extra,
                            std::string_view box) {
  const std::string ns(kOfdNs);
  ZipBuilder zip;
  zip.Add("OFD.xml", "<ofd:OFD " + ns + "><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
  zip.Add("Doc_0/Document.xml",
          "<ofd:Document " + ns + "><ofd:CommonData><ofd:PageArea><ofd:PhysicalBox>" + std::string(box) +
              "</ofd:PhysicalBox></ofd:PageArea><ofd:PublicRes>PublicRes.xml</ofd:PublicRes></ofd:CommonData>"
              "<ofd:Pages><ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages></ofd:Document>");
  zip.Add("Doc_0/PublicRes.xml", "<ofd:Res " + ns + ">" + std::string(resources) + "</ofd:Res>");
  zip.Add("Doc_0/Pages/Page_0/Content.xml", "<ofd:Page " + ns + "><ofd:Content><ofd:Layer ID=\"99\">" +
                                                std::string(pageUnits) + "</ofd:Layer></ofd:Content></ofd:Page>");
  // Extras follow the four fixed entries, and a repeated name yields a second record, not a
  // replacement.
  for (ZipBuilderEntry& e : extra) zip.Add(std::move(e));
  return zip.Build();
}

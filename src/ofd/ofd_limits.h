// Every bound the OFD reader puts on what a package may make it do. Real
// invoices and documents stay far below each; a package past one ends with
// OfdStatus::Damaged ("OFD文件已损坏或过大，已跳过") or loses the one part
// that passed it.
#pragma once

#include <cstddef>
#include <cstdint>

// --- The package -----------------------------------------------------------
inline constexpr std::size_t kMaxOfdEntries = 65536;
// One entry inflates to at most this many bytes (an embedded Chinese font
// or a scanned page stays well below)...
inline constexpr std::uint64_t kMaxOfdEntryBytes = std::uint64_t{64} << 20;
// ...and all entries read from one package together to at most
// kOfdInflateSlack + kOfdInflatePerByte × the package's size, and never more
// than kMaxOfdInflatedBytes; checked against the sizes the directory declares
// before anything is inflated, and against what inflating really gives. Real
// packages inflate to a few times their size (fonts and images are packed
// already), so a small file cannot claim gigabytes.
inline constexpr std::uint64_t kOfdInflateSlack = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kOfdInflatePerByte = 64;
inline constexpr std::uint64_t kMaxOfdInflatedBytes = std::uint64_t{1} << 30;
// A deflated entry may claim at most this many bytes per compressed byte
// (deflate itself cannot exceed about 1032); entries below kOfdRatioFloor
// bytes are not held to it.
inline constexpr std::uint64_t kMaxOfdInflateRatio = 1100;
inline constexpr std::uint64_t kOfdRatioFloor = std::uint64_t{1} << 20;

// --- XML -------------------------------------------------------------------
// One XML part is at most this large inflated; a parsed tree costs a few
// times its text.
inline constexpr std::uint64_t kMaxOfdXmlBytes = std::uint64_t{16} << 20;
inline constexpr int kMaxOfdXmlDepth = 64;
// Elements of one XML part: a page of a dense official document holds some
// thousands.
inline constexpr std::size_t kMaxOfdXmlElements = std::size_t{1} << 18;

// --- The document ----------------------------------------------------------
inline constexpr std::size_t kMaxOfdPages = 20000;
// Units (PageBlock, CompositeObject, template, nested seal package) drawn
// inside one another.
inline constexpr int kMaxOfdDrawNesting = 32;
// A seal picture that is itself an OFD package may hold another, once.
inline constexpr int kMaxOfdSealNesting = 2;
// Path commands and glyphs drawn in one document, all its pages together.
inline constexpr std::size_t kMaxOfdPathCommands = std::size_t{1} << 23;
inline constexpr std::size_t kMaxOfdGlyphs = std::size_t{1} << 22;
// A repeat group `g N v` of a Delta list expands to at most this many steps.
inline constexpr std::size_t kMaxOfdDeltaSteps = std::size_t{1} << 16;
// Decoded image samples (BMP, and any image redrawn) per image.
inline constexpr std::uint64_t kMaxOfdImagePixels = std::uint64_t{1} << 28;

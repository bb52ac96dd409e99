#include "app/window_geometry.h"

#include <algorithm>
#include <cstdint>

#include "base/path.h"

namespace {

// The progress bar shrinks with the window down to this width.
constexpr int kProgressMinimumWidth = 100;

const ControlLayout& Table(ControlId id) { return *FindControl(id); }

int WidthOf(ControlId id, const TextWidths& widths) { return std::max(Table(id).width, widths[id]); }

// The top row before the options button, left to right.
constexpr ControlId kTopRow[] = {ControlId::AddFiles, ControlId::AddFolder, ControlId::RemoveSelected,
                                 ControlId::ClearList, ControlId::MoveUp,    ControlId::MoveDown,
                                 ControlId::MoveTop,  ControlId::MoveBottom};
// The row under the list, left to right; the progress bar ends it.
constexpr ControlId kBottomRow[] = {ControlId::Merge,     ControlId::EncryptOutput, ControlId::MergeNameLabel,
                                    ControlId::MergeName, ControlId::Convert,       ControlId::Progress};

// The gap the table leaves between a control and the one before it in its row.
template <std::size_t N>
int GapBefore(const ControlId (&row)[N], std::size_t i) {
  return i == 0 ? Table(row[0]).x : Table(row[i]).x - (Table(row[i - 1]).x + Table(row[i - 1]).width);
}

const LayoutRect kTableList{Table(ControlId::FileList).x, Table(ControlId::FileList).y,
                            Table(ControlId::FileList).width, Table(ControlId::FileList).height};
const int kRightMargin = kClientWidth - kTableList.Right();
const int kBelowList = kClientHeight - kTableList.Bottom();
const int kOptionsGap = Table(ControlId::Options).x -
                        (Table(ControlId::MoveBottom).x + Table(ControlId::MoveBottom).width);

// Lays out `row` from its first control's x, each after the gap the table
// gives it; returns the right edge of the last.
template <std::size_t N>
int PlaceRow(const ControlId (&row)[N], std::size_t count, int yShift, const TextWidths& widths,
             WindowGeometry& out) {
  int x = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ControlLayout& t = Table(row[i]);
    x += GapBefore(row, i);
    out[row[i]] = LayoutRect{x, t.y + yShift, WidthOf(row[i], widths), t.height};
    x += out[row[i]].width;
  }
  return x;
}

// Half away from zero, in 64 bits so no product overflows.
int RoundedRatio(int value, int numerator, int denominator) {
  const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
  const std::int64_t half = denominator / 2;
  const std::int64_t q = product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
  return static_cast<int>(q);
}

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The start and end of `text` kept around kEllipsis, `keep` code units in all
// (the start taking the odd one), moved so no surrogate pair is cut.
std::u16string ElidedKeeping(std::u16string_view text, std::size_t keep) {
  std::size_t head = (keep + 1) / 2;
  std::size_t tailStart = text.size() - keep / 2;
  if (head > 0 && head < text.size() && IsLowSurrogate(text[head])) --head;
  if (tailStart < text.size() && IsLowSurrogate(text[tailStart])) ++tailStart;
  std::u16string out(text.substr(0, head));
  out.push_back(kEllipsis);
  out.append(text.substr(tailStart));
  return out;
}

}  // namespace

LayoutSize MinimumClientSize(const TextWidths& widths) {
  WindowGeometry scratch;
  const int topRow = PlaceRow(kTopRow, std::size(kTopRow), 0, widths, scratch) + kOptionsGap +
                     WidthOf(ControlId::Options, widths) + kRightMargin;
  const int bottomRow =
      PlaceRow(kBottomRow, std::size(kBottomRow) - 1, 0, widths, scratch) +
      GapBefore(kBottomRow, std::size(kBottomRow) - 1) + kProgressMinimumWidth + kRightMargin;
  const int listHeight = kListMinimumRows * kListRowHeight + kListFrame;
  return LayoutSize{std::max(topRow, bottomRow), kTableList.y + listHeight + kBelowList};
}

LayoutSize StartClientSize(const TextWidths& widths) {
  const LayoutSize minimum = MinimumClientSize(widths);
  return LayoutSize{std::max(kClientWidth, minimum.width), std::max(kClientHeight, minimum.height)};
}

WindowGeometry LayOutWindow(LayoutSize client, const TextWidths& widths) {
  const LayoutSize minimum = MinimumClientSize(widths);
  client.width = std::max(client.width, minimum.width);
  client.height = std::max(client.height, minimum.height);

  WindowGeometry out;
  PlaceRow(kTopRow, std::size(kTopRow), 0, widths, out);
  const ControlLayout& options = Table(ControlId::Options);
  const int optionsWidth = WidthOf(ControlId::Options, widths);
  out[ControlId::Options] =
      LayoutRect{client.width - kRightMargin - optionsWidth, options.y, optionsWidth, options.height};

  const LayoutRect list{kTableList.x, kTableList.y, client.width - kRightMargin - kTableList.x,
                        client.height - kBelowList - kTableList.y};
  out[ControlId::FileList] = list;

  // Everything under the list moves down with its bottom edge.
  const int shift = list.Bottom() - kTableList.Bottom();
  PlaceRow(kBottomRow, std::size(kBottomRow), shift, widths, out);
  LayoutRect& progress = out[ControlId::Progress];
  progress.width = list.Right() - progress.x;
  for (ControlId line : {ControlId::Status, ControlId::SupportNote}) {
    const ControlLayout& t = Table(line);
    out[line] = LayoutRect{t.x, t.y + shift, list.Right() - t.x, t.height};
  }
  return out;
}

int ScaleToDpi(int value, int dpi) { return RoundedRatio(value, dpi, 96); }

int UnscaleFromDpi(int pixels, int dpi) { return dpi > 0 ? RoundedRatio(pixels, 96, dpi) : pixels; }

LayoutRect ScaleToDpi(const LayoutRect& rect, int dpi) {
  const int x = ScaleToDpi(rect.x, dpi);
  const int y = ScaleToDpi(rect.y, dpi);
  return LayoutRect{x, y, ScaleToDpi(rect.Right(), dpi) - x, ScaleToDpi(rect.Bottom(), dpi) - y};
}

int UnscaleWidthUp(int pixels, int dpi) {
  if (dpi <= 0 || pixels <= 0) return pixels;
  const std::int64_t product = static_cast<std::int64_t>(pixels) * 96;
  return static_cast<int>((product + dpi - 1) / dpi);
}

RowParts SplitRowPath(std::u16string_view path) {
  std::size_t last = path.size();
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) {
      last = i - 1;
      break;
    }
  }
  if (last == path.size()) return RowParts{std::u16string(path), {}};
  RowParts parts{std::u16string(path.substr(last + 1)), std::u16string(path.substr(0, last))};
  // A root keeps its separator: "C:\" and "/" say more than "C:" and "".
  if (parts.folder.empty() || (parts.folder.size() == 2 && parts.folder[1] == u':'))
    parts.folder.push_back(path[last]);
  return parts;
}

std::u16string ListRowText(std::u16string_view path) {
  RowParts parts = SplitRowPath(path);
  if (parts.folder.empty()) return parts.name;
  std::u16string row = std::move(parts.name);
  row.append(kRowFolderSeparator);
  row.append(parts.folder);
  return row;
}

std::u16string ElideMiddle(std::u16string_view text, int maxWidth, const TextMeasure& measure) {
  if (measure(text) <= maxWidth) return std::u16string(text);
  // The most code units kept that still fit; fewer kept never measures wider.
  std::size_t low = 0, high = text.size();  // ElidedKeeping(low) is the fallback
  while (low + 1 < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (measure(ElidedKeeping(text, mid)) <= maxWidth)
      low = mid;
    else
      high = mid;
  }
  return ElidedKeeping(text, low);
}

std::u16string ListRowText(std::u16string_view path, int maxWidth, const TextMeasure& measure) {
  const RowParts parts = SplitRowPath(path);
  if (parts.folder.empty()) return parts.name;
  std::u16string prefix = parts.name;
  prefix.append(kRowFolderSeparator);
  const std::u16string folder = ElideMiddle(parts.folder, maxWidth, [&](std::u16string_view f) {
    std::u16string row = prefix;
    row.append(f);
    return measure(row);
  });
  prefix.append(folder);
  return prefix;
}

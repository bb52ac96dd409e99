// The re-encoding road's compressor: rows of pixels in, zlib data of
// PNG-filtered rows out, as a PDF Flate stream declared with /Predictor 15
// reads them. Portable (zlib), so both builds write the same bytes for the
// same pixels whatever their image encoders would have done, and on as many
// cores as there are without the bytes depending on how many.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/segmented_deflater.h"

// The PNG filters rows get. RGB samples (three bytes a pixel): each row Up
// (against the row above) or Average (of the pixel to the left and the one
// above), whichever leaves the smaller residues; Average wins on noise and
// smooth shading, Up on rows that repeat. Palette indices: None, as their
// differences mean nothing.
enum class RowFilter { None, RgbUpOrAverage };

class PngRowDeflater {
 public:
  // `rowBytes` bytes a row.
  PngRowDeflater(std::size_t rowBytes, RowFilter filter);

  // Filters one row against the one before and compresses it.
  void AddRow(const std::uint8_t* row);
  // Ends the stream; false when zlib failed at any point. `out` gets the data.
  bool Finish(std::string& out);

 private:
  std::size_t rowBytes_;
  RowFilter filter_;
  SegmentedDeflater deflater_;
  std::vector<std::uint8_t> previous_;  // zeros before the first row
  std::vector<std::uint8_t> filtered_;  // the filter byte and the row's residues
  std::vector<std::uint8_t> averaged_;  // the same for the Average filter
};

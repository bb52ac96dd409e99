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

// The PNG filter every row gets: Up for colour samples, whose rows resemble
// the ones above; None for palette indices, whose differences mean nothing.
enum class RowFilter { None, Up };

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
};

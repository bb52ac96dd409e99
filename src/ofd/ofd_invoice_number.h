// The number of an OFD e-invoice as the invoice records it in the package's
// custom data (OFD.xml: DocBody/DocInfo/CustomDatas, entries named 发票代码
// and 发票号码): the same invoice downloaded twice, from two platforms or at
// two times, differs in its bytes but not in these.
#pragma once

#include <string>
#include <string_view>

struct OfdInvoiceNumber {
  std::string code;    // 发票代码, "" where the invoice has none (the newer all-digital kind)
  std::string number;  // 发票号码
};

// Reads the invoice number from the package `bytes`, spaces around each value
// dropped. False when the bytes are no readable package, or its custom data
// holds no non-empty 发票号码.
bool ReadOfdInvoiceNumber(std::string_view bytes, OfdInvoiceNumber& out);

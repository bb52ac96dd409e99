// Word documents, Excel workbooks and PowerPoint presentations to PDF, by the office suite
// installed on the machine, driven through the automation seam.
#pragma once

#include <string>

// Starts a new "Word.Application", opens `source` so that no dialog can
// appear (read-only, no conversion prompt, not in the recent files, a
// password no document uses), has it export or save the document as PDF at
// `destination`, closes it and quits the application without saving, but
// only when the application held no document before ours (an instance the
// user has open keeps its documents and stays). On
// failure `errorText` is replaced by "未安装 Word", "无法启动 Word" or
// "Word 导出PDF失败" (on Linux "未安装 LibreOffice" and "无法启动 LibreOffice"
// for the first two, see office_suite_texts.h), or "Word 导出PDF超时（180 秒）"
// when the office time limit (platform/office_limit.h) ended it; on success
// it is left untouched. The application writes
// the destination; a failure may leave what it wrote there.
bool ConvertWordToPdf(const std::u16string& source, const std::u16string& destination,
                      std::u16string& errorText);

// The same with a new "Excel.Application": invisible, no alerts, no link
// prompt, events off and macros disabled; the workbook opened read-only
// without updating links, exported whole (each sheet by its own print
// settings) and closed without saving; quit only when it held no workbook
// before. Errors: "未安装 Excel", "无法启动 Excel" (on Linux: LibreOffice),
// "Excel 导出PDF失败".
bool ConvertExcelToPdf(const std::u16string& source, const std::u16string& destination,
                       std::u16string& errorText);

// The same with a new "PowerPoint.Application", the source opened read-only
// without a window; quit only when it held no presentation before. Errors:
// "未安装 PowerPoint", "无法启动 PowerPoint" (on Linux: LibreOffice),
// "PowerPoint 导出PDF失败", "PowerPoint 导出PDF超时（180 秒）".
bool ConvertPowerPointToPdf(const std::u16string& source, const std::u16string& destination,
                            std::u16string& errorText);

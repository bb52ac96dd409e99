// Signatures a merge cannot keep. A signature covers the bytes of its own
// file, so in a merged file it can only read as broken. The widget of a
// signed signature field therefore leaves its page, its appearance (the seal)
// drawn into the page content where it was; the field leaves the form; and
// the signed file itself is attached to the merged file, where it can still
// be verified. Unsigned signature fields and other fields are not touched.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/merge/pdf_merger.h"
#include "pdf/read/document.h"

// True when `field` (a widget or a field dictionary, resolved) is, or is a
// widget of, a signature field holding a signature: /FT /Sig and a /V
// dictionary, on it or inherited through at most kMaxFieldAncestors /Parent
// levels (a cycle ends the walk).
inline constexpr int kMaxFieldAncestors = 32;
bool IsSignedSignatureField(PdfDocument& document, const PdfObject& field);

// On `page` (a source page dictionary with its inherited attributes, about
// to be imported): takes the widgets of signed signature fields out of
// /Annots, records their source numbers in state.signatureWidgets, and
// enters the appearances of those not hidden into its /Resources. Returns
// the content that draws them, empty when there are none to draw. A page
// whose resources cannot be read as a dictionary is left as it is.
std::string TakeSignedSignatureWidgets(PdfMerger& state, PdfDocument& document, PdfObject& page);

// `page` (imported) with its /Contents run inside q ... Q and `stamps` drawn
// after it, in the page's own space: two new content streams in state.objects.
void AppendStampContent(PdfMerger& state, PdfObject& page, const std::string& stamps);

// True when `root` (a field of the source's /AcroForm /Fields) is gone with
// the widgets taken off the pages: itself one of them, or a field all of
// whose /Kids are.
bool FieldTakenWithWidgets(const PdfMerger& state, PdfDocument& document, const PdfObject& root);

// Attaches the source's bytes, as they are in its file, to the merged file:
// an embedded file named `fileName` with relationship /Source, entered into
// state.catalogParts (attachments and associated files).
void AttachSignedOriginal(PdfMerger& state, PdfDocument& document, const std::u16string& fileName);

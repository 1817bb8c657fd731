// Whether a file that starts like a PDF ends like one. Until PDFs are opened
// for their pages, this is what tells a whole document from one cut short
// in a download, or a file that only borrowed the first five bytes.
#pragma once

#include <string>

#include "records/result.h"

namespace tarvo {

// OK when the file has its end-of-file marker ("%%EOF") and the pointer to
// its cross-reference data ("startxref") within its last 1024 bytes (as PDF
// readers look for them), and a cross-reference table ("xref") or stream
// ("/XRef") somewhere. Otherwise, or when it cannot be read, the descriptor
// engine.damaged {error} with a plain text of what is missing.
Status check_pdf_intact(const std::string& path);

}  // namespace tarvo

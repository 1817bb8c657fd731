// Whether a file can be an image Tarvo reads, judged from its first bytes
// only, so that a list of many large files is checked in moments. A file
// that passes may still fail to decode; one that fails would fail to load
// with the same message.
#pragma once

#include <string>

#include "records/result.h"

namespace tarvo {

// Fails with the message load_image would give for a missing or unreadable
// path, a folder or other non-regular file (engine.openFailed), an empty
// file, or first bytes that carry no image signature (engine.decodeFailed).
// TGA, which has no signature, and HEIF under its own extension, which its
// own decoder reads, pass by their extension. Reads at most
// kSignatureBytes; never waits on a FIFO or device.
Status sniff_image(const std::string& path);

}  // namespace tarvo

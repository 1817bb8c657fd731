// How the C heap is set up for work on pictures, and giving back what it
// keeps. A job allocates and frees buffers of a few to some tens of
// megabytes over and over (the decoded photo, candidates, encoder buffers).
#pragma once

namespace tarvo {

// One heap arena for all threads, and freed pictures kept in the heap for
// the next one instead of going back to the system. Called once,
// before the first picture is allocated (ensure_vips does).
void tune_heap_for_pictures();

// Gives the heap's free memory back to the system. The heap keeps freed
// pictures while work goes on, so call this when a command is done.
void release_free_memory();

}  // namespace tarvo

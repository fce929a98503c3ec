#pragma once

// How often each of the fixed-layout checks has run in this process. The checks decode every
// placed picture, so a caller that has run them hands their findings on to the writer instead;
// tests count here that one export checks once.

#include <atomic>

namespace tessarine_export::fixed_layout {

struct CheckRuns {
    std::atomic<int> pictureBook{0};  // the picture book print checks (the first half of its EPUB checks too)
    std::atomic<int> comicPrint{0};
    std::atomic<int> comicEpub{0};
};

CheckRuns& checkRuns();

}  // namespace tessarine_export::fixed_layout

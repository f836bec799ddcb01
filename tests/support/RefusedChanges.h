#pragma once
// In the tests a change of a list that a pass walks (a road into the job
// that nothing held back) ends the test program at once, with its text: in
// the program it is refused and reported, here it is a fault to be found.
#include "PassGuard.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pemtest {

inline void RefusedChangeEndsTheTest(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
}

inline const bool kRefusedChangesEndTheTest = [] {
    pem::TPassGuard::OnRefusedChange = RefusedChangeEndsTheTest;
    return true;
}();

} // namespace pemtest

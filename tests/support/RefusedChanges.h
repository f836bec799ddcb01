#pragma once
// In the tests a change of a list that a pass walks (a road into the job
// that nothing held back) ends the test program at once, with its text: in
// the program it is refused and reported, here it is a fault to be found.
#include "PassGuard.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// For its lifetime a refused change is recorded and then refused as the
// program refuses it (EInternalError), for the tests of the refusal itself.
class RecordRefusedChanges {
public:
    RecordRefusedChanges() : saved_(pem::TPassGuard::OnRefusedChange) {
        Texts().clear();
        pem::TPassGuard::OnRefusedChange = [](const std::string& text) { Texts().push_back(text); };
    }
    ~RecordRefusedChanges() { pem::TPassGuard::OnRefusedChange = saved_; }
    RecordRefusedChanges(const RecordRefusedChanges&) = delete;
    RecordRefusedChanges& operator=(const RecordRefusedChanges&) = delete;
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }

private:
    pem::TPassGuard::TRefusedChangeHandler saved_;
};

} // namespace pemtest

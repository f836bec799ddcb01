/*
 * Counts, for each kind of long work, how deeply it is entered, and derives from those counts the
 * job's busy state and the refusal text. Entering and leaving go only through TScope, whose
 * constructor and destructor keep each count paired. An optional observer hears each change after
 * the count is updated.
 */
#include "JobUse.h"

#include <algorithm>

namespace pem {

const char* RefusalText(TJobBusy busy) {
    switch (busy) {
    case TJobBusy::Free: return "";
    case TJobBusy::LongWork: return kLongWorkRefusal;
    case TJobBusy::ToolRunning: return kToolRunningRefusal;
    }
    // Reached only for a value outside the enum's three members, which is then treated like Free.
    return "";
}

bool TJobUse::InUse() const {
    // True if any kind of work has a positive depth, nested or not.
    return std::any_of(depth_.begin(), depth_.end(), [](int d) { return d > 0; });
}

TJobBusy TJobUse::Busy() const {
    // A running tool outranks any other work nested with it, so the looser ToolRunning allow-list
    // applies.
    if (Has(TJobWork::ToolRun)) return TJobBusy::ToolRunning;
    return InUse() ? TJobBusy::LongWork : TJobBusy::Free;
}

void TJobUse::Enter(TJobWork work) {
    // The enum value is the array index; there are kJobWorkKinds slots, one per member of
    // TJobWork.
    ++depth_[static_cast<std::size_t>(work)];
    // Called after the count changes, so an observer that asks Busy or Has sees the new state.
    if (Observer) Observer(work, true);
}

void TJobUse::Leave(TJobWork work) {
    // The observer gets the same work value as Enter, with false.
    --depth_[static_cast<std::size_t>(work)];
    if (Observer) Observer(work, false);
}

} // namespace pem

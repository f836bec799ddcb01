/*
 * Decides whether a change to a guarded container is refused: the refusal text goes to
 * OnRefusedChange first, and CheckChange throws it as EInternalError.
 */
#include "PassGuard.h"

#include "Exceptions.h"

namespace pem {

TPassGuard::TRefusedChangeHandler TPassGuard::OnRefusedChange = nullptr;

namespace {
std::string RefusalText(const char* container, const char* what) {
    return std::string("Internal error: ") + container + " was " + what + " while it was in use";
}
} // namespace

bool TPassGuard::Refuses(const char* container, const char* what) const {
    // With no pass open, or an own change open, the change goes through.
    if (passes_ == 0 || own_ > 0) return false;
    if (OnRefusedChange) OnRefusedChange(RefusalText(container, what));
    return true;
}

void TPassGuard::CheckChange(const char* container, const char* what) const {
    if (Refuses(container, what)) throw EInternalError(RefusalText(container, what));
}

} // namespace pem

/*
 * Runs a callable and turns anything it throws into a false result, with a message chosen by the
 * kind of exception: EAbort gives none, EInternalError goes to ShowInternalError when that is set,
 * bad_alloc and unknown throws get fixed texts, and other standard exceptions get their what().
 * Each report sits in its own try, so a dialog or hook that throws still cannot get out.
 */
#include "HandlerGuard.h"

#include "DialogService.h"
#include "Exceptions.h"

#include <exception>
#include <new>

namespace pem {

std::function<void(const char*)> OnGuardedException;
std::function<void(const char*)> ShowInternalError;

bool RunGuarded(const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const EAbort&) {
        // Nothing is reported, so the false result is the only trace of the abort.
        return false;
    } catch (const EInternalError& e) {
        try {
            if (ShowInternalError) ShowInternalError(e.what());
            else ShowExceptionMessage(e.what());
            if (OnGuardedException) OnGuardedException(e.what());
        } catch (...) {
        }
        return false;
    } catch (const std::bad_alloc&) {
        // What failed was too big for memory; what the user did can be
        // tried again with less, so say it plainly.
        try {
            ShowExceptionMessage("Out of memory");
            if (OnGuardedException) OnGuardedException("Out of memory");
        } catch (...) {
        }
        return false;
    } catch (const std::exception& e) {
        try {
            ShowExceptionMessage(e.what());
            if (OnGuardedException) OnGuardedException(e.what());
        } catch (...) {
        }
        return false;
    } catch (...) {
        try {
            ShowExceptionMessage("Unknown error");
            if (OnGuardedException) OnGuardedException("Unknown error");
        } catch (...) {
        }
        return false;
    }
}

} // namespace pem

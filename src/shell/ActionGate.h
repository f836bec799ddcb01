#pragma once
// The gate every action of the main window passes before its own handler.
// While a tool runs only viewing, saving, cancelling, the console log and
// leaving are allowed. During other long work on the job (adding files, the
// structure, preparing or finishing a run, a reset) only viewing, cancelling,
// the console log and leaving are: that work serves the window with the
// job's lists half read or half merged, and a change, or a save of the
// half-merged list, made inside it is lost or corrupts the list. Collecting
// files and generating need the job's names and the output directory first.
#include "JobUse.h"

#include <string>

namespace pem {

enum class TGateDecision {
    Refuse,      // the action may not run now (RefusalText of the job's state says why)
    CheckNames,  // check the job's names and the output directory first
    ClearStatus, // clear the status bar, then run
    Run,         // run as it is
};

// Action names and categories are compared exactly (case matters).
TGateDecision GateAction(const std::string& actionName, const std::string& category, TJobBusy busy);

} // namespace pem

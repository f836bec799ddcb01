/*
 * Decides what an action of the main window may do given how busy the job is. A refused action
 * stops here; the others are told whether to check the job's names first, clear the status bar, or
 * just run. The two allow-lists are checked first, then the category picks the kind of run. Only
 * the job's busy state and the action's name and category are read.
 */
#include "ActionGate.h"

namespace pem {

namespace {
bool IsLogSwitch(const std::string& name) { return name == "ActSwitchOnLog" || name == "ActSwitchOffLog"; }

bool AllowedWhileRunning(const std::string& name, const std::string& category) {
    // The Viewer category and both log switches pass whatever the action's name is.
    if (category == "Viewer" || IsLogSwitch(name)) return true;
    return name == "ActSaveProject" || name == "ActCloseAll" || name == "ActCancelRun";
}

// Saving is no part of it: the list may be half merged.
bool AllowedDuringLongWork(const std::string& name, const std::string& category) {
    if (category == "Viewer" || IsLogSwitch(name)) return true;
    return name == "ActCloseAll" || name == "ActCancelRun";
}
} // namespace

TGateDecision GateAction(const std::string& actionName, const std::string& category, TJobBusy busy) {
    // A busy state only refuses through its own allow-list; Free reaches the category check with
    // nothing refused.
    if (busy == TJobBusy::ToolRunning && !AllowedWhileRunning(actionName, category)) return TGateDecision::Refuse;
    if (busy == TJobBusy::LongWork && !AllowedDuringLongWork(actionName, category)) return TGateDecision::Refuse;
    // This wins over the busy state: an allowed action in one of these categories gets CheckNames
    // even while a tool runs.
    if (category == "FileCollect" || category == "Generate") return TGateDecision::CheckNames;
    // The status bar is kept only while a tool runs. For example, ActSaveProject in a File
    // category during ToolRunning gives Run, and the same action when Free gives ClearStatus.
    return busy == TJobBusy::ToolRunning ? TGateDecision::Run : TGateDecision::ClearStatus;
}

} // namespace pem
